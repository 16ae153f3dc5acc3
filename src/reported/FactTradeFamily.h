#pragma once
// Family 1 of a fact variant of a trade enterprise: the reported costs of
// trade. The distribution costs form the tree under (6, 1); the full cost of
// the goods sold (6, 0) adds the purchase cost of the goods sold of the
// reported goods section to them and is the cost row of the sales result.
// The full cost by the reported income statement, the difference and the
// change of profit from the main activity stand outside the item list.
// Sections stored up to format 12 kept the distribution costs under (6, 0):
// reading renumbers them.

#include "economics/EcoItems.h"
#include "economics/FactFamilies.h"

class TFactTradeFamily : public TFactExpensesFamily
{
    KVOR_OBJECT_CLASS(TFactTradeFamily)

public:
    explicit TFactTradeFamily(TKvorHostObject *AOwner);
    ~TFactTradeFamily() override;

    TKvorItem *CostPrice() const { return FCostPrice; }
    TKvorItem *BuyGoods() const { return FBuyGoods; }
    // Takes the rows of the goods section (its root, GoodsRoot, and the
    // purchase cost of the goods sold) out of the main profit and the full
    // cost, which sum them; the goods section calls it as it goes.
    void ForgetGoods(TKvorItem *GoodsRoot);

    // ---- inherited operations answered here ----
    TKvorObject *DoGetCostPriceItem() override { return FCostPrice; }
    void LoadTailFromStream(TStream &Stream) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    TFamilyNumbers GetWatchedFamilies() override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void CalcSumFactors(int BaseIndex, int FromIndex, int ToIndex) override;
    void InitRootItem() override;
    // The tree is linked first: the purchase cost of the goods sold, a row of
    // another section, joins the full cost after it.
    void Parse() override;

private:
    void LinkGoods();

    TKvorItem *FCostPrice = nullptr;
    // The purchase cost of the goods sold; absent while the variant has no goods section.
    TCustomEcoItem *FBuyGoods = nullptr;
};
