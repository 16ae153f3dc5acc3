#pragma once
// Customer rows of other revenue (partner group 12000): the share of an
// other-revenue row that one customer pays, one sum per period. Only the
// revenue row makes them. The VAT rate is the tax section's (row (1, 1));
// a variant without that row charges none.

#include "economics/CustomerItems.h"

class TOtherCustomerItem : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TOtherCustomerItem)

public:
    static constexpr int DefaultFieldsCount() { return 1; }
    explicit TOtherCustomerItem(TKvorHostObject *AOwner) : TCustomerItem(AOwner, DefaultFieldsCount()) {}

    qint16 GetPartnerGroupNo() override { return 12000; }
    Currency GetNDSRate() override;

    Currency GetSValue(int I) override;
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
};
