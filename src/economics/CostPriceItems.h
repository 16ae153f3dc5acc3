#pragma once
// Rows of the cost price tree of a plan: the root (6, 0) is the cost price
// of the period, split into variable (group 2) and fixed (group 4) costs.
// `TSumCostItem` holds, per period, the costs S, the part attributed to the
// produced output (ExpS) and the part in the cost price of sold products
// (SR); it has no quantity and no price. `TCostPriceItem` is the root, which
// also drives the costing of the products period by period.
// `TCommercialItem` is the delivery-cost row charged child by child to
// single products. These rows come from the variant's template.

#include "economics/CostItems.h"

class TCustomProductItem;

class TSumCostItem : public TCustomExpensesItem
{
    KVOR_OBJECT_CLASS(TSumCostItem)

public:
    enum TSumField { sfS, sfExpS, sfSR };

    explicit TSumCostItem(TKvorHostObject *AOwner) : TCustomExpensesItem(AOwner, DefaultFieldsCount()) {}

    // ---- operations introduced, in the class's own order ----
    virtual void SetSRValue(int I, Currency Value);
    // The children's cost price parts, then SR of every period := their sum.
    virtual void CalcCostPrice(int FromIndex, int ToIndex);

    // ---- inherited operations answered here ----
    Currency GetExpSValue(int I) override;
    void SetExpSValue(int I, Currency Value) override;
    Currency GetSRValue(int I) override;
    void SetSValue(int I, Currency Value) override;
    Currency GetNValue(int) override { return Currency(); }
    void SetNValue(int, Currency) override {}
    Currency GetCValue(int) override { return Currency(); }
    void SetCValue(int, Currency) override {}
    // Data kind `eco::kKindPaidAtOnce` is summed over a range like a cost.
    TTypeEcoData GetDataType(int J, int I) override;
    void GetData(Currency &AData, int I, int J) override;
    void SetData(Currency AData, int I, int J) override;

protected:
    // Stores a changed value of field F in period I (1..Range) inside one update.
    void StoreSumField(int F, int I, Currency Value, const char *Place);
};

class TCostPriceItem : public TSumCostItem
{
    KVOR_OBJECT_CLASS(TCostPriceItem)

public:
    explicit TCostPriceItem(TKvorHostObject *AOwner) : TSumCostItem(AOwner) {}

    TCustomProductItem *GetGainItem() const { return FGainItem; }

    // ---- inherited operations answered here ----
    // The products' costs of every period, then the rows' output and cost price parts.
    void CalcCostPrice(int FromIndex, int ToIndex) override;
    Currency GetShareValue(int M, int T) override;
    void AssignData(void *P) override;
    void AskData(void *P) override;
    void Init(void *P) override;

private:
    TCustomProductItem *FGainItem = nullptr;
};

class TProductionCostItem : public TSumCostItem
{
    KVOR_OBJECT_CLASS(TProductionCostItem)

public:
    explicit TProductionCostItem(TKvorHostObject *AOwner) : TSumCostItem(AOwner) {}
};

class TCommercialItem : public TExpensesItem
{
    KVOR_OBJECT_CLASS(TCommercialItem)

public:
    explicit TCommercialItem(TKvorHostObject *AOwner) : TExpensesItem(AOwner) {}

    // A per-product child of the delivery costs charges its whole base to
    // the product of its own ident.
    Currency GetIndirectCostForProduct(int I, TKvorItem *Product) override;
};
