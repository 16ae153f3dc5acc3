#pragma once
// Materials of own production: a product of a production or agricultural
// plan that the enterprise consumes in its other products (or sells) gets a
// `TOwnMaterialItem` in the material resources of the expense family, under
// the total `TSumOwnMaterialItem` (2, 6). Per period the row keeps the stock
// movement of the material: opening stock, receipts from own production,
// write-off to production at the average price, sales at book value and the
// closing stock, and reports write-offs and sales beyond the stock.
//
// Matrix rows: 0 cost written off, 1 quantity written off, 2 price, 3 receipt
// sum, 4 receipt quantity, 5 sale revenue, 6 book value sold, 7 quantity
// sold, 8 closing stock sum (period 0: the opening stock), 9 closing stock
// quantity, 10 receipt price (own materials only).

#include "economics/MaterialExpenseItems.h"

class TPlanProductItem;

class TCustomOwnMaterialItem : public TMaterialExpensesItem
{
    KVOR_OBJECT_CLASS(TCustomOwnMaterialItem)

public:
    enum TOwnField {
        ofCost, ofNat, ofPrice, ofReceiptSum, ofReceiptNat, ofSaleRevenue, ofSaleBook, ofSaleNat, ofRestSum,
        ofRestNat, ofReceiptPrice
    };

    explicit TCustomOwnMaterialItem(TKvorHostObject *AOwner) : TCustomOwnMaterialItem(AOwner, 10) {}

    TVarExpenses ExpensesMode() const { return FExpensesMode; }

    // ---- inherited operations answered here ----
    TVarExpenses DoGetInTotal() override { return FExpensesMode; }
    void DoSetInTotal(TVarExpenses Value) override { FExpensesMode = Value; }
    bool GetIsNormByCost() override { return false; }
    void SetSValue(int I, Currency Value) override { StoreOwn(ofCost, I, Value, 1); }
    void SetCValue(int I, Currency Value) override { StoreOwn(ofPrice, I, Value, 0); }
    Currency GetBuySumValue(int I) override { return Own(ofReceiptSum, I, 1); }
    void SetBuySumValue(int I, Currency Value) override { StoreOwn(ofReceiptSum, I, Value, 1); }
    Currency GetBuyNatValue(int I) override { return Own(ofReceiptNat, I, 1); }
    void SetBuyNatValue(int I, Currency Value) override;
    Currency GetBuyPriceValue(int I) override;
    void SetBuyPriceValue(int, Currency) override {}
    Currency GetSaleCostValue(int I) override { return Own(ofSaleRevenue, I, 1); }
    void SetSaleCostValue(int I, Currency Value) override { StoreSale(ofSaleRevenue, I, Value); }
    Currency GetSaleSumValue(int I) override { return Own(ofSaleBook, I, 1); }
    void SetSaleSumValue(int I, Currency Value) override { StoreSale(ofSaleBook, I, Value); }
    Currency GetSaleNatValue(int I) override { return Own(ofSaleNat, I, 1); }
    void SetSaleNatValue(int I, Currency Value) override { StoreSale(ofSaleNat, I, Value); }
    Currency GetRestSumValue(int I) override { return Own(ofRestSum, I, 0); }
    void SetRestSumValue(int I, Currency Value) override { StoreOwn(ofRestSum, I, Value, 0); }
    Currency GetRestNatValue(int I) override { return Own(ofRestNat, I, 0); }
    void SetRestNatValue(int I, Currency Value) override { StoreOwn(ofRestNat, I, Value, 0); }
    TTypeEcoData GetDataType(int J, int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    // Both create records: the 68-byte material record and the 62-byte economic one.
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void LoadHeadFromStream(TStream &Stream) override;
    void SaveHeadToStream(TStream &Stream) override;

protected:
    TCustomOwnMaterialItem(TKvorHostObject *AOwner, int AFieldsCount) : TMaterialExpensesItem(AOwner, AFieldsCount) {}

    // Row F of period I when I is at least First (and at most Range), else 0.
    Currency Own(int F, int I, int First);
    // Stores a changed value of row F; false when nothing changed.
    bool StoreOwn(int F, int I, Currency Value, int First);
    // The sale rows mark the row modified after a change, unless the variant is being evaluated whole.
    void StoreSale(int F, int I, Currency Value);
    // The sale result: revenue less book value (an own material never shows a loss).
    virtual Currency SaleResult(int I);

    TVarExpenses FExpensesMode = meFORUNIT;
};

class TSumOwnMaterialItem : public TCustomOwnMaterialItem
{
    KVOR_OBJECT_CLASS(TSumOwnMaterialItem)

public:
    static constexpr int DefaultFieldsCount() { return 10; }
    explicit TSumOwnMaterialItem(TKvorHostObject *AOwner) : TCustomOwnMaterialItem(AOwner, DefaultFieldsCount()) {}

    // ---- inherited operations answered here ----
    int GetDefaultFieldsCount() override { return DefaultFieldsCount(); }
    bool GetCanEdit(int, int) override { return false; }
    bool GetHasDirectCost() override;
    void SetNValue(int I, Currency Value) override { StoreOwn(ofNat, I, Value, 1); }
    Currency GetCValue(int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void Init(void *P) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    void Remove(TKvorObject *AItem) override;
    void CloneItemTo(TKvorItem *Dest) override;

protected:
    Currency SaleResult(int I) override;
};

class TOwnMaterialItem : public TCustomOwnMaterialItem
{
    KVOR_OBJECT_CLASS(TOwnMaterialItem)

public:
    static constexpr int DefaultFieldsCount() { return 11; }
    explicit TOwnMaterialItem(TKvorHostObject *AOwner) : TCustomOwnMaterialItem(AOwner, DefaultFieldsCount()) {}

    TPlanProductItem *ProductItem() const { return FProductItem; }
    // The price at which period I writes the material off: the opening
    // stock's average, topped up from the period's receipts when the stock
    // does not cover the write-off.
    Currency AveragePrice(int I);

    // ---- inherited operations answered here ----
    int GetDefaultFieldsCount() override { return DefaultFieldsCount(); }
    void CalcCostPrice(int FromIndex, int ToIndex) override;
    void CalcCostProduct(int FromIndex, int ToIndex) override;
    // Switching how the norms are given converts the norms of the product links.
    void DoSetInTotal(TVarExpenses Value) override;
    void Init(void *P) override;
    int GetUnitCode() override;
    bool GetCanEdit(int I, int J) override;
    void RecalcByNValue(int I, Currency N) override;
    Currency GetCValue(int I) override;
    void SetCValue(int I, Currency Value) override;
    void SetBuyNatValue(int I, Currency Value) override;
    Currency GetBuyPriceValue(int I) override;
    void SetBuyPriceValue(int I, Currency Value) override;
    void SetSaleNatValue(int I, Currency Value) override;
    void SetRestSumValue(int I, Currency Value) override;
    void SetRestNatValue(int I, Currency Value) override;
    Currency GetNZPValue(int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    using TCustomOwnMaterialItem::SetEcoFlags;
    void Evaluate(int FromIndex, int ToIndex) override;
    void CreateParam(void *P) override;
    void AskParam(void *P) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void ImproveData(TKvorItem *Dest, TDateTime ADate) override;

private:
    void MarkWorkInProgressLinks();
    // Quantity, checks and book value of the sale of period I, then its closing stock sum.
    void CalcStock(int I);
    QString PeriodTitle(int I);
    // The links' total of data kind J in period I.
    Currency LinksTotal(int I, int J);

    TPlanProductItem *FProductItem = nullptr;
};
