#pragma once
// "Погашение дебиторской задолженности, возникшей на начало планирования"
// (view 40): the receivables a plan starts with and their repayment by
// period - the long-term and the short-term receivables with their rows and
// the VAT on purchased values - over the debt repayment family (32). The
// debtors button opens the debtors window (58) of a row split by partner.

#include "core/KvorRefs.h"
#include "partners/ui/CustomDebtsViews.h"

class TPayDebtsForm : public TCustomDebtsForm
{
    Q_OBJECT

public:
    TPayDebtsForm(TViewLink *AViewLink, quint16 AViewType);
    const char *ClassName() const override { return "TPayDebtsForm"; }

    // ---- inherited operations answered here ----
    quint16 DebtsViewKind() override;
    void CreateRootReflector() override;
    void FillDebtRows() override;
    intptr_t ItemChanged(TReflector *R, int AFrom, int ATo) override;

protected:
    void FormCreate() override;

private:
    TKvorRef<TKvorItem> FLongDebt;
    TKvorRef<TKvorItem> FShortDebt;
    TKvorRef<TKvorItem> FBudget;
};
