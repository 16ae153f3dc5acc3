#pragma once
// The customer and supplier rows of a plan goods row: the share of its
// sales that goes to one customer (partner group 12000) and of its purchases
// bought from one supplier (18000). Values are kept in the partner's own
// currency and scale; the goods row reads them converted to the variant's.
//
// Customer matrix: 0 value, 1 quantity, 2 price, 3 export duties.
// Supplier matrix: 0 contract value, 1 quantity, 2 price, 4 customs tax,
// 6 excise paid at customs; rows 3 and 5 are kept but not used.
//
// A supplier row is excised when it imports (its own customs mark) goods
// that carry the excise mark of their goods row.

#include "partners/MainCustomerItems.h"

class TGoodsCustomerItem : public TMainCustomerItem
{
    KVOR_OBJECT_CLASS(TGoodsCustomerItem)

public:
    static constexpr int DefaultFieldsCount() { return 6; }
    explicit TGoodsCustomerItem(TKvorHostObject *AOwner) : TMainCustomerItem(AOwner, DefaultFieldsCount()) {}

    bool IsForExport() const { return FOptions.Contains(pioExpCustoms); }
    Currency GetCostValue(int I) { return InRange(I) ? OwnS(I) : Currency(); }
    Currency GetPriceValue(int I) { return InRange(I) ? OwnC(I) : Currency(); }
    Currency GetExpCustomsValue(int I) { return InRange(I) && IsForExport() ? MatrixValue(I, 3) : Currency(); }
    void SetExpCustomsValue(int I, Currency Value);

    // ---- inherited operations answered here ----
    // The goods row's rate (percent x 10000) as percent x 100.
    Currency GetNDSRate() override;
    void SetHasExcise(bool) override {}
    // A new quantity marks the customer row itself: its goods row takes the
    // sales of a modified customer list.
    void RecalcByNValue(int I, Currency N) override;
    void DoSetOptions(const TItemOptions &Value) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    int GetDefaultFieldsCount() override { return DefaultFieldsCount(); }

protected:
    Currency VatBase(int I) override { return IsForExport() ? Currency() : GetSValue(I); }
    void FillRecord(TCustomerDataStruct &Record, int I) override;
    void TakeRecord(const TCustomerDataStruct &Record, int I) override;
    void ConvertRecord(TCustomerDataStruct &Record, double Rate, bool OwnValues) override;
};

class TGoodsSupplierItem : public TCustomerItem
{
    KVOR_OBJECT_CLASS(TGoodsSupplierItem)

public:
    static constexpr int DefaultFieldsCount() { return 7; }
    explicit TGoodsSupplierItem(TKvorHostObject *AOwner) : TCustomerItem(AOwner, DefaultFieldsCount()) {}

    bool IsImport() const { return FOptions.Contains(pioCustoms); }
    Currency GetBuyImpSumValue(int I) { return I >= 1 ? MatrixValue(I, 0) : Currency(); }
    Currency GetBuyNatValue(int I) { return I >= 1 ? MatrixValue(I, 1) : Currency(); }
    Currency GetBuyImpPriceValue(int I) { return I >= 1 ? MatrixValue(I, 2) : Currency(); }
    Currency GetBuySumValue(int I) { return ToVariantCurrency(GetBuyImpSumValue(I), I); }
    Currency GetBuyPriceValue(int I) { return ToVariantCurrency(GetBuyImpPriceValue(I), I); }
    Currency GetCustomsTaxValue(int I) { return I >= 1 && IsImport() ? MatrixValue(I, 4) : Currency(); }
    Currency GetExciseValue(int I) { return I >= 1 && GetHasExcise() ? MatrixValue(I, 6) : Currency(); }
    Currency GetImpNDSValue(int I);
    Currency GetImpExciseValue(int I) { return IsImport() ? GetExciseValue(I) : Currency(); }
    void SetBuySumValue(int I, Currency Value);
    void SetBuyNatValue(int I, Currency Value);
    void SetBuyPriceValue(int I, Currency Value);
    void SetCustomsTaxValue(int I, Currency Value);
    void SetExciseValue(int I, Currency Value);

    // ---- inherited operations answered here ----
    qint16 GetPartnerGroupNo() override { return 18000; }
    Currency GetNDSRate() override;
    bool GetHasExcise() override { return IsImport() && GetItemOptions().Contains(pioExcised); }
    void SetHasExcise(bool Value) override;
    void ChangeCurrency(int FromID, int ToID) override;
    void DoSetOptions(const TItemOptions &Value) override;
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
    // Stores a changed value of Row in period I inside one update; Derive
    // runs in it for an edit from outside, which then marks the row modified.
    // False when the value was already there.
    template <class F>
    bool Store(int I, int Row, Currency Value, F &&Derive);
    Currency Vat(Currency Base);
};
