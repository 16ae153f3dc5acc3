// Totals of material rows: sums of purchases, consumption, sales, customs
// and excise per period, the natural stock and the excise balance carried
// from period to period, the group's settings passed down and kept in the
// stream head.

#include "CostPriceFixtures.h"
#include "core/RowValues.h"
#include "core/Streams.h"
#include "economics/SumMatExpensesItems.h"

#include <gtest/gtest.h>

using namespace eco;

namespace {

// A material row whose values a test writes by data kind; it computes nothing itself.
class FixedMatRow : public TSumMatExpensesItem
{
public:
    using TSumMatExpensesItem::TSumMatExpensesItem;
    // A total that evaluates its children could otherwise replace what the test put into them; the
    // empty override keeps those values as fixed input.
    void Evaluate(int, int) override {}
    void Put(int T, std::initializer_list<std::pair<int, double>> Kinds)
    {
        for (auto [kind, value] : Kinds)
            SetData(Cur(value), T, kind);
    }
};

// One total over two rows. NatData switches the natural data flag on all three alike, before
// parents and values are set. Only steel has purchases, sales, customs and excise, so the sums
// also meet a row where these are empty.
struct SumsPlan {
    explicit SumsPlan(bool NatData)
    {
        total = p.v.Row<TSumMatExpensesItem>(21, 2, 91);
        steel = p.v.Row<FixedMatRow>(21, 2, 300);
        paint = p.v.Row<FixedMatRow>(21, 2, 301);
        for (TKvorItem *row : std::initializer_list<TKvorItem *>{total, steel, paint})
            row->SetFlags(EcoFlagToStd(efHASNATDATA), NatData);
        total->SetParent(p.varCost);
        steel->SetParent(total);
        paint->SetParent(total);
        // The opening values add up to 600 in money, 70 units and an excise balance of 30, from
        // which period 1 is carried on.
        steel->Put(0, {{37, 500}, {38, 50}, {19, 30}});
        paint->Put(0, {{37, 100}, {38, 20}});
        // Period 1: steel bought 40 units for 400, consumed 30 (300), sold 5
        // for 70; paint consumed 10 (100) without purchases.
        steel->RunInUpdate([&] {
            steel->SetSValue(1, Cur(300));
            steel->SetNValue(1, Cur(30));
        });
        steel->Put(1, {{4, 400}, {5, 40}, {10, 70}, {11, 5}, {20, 12}, {25, 5}, {16, 8}, {17, 2}, {22, 15}});
        paint->RunInUpdate([&] {
            paint->SetSValue(1, Cur(100));
            paint->SetNValue(1, Cur(10));
        });
    }
    CostPlan p;
    TSumMatExpensesItem *total = nullptr;
    FixedMatRow *steel = nullptr;
    FixedMatRow *paint = nullptr;
};

// The cost is more than the consumption of 300 + 100 = 400: 15 of kind 22 and 2 of kind 17 make it
// 417, and 417 / 40 units is the price 10.425. The purchase price is likewise made from the sums,
// 400 / 40 = 10.
TEST(MaterialSums, ATotalSumsItsRowsAndCarriesStockAndExciseFromTheOpeningOn)
{
    SumsPlan s(true);
    s.total->Evaluate(0, 1);
    EXPECT_EQ(s.total->GetRestSumValue(0), Cur(600));
    EXPECT_EQ(s.total->GetRestNatValue(0), Cur(70));
    EXPECT_EQ(s.total->GetRestExciseValue(0), Cur(30));
    struct Case {
        int Kind;
        double Value;
    };
    for (const Case &c : {Case{26, 400}, Case{kKindN, 40}, Case{kKindC, 10.425}, Case{4, 400}, Case{5, 40},
                          Case{6, 10}, Case{10, 70}, Case{11, 5}, Case{22, 15}, Case{25, 5}, Case{kKindS, 417},
                          // 70 + 40 - 40 - 5 and 30 + 12 + 5 - (8 + 2): the excise paid at
                          // customs joins the balance as it does in every material row
                          Case{38, 65}, Case{19, 37}})
        EXPECT_EQ(KindOf(s.total, 1, c.Kind), Cur(c.Value)) << c.Kind;
}

// The rows are given the same quantities as before, but without the flag the total must not show
// them. The purchase price then has no quantity to divide by and stays 0, while the cost of 400 is
// summed as usual.
TEST(MaterialSums, WithoutNaturalDataTheStockQuantityStaysZeroAndAPriceNeedsAQuantity)
{
    SumsPlan s(false);
    s.total->Evaluate(0, 1);
    EXPECT_EQ(s.total->GetRestNatValue(0), Currency());
    EXPECT_EQ(s.total->GetRestNatValue(1), Currency());
    EXPECT_EQ(s.total->GetBuyPriceValue(1), Currency());
    EXPECT_EQ(s.total->GetBuySumValue(1), Cur(400));
}

// 4 units at 3 would be 12, yet the cost stays 50: on a total these setters store their value and
// derive nothing from each other. Period 2 is one the fixture leaves empty.
TEST(MaterialSums, ValuesAreStoredAsTheyAre)
{
    SumsPlan s(true);
    s.total->RunInUpdate([&] { s.total->SetNValue(2, Cur(4)); });
    s.total->SetCValue(2, Cur(3));
    s.total->SetSValue(2, Cur(50));
    EXPECT_EQ(s.total->GetNValue(2), Cur(4));
    EXPECT_EQ(s.total->GetPurePriceValue(2), Cur(3));
    EXPECT_EQ(s.total->GetPureCostValue(2), Cur(50));
    EXPECT_FALSE(s.total->GetCanEdit(2, 0));
}

// The leaf is added before the basis changes, so the true it reports came down from the parent's
// setter and not from its creation.
TEST(MaterialSums, TheGroupPassesItsNormBasisDownAndKeepsItInTheHead)
{
    SumsPlan s(true);
    s.total->SetInTotal(meFOREACH);
    auto *leaf = s.p.v.Row<TMaterialExpensesItem>(21, 2, 302, {efMATRES}, s.total);
    s.total->SetIsNormByCost(true);
    EXPECT_TRUE(leaf->GetIsNormByCost());

    // The whole row is saved here, not just its head. Ending exactly at the stream's size shows
    // that the reader took as much as was written.
    TMemoryStream stream;
    s.total->SaveToStream(stream);
    auto *copy = new TSumMatExpensesItem(s.p.v.Family(21));
    stream.SetPosition(0);
    copy->LoadFromStream(stream);
    EXPECT_TRUE(copy->GetIsNormByCost());
    EXPECT_EQ(copy->GetInTotal(), meFOREACH);
    EXPECT_EQ(stream.Position(), stream.Size());
}

// One record is used twice, and its date selects the period. At date 0 its rests become the
// opening stock. At date 2 the cost, purchase and sale are stored, and the rests still in the
// record must leave the opening 900 and 90 unchanged.
TEST(MaterialSums, ARecordOfTheMaterialWindowFillsAPeriodAndTheOpeningStock)
{
    SumsPlan s(true);
    TMatResourceDataStruct record;
    KvorInitMatResourceDataStruct(&record);
    record.Date = s.p.v.Project->GetDate(0);
    record.RestSum = Cur(900);
    record.RestNat = Cur(90);
    s.total->AssignData(&record);
    record.Date = s.p.v.Project->GetDate(2);
    record.S = Cur(80);
    record.BuyNat = Cur(8);
    record.SaleCost = Cur(33);
    s.total->AssignData(&record);

    TMatResourceDataStruct back;
    KvorInitMatResourceDataStruct(&back);
    back.Date = s.p.v.Project->GetDate(2);
    s.total->AskData(&back);
    EXPECT_EQ(back.S, Cur(80));
    EXPECT_EQ(back.BuyNat, Cur(8));
    EXPECT_EQ(back.SaleCost, Cur(33));
    EXPECT_EQ(s.total->GetRestSumValue(0), Cur(900));
    EXPECT_EQ(s.total->GetRestNatValue(0), Cur(90));
}

} // namespace
