#pragma once
// The window of the repayment of the payables a plan starts with (view 35,
// family 32), on the base of the opening-debt windows (CustomDebtsViews.h).

#include "core/KvorRefs.h"
#include "partners/ui/CustomDebtsViews.h"

// "Погашение кредиторской задолженности, возникшей на начало планирования"
// (view 35): the payables tree (32; 48, 0); sbDebts opens the creditors of a
// split row.
class TCrdReturnForm : public TCustomDebtsForm
{
    Q_OBJECT

public:
    TCrdReturnForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TCrdReturnForm"; }

    void CreateRootReflector() override;
    void FillDebtRows() override;
    intptr_t ItemChanged(TReflector *R, int AFrom, int ATo) override;

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FRoot;
};
