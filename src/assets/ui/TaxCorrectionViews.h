#pragma once
// Two windows that correct a computed tax:
//
// - "Корректировка планового НДС" (view 96, family 80): for the customers'
//   or suppliers' total it was opened for, the VAT the plan computes on each
//   cash-flow line beside the corrected VAT, which the user may enter.
// - "Формирование налоговой базы для расчета ЕСХН" (view 41, family 24): the
//   rows of the profit section that form the base of the unified
//   agricultural tax, optionally as totals from the start of the year.

#include "economics/ui/PayForms.h"
#include "views/IOPlanEcoForms.h"

class QLabel;
class QToolButton;

class TAdjustNDSReflector : public TPayReflector
{
public:
    TAdjustNDSReflector(TKvorItem *AItem, TPrimaryForm *AForm, const QString &AnAlias)
        : TPayReflector(AItem, AForm, AnAlias)
    {
    }
    const char *ClassName() const override { return "TAdjustNDSReflector"; }

    // The line of table entry Index (-1: no values) at indent ALevel.
    void InitReflector(int Index, int ALevel);

    int ConvertIndex(int J) override;
    TTypeEcoData DataType(int J) override { return ConvertIndex(J) < 0 ? dtNone : dtCost; }
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override { return FLevel; }
    TColor GetColors(int I, int J) override;
    bool KeepsColorOnHighlight(int I, int J) override { return GetColors(I, J) == TColor(0x0000FF); }

private:
    int FLevel = 0;
};

class TfmAdjustNDS : public TfmPayForm
{
    Q_OBJECT

public:
    TfmAdjustNDS(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TfmAdjustNDS"; }

    QToolButton *sbReset = nullptr;

    void UpdateItemList();

    // ---- inherited operations answered here ----
    void SetRootItem(TKvorItem *Row) override;
    void GetFixedRowCaption(int Index, QString &S) override;
    void CalcFixedRowHeights() override;
    void GetShortSheetName(QString &S) override { S = QStringLiteral("Коррект-ка НДС"); }
    void GetTestString(QString &S) override { S = QStringLiteral("скорректированны"); }
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void FillExportParams(TExportInfoStruct &Info) override;

    void sbResetClick();

protected:
    void FormCreate() override;
};

class TAgroNalReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TAgroNalReflector"; }

    bool YearTotal() const { return FYearTotal; }
    void SetYearTotal(bool Value);

    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetNoEdit() override;
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override;
    TColor GetColors(int I, int J) override;

private:
    // The first period of the calendar year of period I.
    int FirstOfYear(int I);
    Currency Stored(int I);

    bool FYearTotal = false;
};

class TECXNProfitForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TECXNProfitForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TECXNProfitForm"; }

    QToolButton *buYearTotal = nullptr;
    QLabel *lbNI = nullptr;

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    qint16 AskFamilyNo(TReflector *) override { return 108; }
    void Reinit() override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

    void buYearTotalClick();

protected:
    void FormCreate() override;

private:
    void UpdateRows();
    void ApplyYearTotal();
};
