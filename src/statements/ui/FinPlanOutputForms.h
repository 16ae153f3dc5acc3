#pragma once
// The read-only windows of calculated statement lines: one row per line of an
// output family, one column per look-up period, each cell the line's value
// over one look-up step ending at the column's period, in the display units
// of the look-up window. The forecast balance (family 108) adds buttons that
// jump to its sections and a column with the source balance before the first
// period.

#include "views/PrimaryGridForms.h"
#include "views/Reflectors.h"

class QToolButton;
class TFinLocalOutItem;

class TFinPlanOutReflector : public TReflector
{
public:
    TFinPlanOutReflector(TFinLocalOutItem *ALine, TPrimaryForm *AForm);
    const char *ClassName() const override { return "TFinPlanOutReflector"; }

    TFinLocalOutItem *Line();

    int GetLevel() override;
    TColor GetColors(int I, int J) override;
    TFontStyles GetStyles(int I, int J) override;
    // The value over J..I in the look-up window's currency units.
    void GetData(Currency &AData, int I, int J) override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
};

class TFinPlanBalanceReflector : public TFinPlanOutReflector
{
public:
    using TFinPlanOutReflector::TFinPlanOutReflector;
    const char *ClassName() const override { return "TFinPlanBalanceReflector"; }

    // A negative amount is red, also on a section row and on a highlighted cell.
    TColor GetColors(int I, int J) override;
    bool KeepsColorOnHighlight(int I, int J) override;
};

class TFinPlanOutputForm : public TPrimaryGridForm
{
    Q_OBJECT

public:
    TFinPlanOutputForm(TViewLink *AViewLink, quint16 AViewType,
                       const QString &DesignCaption = QStringLiteral("Форма результатов планирования"));
    const char *ClassName() const override { return "TFinPlanOutputForm"; }

    // The period one look-up step before the column's, not below 0.
    int GetSubColumn(int ACol) override;
    // A column of several periods names the periods its value covers.
    bool GetRangeCaptions() override { return true; }
    // A chart counts in the look-up window's currency units and shows whole years.
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

protected:
    void FormCreate() override;
};

class TBalancePlanForm : public TFinPlanOutputForm
{
    Q_OBJECT

public:
    TBalancePlanForm(TViewLink *AViewLink, quint16 AViewType);
    ~TBalancePlanForm() override;
    const char *ClassName() const override { return "TBalancePlanForm"; }

    // ---- components ----
    // Shows the source balance as a column before the first period.
    QToolButton *ShowSBalanceButton = nullptr;
    QToolButton *buA1 = nullptr;
    QToolButton *buA2 = nullptr;
    QToolButton *buA3 = nullptr;
    QToolButton *buP1 = nullptr;
    QToolButton *buP2 = nullptr;
    QToolButton *buP3 = nullptr;
    QToolButton *buAT = nullptr;
    QToolButton *buPT = nullptr;

    // The current row moves to the line that heads section N (1..8).
    void GoToSection(int N);
    void ShowSBalanceButtonClick();

    int DoGetLookUpStartIndex() override;
    int DoGetRange() override;
    bool GetAtDateCaptions() override { return true; }
    void InitFooter() override;
    // An export names the periods as the window's columns do.
    void FillExportParams(TExportInfoStruct &Info) override;
    // One export column per period: the sub-column of a cell is the period
    // one look-up step back, not a column of its own.
    void ExportRow(TReflector *R, TExportReflector *ER) override;

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    void UpdateItemList();
};
