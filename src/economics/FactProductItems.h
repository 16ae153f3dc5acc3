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
};

void RegisterFactProductClasses();
