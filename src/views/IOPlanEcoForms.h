#pragma once
// The economic input grid as the plan input windows use it: rows are plan
// reflectors, the popup menu carries the row and period copy and clear
// commands and the switch of the computed indicator, cells that may not be
// edited can be shown as disabled, the caption gets the name of the root
// item, the spreadsheet sheet gets a short name and the root row is exported
// with the table. Two small descendants: the grid with rename, insert and
// delete commands, and the grid with one column per period.

#include "core/ExportSheets.h"
#include "views/IOEcoForms.h"

#include <QStringList>

#include <functional>

class QAction;

// Text colours of rows ($00BBGGRR).
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clMaroon = 0x000080;

// The input reflector of economic rows: edit rights from the row, the natural
// column closed by the row's flag, the unit of measure in the unit column,
// and, in plan variants, the mark of which of sum and price a copy fixed.
class TIOEcoReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TIOEcoReflector"; }

    // ---- operations introduced ----
    virtual bool GetNoNatEdit();

    // ---- inherited operations answered here ----
    bool GetNoEdit() override;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void Paint(QPainter *Canvas, const QRect &Rect, int I, int J) override;

protected:
    // Tax and imported rows of a plan remember whether the sum (column 0)
    // or the price was fixed by hand.
    void MarkCostEdited(int Column);
};

// The row of the plan windows: money columns shown in the variant's display
// scale and entered in it, the quantity of an imported row closed, totals and
// the first sub-total in colour. Windows that need other rows override AddItem.
class TPlanEcoReflector : public TIOEcoReflector
{
public:
    using TIOEcoReflector::TIOEcoReflector;
    const char *ClassName() const override { return "TPlanEcoReflector"; }

    bool NatIsCost();
    int SubItemCount();

    TTypeEcoData DataType(int J) override;
    TTypeEcoData FormatDataType(int J, int I, TPaintMode Mode) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetCanEdit(int I, int J) override;
    bool GetEditOnlyCost() override;
    int GetLevel() override;
    TColor GetColors(int I, int J) override;
    QString FormatDataForEditor(Currency C, int I, int J) override;
};

// A value typed in the display scale, as the model keeps it: money types
// multiplied by Scale (to four decimals); a scale of 0 or one that is not
// finite leaves the value as typed.
Currency UnscaleMoneyValue(Currency Value, TTypeEcoData Type, double Scale);
// The text a cell's editor opens with: the value in its precision, a zero by
// its kind ("0" for staff, money "0.00" or, in a display scale of 10 and
// more, "0.000", anything else "0.000").
QString EcoEditorText(Currency C, TTypeEcoData Type, double Scale);

class TIOPlanEcoForm : public TIOEcoForm
{
    Q_OBJECT

public:
    TIOPlanEcoForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString(),
                   int AHeaderPeriod = 3, int AFixedRows = 2);
    ~TIOPlanEcoForm() override;
    const char *ClassName() const override { return "TIOPlanEcoForm"; }

    // ---- components ----
    QAction *miChangeActiveFactor = nullptr;
    QAction *miM1 = nullptr;
    QAction *miCopyStr = nullptr;
    QAction *miDelStr = nullptr;
    QAction *miCopyPeriod = nullptr;
    QAction *miDelPeriod = nullptr;
    QAction *miM11 = nullptr;
    QAction *miGraphicDivider = nullptr;
    QAction *miChangeGraphicIndex = nullptr;

    bool HasDisabledStats() const { return FHasDisabledStats; }
    void SetHasDisabledStats(bool Value) { FHasDisabledStats = Value; }

    // ---- dynamic operations introduced ----
    virtual void CheckMenus(int ACol, int ARow);
    virtual bool HasFooter() { return grItems->FooterRowCount() > 0; }
    virtual void GetRootItemName(QString &S);
    virtual void GetShortSheetName(QString &S) { S.clear(); }

    // ---- inherited operations answered here ----
    int AddItem(TKvorItem *AItem) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void PopupMenuPopup() override;
    int GetFactorRowCount() override { return 1; }
    QString GetAliasCaption() override;
    void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    // With one column per period a spreadsheet export gets a one-line header.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    // A series shows the sub-column chosen for charts.
    int GetGraphicColumn(TReflector *, int, bool) override { return GraphicIndex(); }
    bool IsGraphicColumn(int ACol, int ARow) override;
    // The root row, when the last fixed row shows it, grows to its name.
    void CalcFixedRowHeights() override;

    // ---- menu commands ----
    void miCopyStrClick() { CopyRowData(); }
    void miDelStrClick() { DeleteRowData(); }
    void miCopyPeriodClick() { CopyPeriodData(); }
    void miDelPeriodClick() { DeletePeriodData(); }
    // F5: the computed indicator switches between value (0) and price (2).
    void miChangeActiveFactorClick();

    // The name of the spreadsheet sheet that receives the window.
    QString BuildSheetName();

protected:
    void FormCreate() override;
    QAction *AddMenuSeparator();
    // Exports the root row above the table or in its footer.
    void ExportRootRow(TExportMaster *Master);
    // The captions of the name column and of the unit column beside it
    // ("Единица"); false for the other columns, which the caller draws.
    bool DrawNameAndUnitCaption(int ACol, const QRect &ARect);
    // The header row above the table grows to the root row's name when it
    // takes more than one line.
    void FitHeaderRowToRootName();

    bool FHasDisabledStats = false;
};

// The plan grid with the rename, insert and delete commands of rows.
class TIOCanInsertForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TIOCanInsertForm(TViewLink *AViewLink, quint16 AViewType,
                     const QString &DesignCaption = QStringLiteral("IOCanInsertForm"), int AHeaderPeriod = 3,
                     int AFixedRows = 2);
    const char *ClassName() const override { return "TIOCanInsertForm"; }

    QAction *miRename = nullptr;
    QAction *miInsert = nullptr;
    QAction *miDelete = nullptr;
    QAction *miN1 = nullptr;

    void CheckMenus(int ACol, int ARow) override;
};

// The insertable plan grid with one column per period and no sub-column titles.
class TIoOneColForm : public TIOCanInsertForm
{
    Q_OBJECT

public:
    TIoOneColForm(TViewLink *AViewLink, quint16 AViewType,
                  const QString &DesignCaption = QStringLiteral("IOCanInsertForm"));
    const char *ClassName() const override { return "TIoOneColForm"; }

    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    int GetGraphicReflectors(TGraphicReflexList *AList) override;
    // The period columns of a sheet share one width, the widest.
    std::unique_ptr<TExportManager> CreateExportManager(TKvorObject *AOwner) override;

protected:
    void FormCreate() override;
};
