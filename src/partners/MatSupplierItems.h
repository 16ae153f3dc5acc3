#pragma once
// Supplier rows of expenses (partner group 18000): the share of an expense
// row's purchases bought from one supplier, one sum per period in the
// supplier's currency. The VAT rate is the parent expense row's (kind 94).

#include "economics/CustomerItems.h"

class TExpenseSupplierItem : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TExpenseSupplierItem)

public:
    static constexpr int DefaultFieldsCount() { return 1; }
    explicit TExpenseSupplierItem(TKvorHostObject *AOwner) : TCustomerItem(AOwner, DefaultFieldsCount()) {}

    // The sum in the row's currency.
    Currency GetBuyImpSumValue(int I) { return I >= 1 && I <= GetRange() ? MatrixValue(I, 0) : Currency(); }

    qint16 GetPartnerGroupNo() override { return 18000; }
    Currency GetNDSRate() override;
    void ChangeCurrency(int FromID, int ToID) override;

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
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;
};
