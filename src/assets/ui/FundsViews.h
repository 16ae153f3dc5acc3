#pragma once
// The windows of the fixed-assets section (family 25), rows under the main
// row (8192, 0):
//
// - " Основные средства и НА на начало планирования" (view 92): the assets in
//   use at the start of the plan with their initial cost and accrued wear;
//   groups and rows are added, edited, deleted and moved here.
// - "Планируемые амортизационные отчисления" (view 37): per period the
//   depreciation, the initial cost and the norm of every depreciable row,
//   the norm shown per period or per year, with the total in the footer.

#include "core/KvorRefs.h"
#include "assets/ui/OneDateForms.h"
#include "economics/ui/IndirectCostsTuning.h"
#include "views/IOPlanEcoForms.h"

class QAction;
class QToolButton;
struct TFundsItemCreateStruct;

// ---- rows ------------------------------------------------------------------------------------------

// A row of the start-of-plan window: initial cost and accrued wear at period 0.
class TOldOPFReflector : public TReflector
{
public:
    using TReflector::TReflector;
    const char *ClassName() const override { return "TOldOPFReflector"; }

    int ConvertIndex(int J) override { return J == 0 ? 1 : 3; }
    TTypeEcoData DataType(int) override { return dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    bool GetNoEdit() override;
    bool GetCanEdit(int I, int J) override;
    int GetLevel() override;
    bool CanBeExpanded() override;
    TColor GetColors(int I, int J) override;
};

// A row of the depreciation window: depreciation, initial cost and norm.
class TOPFReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TOPFReflector"; }

    QString GetName() override;
    int GetLevel() override;
    TTypeEcoData DataType(int J) override { return J == 2 ? dtPercent : dtCost; }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TColor GetColors(int I, int J) override;
    bool KeepsColorOnHighlight(int I, int J) override { return ShortOfNorm(I, J); }

private:
    // Periods per year when the window shows annual norms of a variant not
    // kept by years; 1 otherwise.
    int NormFactor();
    bool ShortOfNorm(int I, int J);
};

// The name suffix of a fixed-asset row by its group: " (нзкв)", " (нов.)", " (тек.)".
QString FundsRowSuffix(TKvorItem *Item);

// ---- steps shared by the fixed-asset and investment windows --------------------------------------

// How a window inserts fixed-asset rows and groups.
struct TFundsInsertRule {
    // The group insert dialog's kind flag (Reserved): $80000 or $40000; 0 for none.
    quint32 KindFlag = 0;
    // The group of a new row: -1 the target's own, else this one.
    qint16 ItemGroup = -1;
    // The class of a new row that is not a group.
    QString ClassName;
    // A restored group takes the dialog's usage.
    bool RestoreTakesOptions = false;
};

// Runs the insert of a row (or, with AGroup, of a group) beside or under
// Current: the dialog, then the restored or new row, placed after Current
// when it shares its parent. Null when cancelled; Target is the parent.
TKvorItem *InsertFundsRow(TKvorItem *Current, bool AGroup, const TFundsInsertRule &Rule, TKvorItem *&Target);
// A new row of the create record under Parent; null when the family cannot make it.
TKvorItem *CreateFundsRow(TFamily *AFamily, TKvorItem *Parent, TFundsItemCreateStruct *P, const QString &ClassName);
// The family from which a land plot's tax is recalculated.
qint16 LandTaxFamilyNo(TKvorItem *Item);
// Edits Item in its dialog and recalculates from FamilyNo over 1 .. Range
// what it changed; the other windows update. False when cancelled.
bool RenameFundsRow(TViewLink *Link, TKvorItem *Item, qint16 FamilyNo);
// A row moved by dragging: only among its siblings, never onto one of the same ident.
bool FundsRowsMayMove(TKvorItem *From, TKvorItem *To);
// The footer row of a plan window in an export: Root's name and, for each
// period of the window, Root's value of sub-column J under the period's first column.
void ExportFooterValues(TExportMaster *Master, TReflector *Root, int FirstPeriod, int LastPeriod, int J);

// ---- the start-of-plan windows' base ------------------------------------------------------------

class TIOFundsForm : public TIOOneDateForm
{
    Q_OBJECT

public:
    TIOFundsForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption);
    const char *ClassName() const override { return "TIOFundsForm"; }

    QAction *miGroupInsert = nullptr;
    QAction *miInsert = nullptr;
    QAction *miRename = nullptr;
    QAction *miDelete = nullptr;

    TKvorItem *RootSt() const { return FRootSt; }

    // ---- operations introduced, in the class's own order ----
    virtual void InsertFundsItem(bool AGroup);
    virtual quint32 GetFundsKindFlag() { return 0x80000; }
    virtual void GetFundsClassName(QString &Name) { Name = QStringLiteral("TOldFundsItem"); }
    // The rows under the root: the window's own choice of children.
    virtual void ListRows() = 0;

    // ---- inherited operations answered here ----
    void InitColCount() override;
    int CalcFirstColWidth() override;
    int GetRecalcStopIndex(int AFrom) override;
    void PreparePopupMenu() override;
    void RenameCurrentItem() override;
    void DeleteCurrentItem() override;

    void grItemsRowMoved(TQivCustomGrid *Sender, int FromIndex, int ToIndex);

protected:
    void FormCreate() override;
    void UpdateItemList();
    // Recalculates the land tax after a land plot changed.
    void RecalcLandTax(TKvorItem *Item);

    TKvorRef<TKvorItem> FRootSt;
};

class TOldFundsForm : public TIOFundsForm
{
    Q_OBJECT

public:
    TOldFundsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TOldFundsForm"; }

    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    bool HasSubColumns() override { return true; }
    void GetTestString(QString &S) override { S = QStringLiteral(" Начисленный износ "); }
    void CalcFixedRowHeights() override;
    void DrawFixedColText(int ACol, int ARow, const QRect &ARect) override;
    void DrawValue(int ACol, int ARow, const QRect &ARect, bool ASelected) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void ExportRow(TReflector *Source, TExportReflector *Target) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    void ListRows() override;

private:
    void ListChildren(TKvorItem *Item, quint32 Excluded);
};

// ---- depreciation ------------------------------------------------------------------------------------

// The product share dialog of a row's depreciation: the indirect costs
// allocation dialog under its own captions. A test may put its own in place;
// while it is empty the command tells the user the dialog is not available.
TIndirectCostsTuningProc &DepreciationShareTuningDialog();

class TDepreciationForm : public TIOPlanEcoForm
{
    Q_OBJECT

public:
    TDepreciationForm(TViewLink *AViewLink, quint16 AViewType);
    ~TDepreciationForm() override;
    const char *ClassName() const override { return "TDepreciationForm"; }
    void AfterConstruction() override;

    QAction *actSharingByProduct = nullptr;
    QToolButton *btnIndirectCostsTuning = nullptr;
    QToolButton *sbOnYear = nullptr;
    QToolButton *sbOSCostsToECXN = nullptr;

    bool GetIsYearNorm() const;

    int AddItem(TKvorItem *AItem) override;
    void GetFixedRowCaption(int AIndex, QString &S) override;
    TReflector *GetFooterReflectors(int AIndex) override;
    void InitGrid() override;
    void CalcFixedRowHeights() override;
    int GetRecalcStopIndex(int) override;
    void CreateRootReflector() override;
    bool HasSubColumns() override { return false; }
    void SetCurrentFactor(int Value) override;
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override;
    void FillExportParams(TExportInfoStruct &Info) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    // Objects named with their group; the norm charted as the grid shows it.
    int GetGraphicReflectors(TGraphicReflexList *AList) override;

    void actSharingByProductExecute();
    void sbOnYearClick();
    void sbOSCostsToECXNClick();

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;

private:
    void UpdateItemList();
    void UpdateSharingAction();

    TKvorRef<TKvorItem> FRootSt;
};
