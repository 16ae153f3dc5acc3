// Goods rows: what each setter re-derives, that an unchanged value does
// nothing, the stock problem, the unit rules and the data kinds that depend
// on other kinds. The rows stand in a plain tree family of a plan variant.
#include "partners/PartnerFixtures.h"

#include "core/StreamFormat.h"
#include "partners/GoodsItems.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The same number goes to Row() and Family(), so the problems and modified flags a test reads come
// from the family that holds its rows.
constexpr qint16 kGoods = 35;

struct GoodsRows {
    // The member v is built before this body runs, so the classes are registered after the variant
    // exists but before a test adds its first row.
    GoodsRows() { RegisterPartnerFixtureClasses(); }
    EcoVariant v{EcoRecipe(Plan)};

    TCustomPlanGoodsItem *Row(qint16 Ident, TKvorItem *Parent = nullptr, std::initializer_list<TEcoFlag> Flags = {})
    {
        return v.Row<TCustomPlanGoodsItem>(kGoods, 1, Ident, Flags, Parent);
    }
    TFamily *Family() { return v.Family(kGoods); }
    // Asks the family for its list again on each call, so a test can compare the problems before
    // and after a change.
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(Family()->ErrorList(), Code); }
};

TEST(GoodsItems, PricesFollowValuesAndQuantities)
{
    GoodsRows g;
    TCustomPlanGoodsItem *row = g.Row(300);
    // The purchase price waits for a quantity, then follows value over quantity.
    row->SetBSValue(1, Cur(3000));
    // With no quantity there is nothing to divide 3000 by, so the price stays zero.
    EXPECT_EQ(row->GetBCValue(1), Cur(0));
    row->SetBNValue(1, Cur(20));
    // 3000 / 20 = 150: setting the quantity derives the price from the value already stored.
    EXPECT_EQ(row->GetBCValue(1), Cur(150));
    // The sale price follows the value; the quantity never follows the value or the price.
    row->SetNValue(1, Cur(4));
    row->SetSValue(1, Cur(1000));
    EXPECT_EQ(row->GetCValue(1), Cur(250));
    EXPECT_EQ(row->GetNValue(1), Cur(4));
    row->SetCValue(1, Cur(7));
    // A price set by hand is not multiplied back: 4 * 7 would give 28, yet the value stays 1000.
    EXPECT_EQ(row->GetSValue(1), Cur(1000));
    EXPECT_EQ(row->GetNValue(1), Cur(4));
    row->SetNValue(1, Cur(8));
    // The next quantity change derives the price again, 1000 / 8 = 125, and the 7 set by hand is
    // lost.
    EXPECT_EQ(row->GetCValue(1), Cur(125));
}

TEST(GoodsItems, AnUnchangedValueMarksNothing)
{
    GoodsRows g;
    // The subtotal parent is there to show whether a repeated write still marks rows further up.
    TCustomPlanGoodsItem *parent = g.Row(300, nullptr, {efSUBTOTAL});
    TCustomPlanGoodsItem *row = g.Row(301, parent);
    struct Case {
        int Kind;
        int Period;
    } cases[] = {{0, 1}, {1, 1}, {4, 1}, {5, 1}, {7, 0}, {7, 1}, {8, 1}, {9, 1}, {17, 0}, {22, 1}};
    for (const Case &c : cases) {
        row->SetData(Cur(5), c.Period, c.Kind);
        // The first write may mark the project, row, parent and family, so all four are cleared
        // before the same value is written again.
        g.v.Project->SetDirty(false);
        row->SetModified(false);
        parent->SetModified(false);
        g.Family()->SetModified(false);
        row->SetData(Cur(5), c.Period, c.Kind);
        EXPECT_FALSE(row->GetModified()) << c.Kind;
        EXPECT_FALSE(parent->GetModified()) << c.Kind;
        EXPECT_FALSE(g.Family()->GetModified()) << c.Kind;
        EXPECT_FALSE(g.v.Project->GetDirty()) << c.Kind;
    }
}

TEST(GoodsItems, StockFallingBelowZeroIsReportedOnceForItsPeriod)
{
    GoodsRows g;
    TCustomPlanGoodsItem *row = g.Row(300);
    row->SetName(u"Сахар"_s);
    row->SetGRValue(1, Cur(5));
    row->SetGRValue(2, Cur(-2));
    row->SetGRValue(3, Cur(-4));
    std::vector<EcoProblem> found = g.Errors(14171);
    ASSERT_EQ(found.size(), 1u);
    // Period 3 is negative too, but the single entry names period 2, where the stock first drops
    // below zero.
    EXPECT_EQ(found[0].Period, 2);
    EXPECT_EQ(found[0].Ident, 300);
    EXPECT_TRUE(found[0].Text.startsWith(u"В феврале 2012 г. объем реализации товара \"Сахар\" превысит"_s))
        << found[0].Text.toStdString();
    // The problem goes with the negative stock.
    row->SetGRValue(2, Cur(1));
    EXPECT_TRUE(g.Errors(14171).empty());
}

TEST(GoodsItems, AUnitChangeScalesQuantitiesAndPricesWithoutQuantity)
{
    GoodsRows g;
    TCustomPlanGoodsItem *row = g.Row(300);
    row->SetGRValue(0, Cur(2));
    row->SetBSValue(1, Cur(3000));
    row->SetBNValue(1, Cur(20));
    row->SetNValue(1, Cur(10));
    row->SetSValue(1, Cur(2000));
    row->SetGLValue(1, Cur(1));
    row->SetCValue(2, Cur(50));   // a price without a quantity
    row->SetBCValue(2, Cur(40));
    // One old unit becomes 1000 of unit 5, so quantities are multiplied by 1000 and prices divided
    // by it.
    row->SetNewUnitValue(5, 1, 1000);
    EXPECT_EQ(row->GetGRValue(0), Cur(2000));
    EXPECT_EQ(row->GetBNValue(1), Cur(20000));
    EXPECT_EQ(row->GetBCValue(1), Cur(0.15));
    EXPECT_EQ(row->GetNValue(1), Cur(10000));
    EXPECT_EQ(row->GetCValue(1), Cur(0.2));
    EXPECT_EQ(row->GetGLValue(1), Cur(1000));
    // Period 2 has no quantity to derive a price from, so the price itself must be scaled: 50 /
    // 1000 = 0.05.
    EXPECT_EQ(row->GetCValue(2), Cur(0.05));
    EXPECT_EQ(row->GetBCValue(2), Cur(0.04));
    // Money values do not depend on the unit and must come through unchanged.
    EXPECT_EQ(row->GetSValue(1), Cur(2000));
    EXPECT_EQ(row->GetBSValue(1), Cur(3000));
    EXPECT_EQ(row->GetUnitCode(), 5);
}

TEST(GoodsItems, KindsDerivedFromOtherKinds)
{
    GoodsRows g;
    TCustomPlanGoodsItem *row = g.Row(300);
    row->SetCostRestValue(0, Cur(1000));
    row->SetCostRestValue(1, Cur(400));
    row->SetBSValue(1, Cur(3000));
    row->SetCPValue(1, Cur(100));
    row->SetImpExciseValue(1, Cur(50));
    row->SetImpNDSValue(1, Cur(7));
    row->SetSValue(1, Cur(5000));
    row->SetGoodsSumValue(1, Cur(3500));
    // 100 + 50 + 7 = 157, the three import amounts without the purchase value.
    EXPECT_EQ(KindOf(row, 1, 21), Cur(157));
    EXPECT_EQ(KindOf(row, 1, 51), Cur(1500));
    // 3000 + 100 + 50 = 3150; the 7 set through SetImpNDSValue is left out.
    EXPECT_EQ(KindOf(row, 1, 52), Cur(3150));
    // The stock value fell, but nothing was lost: no cost of losses.
    EXPECT_EQ(KindOf(row, 1, 53), Cur(0));
    row->SetGLValue(1, Cur(2));
    // Opening stock plus purchases, less closing stock and goods sold, gives 250. The same
    // difference existed before, but it counts only once a loss quantity is set.
    EXPECT_EQ(KindOf(row, 1, 53), Cur(1000 + 3150 - 400 - 3500));
}

TEST(GoodsItems, GroupsOfDifferentUnitsLeaveUnitKindsToTheCaller)
{
    GoodsRows g;
    TCustomPlanGoodsItem *group = g.Row(300, nullptr, {efSUBTOTAL, efHASNATDATA});
    group->SetUnitCode(5);
    TCustomPlanGoodsItem *kg = g.Row(301, group, {efHASNATDATA});
    kg->SetUnitCode(5);
    // This row gets its unit and flag while it has no parent, so the mismatch reaches the group in
    // one step, at SetParent.
    TCustomPlanGoodsItem *litres = g.Row(302);
    litres->SetUnitCode(7);
    litres->SetEcoFlags(TEcoFlags{efHASNATDATA}, true);
    litres->SetParent(group);
    // A child of another unit leaves the group without a unit and without summable quantities.
    EXPECT_EQ(group->GetUnitCode(), -1);
    EXPECT_FALSE(group->EcoFlagSet(efHASNATDATA));
    EXPECT_FALSE(group->CanNatSum());
    for (int kind : {205, 206, 248}) {
        // 42 is a marker: it tells a kind that was left untouched from one that was answered with
        // zero.
        Currency value = Cur(42);
        group->GetData(value, 1, kind);
        EXPECT_EQ(value, Cur(42)) << kind;
        Currency leaf = Cur(42);
        kg->GetData(leaf, 1, kind);
        // A single row has one unit, so it does answer, overwriting the marker with zero.
        EXPECT_EQ(leaf, Cur(0)) << kind;
    }
}

TEST(GoodsItems, AnEmptyTotalRowCanSumQuantities)
{
    GoodsRows g;
    TCustomPlanGoodsItem *total = g.Row(0, nullptr, {efTOTAL});
    // With no children there are no differing units, unlike in the mixed group above.
    EXPECT_TRUE(total->CanNatSum());
    EXPECT_EQ(total->GetAllowedChangingUnit(), 0);
}

TEST(GoodsItems, PlanRowsReadTheValueRowsOfTheirVersion)
{
    GoodsRows g;
    TCustomPlanGoodsItem *row = g.Row(300);
    const struct {
        int Version, Fields;
    } cases[] = {{8, 16}, {9, 17}, {10, 17}, {11, 19}, {36, 19}};
    // The cases stand on both sides of each step, 8 to 9 and 10 to 11; version 36 checks that the
    // count then stays at 19.
    for (const auto &c : cases) {
        TStreamFormatVersionGuard guard(c.Version);
        EXPECT_EQ(row->GetDefaultFieldsCount(), c.Fields) << c.Version;
    }
}

TEST(GoodsItems, ADataRecordCopiesAPeriodAndTheOpeningStock)
{
    GoodsRows g;
    TCustomPlanGoodsItem *from = g.Row(300);
    // Period 0 holds the opening stock, which the copy must carry along with period 1.
    from->SetCostRestValue(0, Cur(1000));
    from->SetGRValue(0, Cur(10));
    from->SetBNValue(1, Cur(20));
    from->SetBSValue(1, Cur(3000));
    from->SetNValue(1, Cur(15));
    from->SetSValue(1, Cur(4500));
    from->SetGRValue(1, Cur(15));
    TCustomPlanGoodsItem *to = g.Row(301);
    from->CloneItemTo(to);
    EXPECT_EQ(to->GetCostRestValue(0), Cur(1000));
    EXPECT_EQ(to->GetGRValue(0), Cur(10));
    // No price was set on the source: 3000 / 20 = 150 here and 4500 / 15 = 300 below must also
    // hold in the copy.
    EXPECT_EQ(to->GetBCValue(1), Cur(150));
    EXPECT_EQ(to->GetCValue(1), Cur(300));
    EXPECT_EQ(to->GetGRValue(1), Cur(15));
    EXPECT_EQ(to->GetName(), from->GetName());
}

} // namespace
