#pragma once
// One-value cost rows: a row holds one money value per period. The service
// and trade cost windows create them in the reported and plan expenses
// families. A row with children sums them; the VAT flags efHASNDS and
// efNONDS exclude each other and pass down to the children, and the amount
// that bears VAT (kind 72) follows them. The reported row reads money of a
// period before the rouble denomination divided by 1000.

#include "economics/OneDataItems.h"

class TOneDataCostItem : public TOneDataEcoItem
{
    KVOR_OBJECT_CLASS(TOneDataCostItem)

public:
    explicit TOneDataCostItem(TKvorHostObject *AOwner) : TOneDataEcoItem(AOwner, DefaultFieldsCount()) {}

    // ---- inherited operations answered here ----
    void GetData(Currency &AData, int I, int J) override;
    TVarExpenses DoGetInTotal() override;
    void LoadHeadFromStream(TStream &Stream) override;
    void Init(void *P) override;
    void SetEcoFlags(const TEcoFlags &Value, bool Enable) override;
    using TOneDataEcoItem::SetEcoFlags;

protected:
    TOneDataCostItem(TKvorHostObject *AOwner, int AFieldsCount) : TOneDataEcoItem(AOwner, AFieldsCount) {}
};

class TFactOneDataCostItem : public TOneDataCostItem
{
    KVOR_OBJECT_CLASS(TFactOneDataCostItem)

public:
    explicit TFactOneDataCostItem(TKvorHostObject *AOwner) : TOneDataCostItem(AOwner, DefaultFieldsCount()) {}

    Currency GetSRValue(int I) override;
};
