#pragma once
// The reported cost windows of a fact variant, one column per period: the
// cost of products made (view 16), of services and other activities (303)
// and of trade (363). Each shows the cost tree under its root with the cost
// total in the header row and, as footer rows, the full cost of the reported
// income statement and the difference. Rows move only among the rows of
// their parent; clearing a period clears the indirect costs of that period.

#include "core/KvorRefs.h"
#include "reported/ui/FactGainForms.h"
#include "economics/ui/ExpensesViews.h"

// The row reflector shared by the reported cost windows: the copy and clear
// commands leave the rows LeavesRowData names alone; a row opens when it has
// rows under it and is not the salary row.
class TFactCostReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    void CopyData(int J, int FromIndex, int ToIndex) override;
    void ClearData(int J, int FromIndex, int ToIndex) override;
    bool CanBeExpanded() override;

protected:
    // True for the row the window computes or takes from another section.
    virtual bool LeavesRowData(TKvorItem *Item) = 0;
};

// The row reflector of the product cost window.
class TFactExpensesReflector : public TFactCostReflector
{
public:
    using TFactCostReflector::TFactCostReflector;
    const char *ClassName() const override { return "TFactExpensesReflector"; }
    bool GetNoEdit() override;
    int GetLevel() override;
    bool CanBeExpanded() override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;

protected:
    bool LeavesRowData(TKvorItem *Item) override;
};

// The row reflector of the service and other cost window.
class TFactIOExpensesReflector : public TFactCostReflector
{
public:
    using TFactCostReflector::TFactCostReflector;
    const char *ClassName() const override { return "TFactIOExpensesReflector"; }
    bool GetNoEdit() override;
    int GetLevel() override;
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;

protected:
    bool LeavesRowData(TKvorItem *Item) override;
};

// The row reflector of the trade cost window: the purchase cost of the goods
// sold (a row of the goods section) one level above the expenses, in green.
class TFactTradeExpensesReflector : public TFactCostReflector
{
public:
    using TFactCostReflector::TFactCostReflector;
    const char *ClassName() const override { return "TFactTradeExpensesReflector"; }
    int GetLevel() override;
    TColor GetColors(int I, int J) override;

protected:
    bool LeavesRowData(TKvorItem *Item) override;
};

class TFactIOExpensesForm : public TIOExpensesForm
{
    Q_OBJECT

public:
    TFactIOExpensesForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QStringLiteral("Затраты"));
    const char *ClassName() const override { return "TFactIOExpensesForm"; }

    TKvorItem *RootExpenses() const { return FRootExpenses; }
    TReflector *ReportExpenses() const { return FFooters.Report(); }
    TReflector *Difference() const { return FFooters.Difference(); }

    // ---- operations introduced, in the class's own order ----
    virtual void ListExpenseRows() {}

    // ---- inherited operations answered here ----
    void FreeRootReflector() override;
    TReflector *GetFooterReflectors(int Row) override { return FFooters.At(Row); }
    void DrawFooterCell(int ACol, int ARow, const QRect &ARect) override { FFooters.Paint(GridCanvas(), ACol, ARow, ARect); }
    void DrawFixedRow(int ACol, int ARow, const QRect &ARect) override;
    // The header row grows to the root row's name, which wraps in the name column.
    void CalcFixedRowHeights() override;
    // After a period changed: the period itself when it is the last or a
    // January one, else the next January inside the variant, else the last.
    int GetRecalcStopIndex(int AFrom) override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void InitCreateStruct(TKvorItem *AParent, TEcoFlags &Flags) override;
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void CheckMenus(int ACol, int ARow) override;
    void DeletePeriodData() override;
    void FillExportParams(TExportInfoStruct &Info) override;

    // ---- grid and menu events ----
    void miInsertClick();
    void grItemsRowMoved(int FromIndex, int ToIndex);

protected:
    void FormCreate() override;
    bool HandleMessage(TMessage &M) override;
    // The rows of the root's first children, each followed by its open subtree.
    void ListChildRows(TKvorItem *Parent);
    void SetRootReflector(TKvorItem *Root, TReflector *Reflector);

    TKvorRef<TKvorItem> FRootExpenses;
    TFactFooterRows FFooters{this};
};

class TFactPromExpensesForm : public TFactIOExpensesForm
{
    Q_OBJECT

public:
    TFactPromExpensesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TFactPromExpensesForm"; }

    QAction *miGroupRename = nullptr;

    void GetItemClassName(TKvorItem *AParent, QString &Name) override;
    void CreateRootReflector() override;
    void ListExpenseRows() override;
    int AddItem(TKvorItem *AItem) override;
    void CheckMenus(int ACol, int ARow) override;

    void miGroupRenameClick();

private:
    TKvorRef<TKvorItem> FMatResSt;
};

class TFactServiceExpensesForm : public TFactIOExpensesForm
{
    Q_OBJECT

public:
    TFactServiceExpensesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TFactServiceExpensesForm"; }

    QAction *miGroupName = nullptr;

    void GetItemClassName(TKvorItem *AParent, QString &Name) override;
    void CreateRootReflector() override;
    void ListExpenseRows() override;
    int AddItem(TKvorItem *AItem) override;
    void CheckMenus(int ACol, int ARow) override;
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;
    // Material rows are added and changed through the material expense dialog.
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void RenameCurrentItem() override;

    void miGroupNameClick();
};

class TFactTradeExpensesForm : public TFactIOExpensesForm
{
    Q_OBJECT

public:
    TFactTradeExpensesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TFactTradeExpensesForm"; }

    TKvorItem *BuyGoods() const { return FBuyGoods; }

    void GetItemClassName(TKvorItem *, QString &Name) override { Name = QStringLiteral("TFactOneDataCostItem"); }
    void CreateRootReflector() override;
    void ListExpenseRows() override;
    int AddItem(TKvorItem *AItem) override;
    void CheckMenus(int ACol, int ARow) override;

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FBuyGoods;
};

// Registers the expand rules of the reported cost windows.
void RegisterFactExpensesExpandRules();
