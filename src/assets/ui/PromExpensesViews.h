#pragma once
// The production and sales costs window of a plan (view 27): the variable
// and fixed costs under the plan's total of production and sales costs.

#include "economics/ui/ExpensesViews.h"

// A cost row: in the variable costs only the other variable costs (2, 51)
// open, the oil extraction tax never does, and rows flagged $2000 stay closed.
// Rows under (2, 51) not counted in total are entered per product.
class TExpenseReflector : public TPlanEcoReflector
{
public:
    using TPlanEcoReflector::TPlanEcoReflector;
    const char *ClassName() const override { return "TExpenseReflector"; }

    bool CanBeExpanded() override;
    // The name of an other variable cost entered per product is underlined.
    void PreparePaint(QPainter *Canvas, const QRect &Rect, int I, int J, QString &S, quint16 &F) override;
};

class TIOPromExpensesForm : public TIOPlanExpensesForm
{
    Q_OBJECT

public:
    TIOPromExpensesForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOPromExpensesForm"; }

    int AddItem(TKvorItem *AItem) override;
    void CreateRootReflector() override;
    // A fixed commercial cost under (4, 32), a variable expense under (2, 51),
    // an expense elsewhere; the first row of a fixed-cost group takes over
    // the group's data.
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void CheckMenus(int ACol, int ARow) override;
    QString XLCaption() override { return QStringLiteral("Затраты на производство"); }
};
