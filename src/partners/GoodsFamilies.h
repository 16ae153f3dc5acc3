#pragma once
// The two families of a trade plan. The goods family (35) holds the goods
// rows under their total, computes the trade margin and the purchase cost
// of the goods sold, and compares the opening stock with the opening
// balance. The trade-expenses family (36) holds the distribution costs,
// the full cost of the goods sold and the profit of the trade activity, and
// reports periods with goods revenue but no distribution costs.
//
// The margin, purchase-cost and profit rows stand outside the item lists:
// they are never stored and every link of the family makes them again.

// The cost family declared beside the base keeps rows of this class by value.
#include "economics/CostItems.h"
#include "economics/PlanExpensesFamilies.h"

#include <memory>

class TOneDataItem;
class TOneDataEcoItem;
class TPlanEcoItem;
class TTotalGoodsItem;

inline constexpr qint16 kGoodsFamilyNo = 35;
inline constexpr qint16 kTradeExpensesFamilyNo = 36;

class TGoodsFamily : public TTreeFamily
{
    KVOR_OBJECT_CLASS(TGoodsFamily)

public:
    explicit TGoodsFamily(TKvorHostObject *AOwner);
    ~TGoodsFamily() override;

    TTotalGoodsItem *Root() const { return FRoot; }
    TOneDataItem *Margin() const { return FGoods.get(); }
    TPlanEcoItem *BuyGoods() const { return FBuyGoods.get(); }

    // ---- inherited operations answered here ----
    TFamilyNumbers GetWatchedFamilies() override;
    void Parse() override;
    TKvorObject *DoGetGainItem() override;
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    int DoGetCurrentFactor() override { return FCurrentFactor; }
    void DoSetCurrentFactor(int Value) override { FCurrentFactor = Value; }
    void Reorder(int &Index) override;
    bool HasData(int I) override;
    using TTreeFamily::HasData;
    bool GetIsDependOnCalcType() override { return true; }
    // A whole-variant evaluation takes the goods when they changed, as it takes the expense families.
    bool NeedsEvaluateInInput() override { return GetModified(); }

private:
    void CheckOpeningStock();

    int FCurrentFactor = 0;
    TTotalGoodsItem *FRoot = nullptr;
    std::unique_ptr<TOneDataItem> FGoods;
    std::unique_ptr<TPlanEcoItem> FBuyGoods;
};

class TExpensesFamily : public TPlanBaseExpensesFamily
{
    KVOR_OBJECT_CLASS(TExpensesFamily)

public:
    explicit TExpensesFamily(TKvorHostObject *AOwner);
    ~TExpensesFamily() override;

    TKvorItem *Root() const { return FRoot; }
    TKvorItem *CostPrice() const { return FCostPrice; }
    TOneDataEcoItem *TradeProfit() const { return FTradeProfit.get(); }
    // The rows of a file of format Version as this program keeps them: rows
    // of the wrong class replaced, the old total renumbered and the rows
    // older files had dropped. Reading the family's tail runs it.
    void UpgradeFromVersion(int Version);

    // ---- inherited operations answered here ----
    void Parse() override;
    TKvorObject *DoGetCostPriceItem() override { return FCostPrice; }
    TKvorObject *DoGetSumCostItem() override { return FRoot; }
    TKvorItem *FindItemWord(qint16 AGroupNo, qint16 AIdentNo) override;
    void CalcNDSExps(int FromIndex, int ToIndex) override;
    void Evaluate(int FromIndex, int ToIndex) override;
    TFamilyNumbers GetWatchedFamilies() override;
    void Reorder(int &Index) override;
    bool HasData(int I) override;
    using TPlanBaseExpensesFamily::HasData;
    void LoadTailFromStream(TStream &Stream) override;
    QString TranslateClassName(const QString &AClassName) override;
    void CalcSumFactors(int Base, int FromIndex, int ToIndex) override;

private:
    void CreateMissingRows();
    void MakeSalaryRows();
    void SplitStaffRow();
    void CheckDistributionCosts();
    TKvorItem *RequireRow(qint16 AGroupNo, qint16 AIdentNo);

    TKvorItem *FRoot = nullptr;
    TKvorItem *FBuyGoods = nullptr;
    TKvorItem *FCostPrice = nullptr;
    std::unique_ptr<TOneDataEcoItem> FTradeProfit;
};

// Template rows of the trade plan: the goods total (1, 0) and the standard
// expense rows the trade-expenses family requires.
void FillGoodsFamilyRows(TFamily *Family);
// The sample kind of goods a trade plan's template holds under the total,
// which the goods window needs as its first current row.
void FillGoodsFamilySample(TFamily *Family);
void FillTradeExpensesRows(TFamily *Family);
