// One-value cost rows: the amount bearing VAT, the VAT flags passed down,
// the sum of a group, the old plans' VAT mark and reported money before the
// denomination.
#include "common/EcoFixtures.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "reported/OneDataCostItems.h"

#include <gtest/gtest.h>

namespace {

class OneDataCostItems : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterEcoFixtureClasses(); }
};

// A group (4, 300) with a VAT-bearing row, a salary row and a deleted row.
struct CostGroup {
    explicit CostGroup(TEcoVariantKind Kind = Plan) : v(Kind, etSERVICE)
    {
        group = v.Row<TOneDataCostItem>(1, 4, 300);
        taxed = v.Row<TOneDataCostItem>(1, 4, 301, {efHASNDS}, group);
        salary = v.Row<TOneDataCostItem>(1, 4, 302, {efSALARY}, group);
        gone = v.Row<TOneDataCostItem>(1, 4, 303, {efHASNDS}, group);
        for (auto [row, s] : {std::pair{taxed, 100}, {salary, 40}, {gone, 7}})
            row->SetSValue(1, Cur(s));
        gone->SetEcoFlags(TEcoFlags{efDELETED}, true);
        v.Link();
    }
    EcoVariant v;
    TOneDataCostItem *group, *taxed, *salary, *gone;
};

} // namespace

TEST_F(OneDataCostItems, AmountBearingVatFollowsTheFlags)
{
    CostGroup c;
    EXPECT_EQ(KindOf(c.taxed, 1, 72), Cur(100));
    EXPECT_EQ(KindOf(c.salary, 1, 72), Cur(0));     // a leaf without efHASNDS
    EXPECT_EQ(KindOf(c.group, 1, 72), Cur(100));    // salary and deleted rows left out
    EXPECT_EQ(KindOf(c.gone, 1, 0), Cur(0));        // a deleted row answers nothing
    c.group->TOneDataEcoItem::SetEcoFlags(TEcoFlags{efNONDS}, true);
    EXPECT_EQ(KindOf(c.group, 1, 72), Cur(0));      // the children's values do not count
}

TEST_F(OneDataCostItems, VatFlagsExcludeEachOtherAndPassDownOneLevel)
{
    CostGroup c;
    c.group->SetEcoFlags(TEcoFlags{efNONDS}, true);
    for (TOneDataCostItem *row : {c.group, c.taxed, c.salary})
        EXPECT_TRUE(row->EcoFlagSet(efNONDS));
    EXPECT_FALSE(c.taxed->EcoFlagSet(efHASNDS));   // the child switched it off in turn
    c.group->SetModified(false);
    c.group->SetEcoFlags(TEcoFlags{efHASNDS}, true);
    EXPECT_TRUE(c.group->EcoFlagSet(efHASNDS));
    EXPECT_FALSE(c.group->EcoFlagSet(efNONDS));
    EXPECT_TRUE(c.group->GetModified());
    EXPECT_TRUE(c.salary->EcoFlagSet(efHASNDS));
    EXPECT_FALSE(c.salary->EcoFlagSet(efNONDS));
    EXPECT_EQ(KindOf(c.group, 1, 72), c.group->GetSValue(1));   // a flagged group bears VAT on its own sum
}

TEST_F(OneDataCostItems, GroupSumsItsChildrenAndLeavesHaveNoEvaluator)
{
    CostGroup c;
    c.group->Evaluate(1, c.v.Project->GetRange());
    EXPECT_EQ(c.group->GetSValue(1), Cur(140));   // the deleted row counts nothing
    EXPECT_FALSE(c.taxed->OnEvaluate());
}

TEST_F(OneDataCostItems, CostsCountInTotalForProducersAndServicesOnly)
{
    for (auto [kind, mode] : {std::pair{etPRODUCTION, meINTOTAL}, {etSERVICE, meINTOTAL}, {etAGRO, meINTOTAL},
                              {etTRADE, veNONE}, {etOTHER, veNONE}}) {
        EcoVariant v(Fact, kind);
        auto *row = v.Row<TFactOneDataCostItem>(1, 4, 300);
        EXPECT_EQ(row->DoGetInTotal(), mode) << kind;
    }
}

TEST_F(OneDataCostItems, OldPlansMarkTheirOtherCostsAsBearingVat)
{
    struct {
        qint32 Version;
        TEcoVariantKind Kind;
        qint16 Group, Ident;
        std::initializer_list<TEcoFlag> Flags;
        bool Marked;
    } cases[] = {
        {30, Plan, 4, 301, {}, true},
        {31, Plan, 4, 301, {}, false},
        {30, Fact, 4, 301, {}, false},
        {30, Plan, 4, 0, {}, false},
        {30, Plan, 2, 301, {}, false},
        {30, Plan, 4, 301, {efSALARY}, false},
        {30, Plan, 4, 301, {efNONDS}, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.Version << " " << k.Group << ":" << k.Ident);
        EcoVariant v(k.Kind, etSERVICE);
        auto *stored = v.Row<TOneDataCostItem>(1, k.Group, k.Ident, k.Flags);
        TMemoryStream stream;
        stored->SaveHeadToStream(stream);
        stream.SetPosition(0);
        auto *read = new TOneDataCostItem(v.Family(1));
        {
            const TStreamFormatVersionGuard reading(k.Version);
            read->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(read->EcoFlagSet(efHASNDS), k.Marked);
    }
}

TEST_F(OneDataCostItems, ReportedMoneyBeforeTheDenominationReadsInThousands)
{
    TVariantRecipe recipe = EcoRecipe(Fact, etSERVICE);
    recipe.From = EncodeDate(1997, 1, 1);
    recipe.To = EncodeDate(1998, 12, 1);
    recipe.CurrencyCode = 810;
    EcoVariant v(recipe);
    auto *row = v.Row<TFactOneDataCostItem>(1, 4, 300);
    row->SetSValue(1, Cur(5000000));
    row->SetSValue(24, Cur(5000000));
    EXPECT_EQ(row->GetSRValue(1), Cur(5000));
    EXPECT_EQ(row->GetSRValue(24), Cur(5000000));   // December 1998: after the denomination
}
