#pragma once
// The reported labour windows: view 85 shows the labour rows of the reported
// costs of a production, service or agricultural fact variant as the plan's
// labour window does; view 304 shows the salary total (0, 2) and its rows
// for the other activities (of the reported costs in fact variants, of the
// plan expenses in plans).

#include "economics/ui/SalaryViews.h"

class TIOFactSalaryForm : public TIOPromSalaryForm
{
    Q_OBJECT

public:
    TIOFactSalaryForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TIOFactSalaryForm"; }

    // New rows of the direct costs are reported variable expenses, the others economic rows.
    void GetItemClassName(TKvorItem *AParent, QString &Name) override;
};

class TSalaryForOtherForm : public TIOSalaryForm
{
    Q_OBJECT

public:
    TSalaryForOtherForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TSalaryForOtherForm"; }

    // ---- inherited operations answered here ----
    void CreateRootReflector() override;
    TKvorItem *BuildNewItem(TKvorHostObject *AFamily, TKvorHostObject *AParent, void *P) override;
    void miInsertClick() override;
};

void RegisterFactSalaryExpandRules();
