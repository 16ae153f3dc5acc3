#pragma once
// The input windows of expense rows, one column per period: the rows of the
// first two children of a root row that the deriving window sets (variable
// and fixed costs in a plan), the root row painted in the header row. They
// fix how rows are added (through the expense row dialog in plans, with
// the parent skipping the rows that take no children of their own), renamed
// and deleted, the norms window of a variable expense, the tuning of how an
// indirect cost is shared among products and, in the plan window, the way
// costs are entered for a group of rows.

#include "core/KvorRefs.h"
#include "views/IOPlanEcoForms.h"

class QToolButton;

class TIOExpensesForm : public TIoOneColForm
{
    Q_OBJECT

public:
    TIOExpensesForm(TViewLink *AViewLink, quint16 AViewType, const QString &DesignCaption = QString());
    const char *ClassName() const override { return "TIOExpensesForm"; }
    // The form's creation, then the menu check for the current cell.
    void AfterConstruction() override;

    // ---- components ----
    QToolButton *btnIndirectCostsTuning = nullptr;
    QToolButton *sbNormative = nullptr;
    QAction *actIndirectCosts = nullptr;   // also the popup item miIndirectCosts
    QAction *actNorm = nullptr;            // also the popup item miNorm
    QAction *miN2 = nullptr;
    QAction *miPlanIndex = nullptr;

    TKvorItem *RootSt() const { return FRootSt; }

    // ---- operations introduced, in the class's own order ----
    void UpdateItemList();

    // ---- inherited operations answered here ----
    void GetFirstColCaption(QString &S) override { S = QStringLiteral("Виды затрат"); }
    TKvorItem *GetItemParent(TKvorItem *AItem) override;
    void InitCreateStruct(TKvorItem *AParent, TEcoFlags &Flags) override;
    void InsertNewItem(TGetNameProc AOnGetName, TGetParentFunc AOnGetParent) override;
    void RenameCurrentItem() override;
    void CheckMenus(int ACol, int ARow) override;

    // ---- action events ----
    void actIndirectCostsExecute();
    void actIndirectCostsUpdate();
    void actNormExecute();
    void actNormUpdate();

protected:
    void FormCreate() override;
    // The item of the current row; null without one.
    TKvorItem *CurrentItem();
    TCalcType EntType();

    TKvorRef<TKvorItem> FRootSt;
    TKvorRef<TKvorItem> FGainSt;
};

class TIOPlanExpensesForm : public TIOExpensesForm
{
    Q_OBJECT

public:
    TIOPlanExpensesForm(TViewLink *AViewLink, quint16 AViewType,
                        const QString &DesignCaption = QStringLiteral("Планируемые затраты на производство и реализацию"));
    const char *ClassName() const override { return "TIOPlanExpensesForm"; }

    QAction *miGroupRename = nullptr;

    // ---- inherited operations answered here ----
    void grItemsEditCell(TQivCustomGrid *Sender, int ACol, int ARow, bool &CanEdit) override;

    // ---- menu events ----
    void miInsertClick();
    void miGroupRenameClick();
};
