#pragma once
// Reported products: the rows of a fact variant's revenue family that report
// what each kind of product sold, produced and kept in stock, period by
// period. `TFactProductItem` is one product (or a group of products) and
// `TFactGainItem` the revenue total above them. Rouble sums of periods before
// the denomination are shown in thousands.

#include "economics/ProductItems.h"

class TFactProductItem : public TProductItem
{
    KVOR_OBJECT_CLASS(TFactProductItem)

public:
    explicit TFactProductItem(TKvorHostObject *AOwner) : TProductItem(AOwner) {}

    // ---- inherited operations answered here ----
    Currency GetSRValue(int I) override;
    // A leaf takes its revenue, quantity sold, price, quantity produced and
    // stock; a group takes nothing.
    bool GetCanEdit(int I, int J) override;
    // Each dependent row computes the direct cost it charges this product in period I.
    void CalcOneDirectCost(int I) override;
    // The cost of one unit sold in period I: direct costs, payroll charges on
    // the direct salary, and a share of the remaining costs by the variant's
    // cost-sharing method. Rate is the cost-to-cost rate of the period; at or
    // below 0.00001 nothing is costed.
    void CalcCostOneRealize(int I, double Rate) override;
    // Copies the product's values date by date into its union product; a
    // product in another unit is copied converted, the source stays as it is.
    void JoinTo(TJoinStruct *P) override;
};

class TFactGainItem : public TCustomProductItem
{
    KVOR_OBJECT_CLASS(TFactGainItem)

public:
    explicit TFactGainItem(TKvorHostObject *AOwner) : TCustomProductItem(AOwner, DefaultFieldsCount()) {}

    // ---- inherited operations answered here ----
    Currency GetSRValue(int I) override;
    // The summed production is only stored: the products below have already
    // recomputed their stocks and marked what they changed.
    void SetPNValue(int P, Currency Value) override;
    void SetFlags(quint32 Value, bool Enable) override;
    using TCustomProductItem::SetFlags;
    void GetAllocationBase(TIndirectCostsMetod AMetod, int I, Currency &Value) override;
    // Per period: the allocation records reset, the direct costs of the
    // products computed, then every product's share of the variant's method.
    void CalcIndirectRate(int FromIndex, int ToIndex) override;
    void CalcIndirectRate(TIndirectCostsMetod AMetod, int I) override;
    // The cost of one unit sold of every product, period by period, with the
    // period's cost-to-cost rate of the reported costs family.
    void CalcCostRealize(int FromIndex, int ToIndex) override;
    void JoinTo(TJoinStruct *P) override;
};

// The factor from the unit of a row a union joins to its union row's, 0
// when there is none to apply; a union row without a unit takes the
// source's when the source allows it (efJOINUNITCODE).
double JoinUnitFactor(TKvorItem *Source, TKvorItem *Union);
