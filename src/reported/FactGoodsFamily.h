#pragma once
// Family 35 of a trade fact variant: the reported goods. A revenue section
// whose rows are kinds of goods under the root (1, 0), with two computed rows
// of its own outside its item list: the trade margin (1, 2) and the purchase
// cost of the goods sold (6, 5), which the reported costs of trade count in
// the full cost.

#include "reported/FactGainFamily.h"

class TOneDataEcoItem;

class TFactGoodsFamily : public TFactGainFamily
{
    KVOR_OBJECT_CLASS(TFactGoodsFamily)

public:
    explicit TFactGoodsFamily(TKvorHostObject *AOwner);
    ~TFactGoodsFamily() override;

    TOneDataEcoItem *Margin() const { return FGoods.get(); }
    TOneDataEcoItem *BuyGoods() const { return FBuyGoods.get(); }

    // ---- inherited operations answered here ----
    // The margin and the purchase cost are never stored: an opened variant
    // computes them before the costs of trade count the purchase cost.
    bool NeedsEvaluateInInput() override { return true; }
    void Parse() override;
    void Evaluate(int FromIndex, int ToIndex) override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;

private:
    std::unique_ptr<TOneDataEcoItem> FGoods;
    std::unique_ptr<TOneDataEcoItem> FBuyGoods;
};
