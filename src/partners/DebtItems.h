#pragma once
// The opening debt of one partner under a debt row of the debt repayment
// family: period 0 holds the debt on the plan's first day, periods 1..Range
// its repayments. The row's master is the partner's row of the partners
// family, its parent the debt row it splits.

#include "economics/CustomerItems.h"

class TPartnerDebtItem : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TPartnerDebtItem)

public:
    static constexpr int DefaultFieldsCount() { return 1; }
    explicit TPartnerDebtItem(TKvorHostObject *AOwner) : TCustomerItem(AOwner, DefaultFieldsCount()) {}

    // The group of the partner's row in the partners family: the debtors of
    // receivables are buyers (12000) and the creditors of payables suppliers
    // (18000, 24000) or contractors (28000), so that their repayments reach
    // that partner's cash flows. A partner's ident is one row of the family
    // whatever its group; 28000 when the partner has no row yet.
    qint16 GetPartnerGroupNo() override;

    void SetSValue(int I, Currency Value) override;
    Currency GetNValue(int) override { return Currency(); }
    void SetNValue(int, Currency) override {}
    Currency GetCValue(int) override { return Currency(); }
    void SetCValue(int, Currency) override {}
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int, int) override { return dtCost; }
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
    void CloneItemTo(TKvorItem *Dest) override;
};
