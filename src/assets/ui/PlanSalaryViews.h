#pragma once
// The labour windows of a plan: the staff of production (view 26), of other
// activities (view 326, family 21) and of trade (view 68, family 36).

#include "economics/ui/SalaryViews.h"

// New rows under a group-2 parent are variable expenses; under other
// parents expenses in production and agricultural plans, costs otherwise.
class TIOPlanSalaryForm : public TIOPromSalaryForm
{
    Q_OBJECT

public:
    TIOPlanSalaryForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOPlanSalaryForm"; }

    void GetItemClassName(TKvorItem *AParent, QString &Name) override;
};

class TPlanSalaryForOtherForm : public TOtherPlanSalaryForm
{
    Q_OBJECT

public:
    using TOtherPlanSalaryForm::TOtherPlanSalaryForm;
    const char *ClassName() const override { return "TPlanSalaryForOtherForm"; }

protected:
    void FormCreate() override;
};

class TTradeSalaryForm : public TOtherPlanSalaryForm
{
    Q_OBJECT

public:
    using TOtherPlanSalaryForm::TOtherPlanSalaryForm;
    const char *ClassName() const override { return "TTradeSalaryForm"; }

protected:
    void FormCreate() override;
};
