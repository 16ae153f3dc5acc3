#pragma once
// Supplier rows of material resources (partner group 18000): the share of a
// material resource row's purchases bought from one supplier. A row keeps per
// period the purchase sum, quantity and price in the supplier's currency with
// the customs tax, the customs duty and the excise, and derives the purchase
// in the variant's currency, the input or import VAT and the customs payments.
//
// Matrix: 0 sum, 1 quantity, 2 price (row's currency), 3 customs tax,
// 4 customs duty, 5 unused, 6 excise.
//
// An edit of sum, quantity or price re-derives one companion value; the value
// written that way does not cascade further (the setters run inside one update).

#include "economics/CustomerItems.h"

class TMatResSupplierItem : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TMatResSupplierItem)

public:
    static constexpr int DefaultFieldsCount() { return 7; }
    explicit TMatResSupplierItem(TKvorHostObject *AOwner) : TCustomerItem(AOwner, DefaultFieldsCount()) {}

    bool IsImport() const { return FOptions.Contains(pioCustoms); }
    Currency GetBuyImpSumValue(int I) { return InRange(I) ? MatrixValue(I, 0) : Currency(); }
    Currency GetBuyNatValue(int I) { return InRange(I) ? MatrixValue(I, 1) : Currency(); }
    Currency GetBuyImpPriceValue(int I) { return InRange(I) ? MatrixValue(I, 2) : Currency(); }
    Currency GetCustomsTaxValue(int I) { return InRange(I) && IsImport() ? MatrixValue(I, 3) : Currency(); }
    Currency GetCustomsDutyValue(int I) { return InRange(I) && IsImport() ? MatrixValue(I, 4) : Currency(); }
    Currency GetExciseValue(int I) { return InRange(I) && GetHasExcise() ? MatrixValue(I, 6) : Currency(); }
    void SetBuySumValue(int I, Currency Value);
    void SetBuyPriceValue(int I, Currency Value);
    void SetBuyNatValue(int I, Currency Value);
    void SetExciseValue(int I, Currency Value);
    void SetCustomsTaxValue(int I, Currency Value);
    void SetCustomsDutyValue(int I, Currency Value);

    // ---- operations of the customer row answered here ----
    qint16 GetPartnerGroupNo() override { return 18000; }
    Currency GetNDSRate() override;
    bool GetHasExcise() override;
    void SetHasExcise(bool Value) override;
    bool GetIsNormByCost() override;
    void ChangeCurrency(int FromID, int ToID) override;
    void DoSetOptions(const TItemOptions &Value) override;

    // ---- inherited operations answered here ----
    TItemOptions GetItemOptions() override;
    Currency GetNValue(int I) override { return GetBuyNatValue(I); }
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    TTypeEcoData GetDataType(int J, int I) override;
    void SetNewUnitValue(int ACode, int RecalcMode, double ARate) override;
    void AskData(void *P) override;
    void AssignData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;

private:
    bool InRange(int I) { return I >= 1 && I <= GetRange(); }
    Currency Purchase(int I) { return ToVariantCurrency(MatrixValue(I, 0), I); }
    Currency ImportNDS(int I);
    Currency Vat(Currency Base);
    // Stores Value in Row of period I; when the edit came from outside,
    // Derive runs inside the same update and the row is marked modified.
    template <class F>
    void Store(int I, int Row, Currency Value, const char *Place, F &&Derive);
};
