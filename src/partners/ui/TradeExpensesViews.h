#pragma once
// The distribution costs of a trade plan (view 63): the tree of the trade
// expenses section (family 36) under its total, one value per period; new
// rows are one-value cost rows.

#include "economics/ui/ExpensesViews.h"

class TTradeExpensesReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TTradeExpensesReflector"; }
    // Only a group that is no section total and no labour row opens.
    bool CanBeExpanded() override;
    int GetLevel() override;
    // Tax rows are computed.
    bool GetNoEdit() override;
};

class TIOTradeExpensesForm : public TIOExpensesForm
{
    Q_OBJECT

public:
    TIOTradeExpensesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOTradeExpensesForm"; }

    void ListRows();
    void miInsertClick();

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    int AddItem(TKvorItem *AItem) override { return AddReflector(new TTradeExpensesReflector(AItem, this)); }
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;

protected:
    void FormCreate() override;
};
