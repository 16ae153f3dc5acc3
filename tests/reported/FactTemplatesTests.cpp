// A new fact variant of each kind gets its reported sections from its
// template: it links, evaluates, is saved and opens again with them.
#include "common/EcoFixtures.h"
#include "economics/EcoConsts.h"
#include "economics/FactEcoItems.h"
#include "economics/FactFamilies.h"
#include "economics/FactProductItems.h"
#include "reported/FactGainFamily.h"
#include "reported/FactGoodsItems.h"
#include "reported/FactProfitFamily.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
// Trade variants report their revenue in the goods section.
qint16 RevenueNo(TCalcType Kind)
{
    return Kind == etTRADE ? qint16(35) : eco::kFactGainFamily;
}
} // namespace

TEST(FactTemplates, FactVariantsOfEveryKindOpenEvaluateAndReopen)
{
    const struct {
        TCalcType Kind;
        TProjectType Type;
        const char *Costs, *Revenue;
    } cases[] = {
        {etPRODUCTION, ptFact, "TFactEcoFamily", "TFactGainFamily"},
        {etAGRO, ptFact, "TFactEcoFamily", "TFactGainFamily"},
        {etSERVICE, ptFact, "TFactExpensesFamily", "TFactGainFamily"},
        {etOTHER, ptFact, "TFactExpensesFamily", "TFactGainFamily"},
        {etSERVICE, ptFactMP, "TFactExpensesFamily", "TFactGainFamily"},
        {etTRADE, ptFact, "TFactTradeFamily", "TFactGoodsFamily"},
    };
    RegisterEcoFixtureClasses();
    InitFamilySets();   // the program's sets, as the templates are made with
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.Kind) << " " << int(k.Type));
        TVariantRecipe recipe;
        recipe.Kind = k.Kind;
        recipe.PlanType = k.Type;
        QTemporaryDir dir;
        const QString file = dir.filePath(u"000012.var"_s);
        {
            TestVariant v(recipe);
            for (qint16 number : {eco::kFactProfitFamily, qint16(11)})
                EXPECT_NE(v.Project->GetFamilies(number), nullptr) << number;
            if (k.Revenue) {
                TFamily *costs = v.Project->GetFamilies(eco::kFactCostsFamily);
                EXPECT_STREQ(costs ? costs->ClassName() : nullptr, k.Costs);
                EXPECT_STREQ(v.Project->GetFamilies(RevenueNo(k.Kind))->ClassName(), k.Revenue);
                // The sales result sums the revenue and the costs.
                auto *sales = dynamic_cast<TKvorItem *>(v.Project->SearchObject(eco::kFactProfitFamily, 128, 1));
                ASSERT_NE(sales, nullptr);
                EXPECT_EQ(sales->GetCount(), k.Costs ? 2 : 1);
            }
            v.Project->SaveToFile(file);
        }
        TestVariant again(file);
        EXPECT_EQ(again.Project->GetFamilies(11)->GetCount(), 0);
        if (!k.Revenue)
            continue;
        TFamily *costs = again.Project->GetFamilies(eco::kFactCostsFamily);
        ASSERT_NE(costs, nullptr);
        EXPECT_STREQ(costs->ClassName(), k.Costs);
        if (auto *costing = dynamic_cast<TFactEcoFamily *>(costs)) {
            // The costing rows made on the first link were saved with the tree.
            ASSERT_NE(costing->MatResource(), nullptr);
            EXPECT_EQ(costing->MatResource()->GetCount(), 5);
            EXPECT_NE(costing->CostToCost(), nullptr);
        }
        auto *revenue = dynamic_cast<TFactGainFamily *>(again.Project->GetFamilies(RevenueNo(k.Kind)));
        ASSERT_NE(revenue, nullptr);
        ASSERT_NE(revenue->Root(), nullptr);
        // A producer reports its products, a trader its goods, the others rows of revenue.
        TKvorItem *row = nullptr;
        if (k.Kind == etPRODUCTION || k.Kind == etAGRO)
            row = new TFactProductItem(revenue);
        else if (k.Kind == etTRADE)
            row = new TFactGoodsItem(revenue);
        else
            row = new TEcoItem(revenue);
        TEcoItemCreateStruct record;
        record.ItemGroupNo = 1;
        record.ItemIdentNo = 300;
        record.ItemParentGroupNo = 1;
        record.ItemName = u"Прочая выручка"_s;
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        again.Project->ParseFamilies();
        row->SetSValue(1, Cur(500));
        // As an entry in the revenue window recalculates the variant.
        again.Project->RecalcProject(RevenueNo(k.Kind), 1, again.Project->GetRange());
        auto *sales = dynamic_cast<TKvorItem *>(again.Project->SearchObject(eco::kFactProfitFamily, 128, 1));
        ASSERT_NE(sales, nullptr);
        EXPECT_EQ(revenue->Root()->GetSValue(1), Cur(500));
        EXPECT_EQ(sales->GetSValue(1), Cur(500));
    }
    InitEcoFixtureFamilySets();
}

// The sales result of the profit section sums rows of the revenue and cost
// sections (and a trader's full cost the purchase cost of the goods): a
// section freed while the variant lives takes its rows out of every list of
// another section, which is then evaluated and freed after it.
TEST(FactTemplates, ASectionFreedFirstLeavesNoRowInTheListsOfOthers)
{
    RegisterEcoFixtureClasses();
    InitFamilySets();
    for (const TCalcType kind : {etPRODUCTION, etTRADE})
        for (const qint16 freed : {eco::kFactCostsFamily, RevenueNo(kind)}) {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << freed);
            TVariantRecipe recipe;
            recipe.Kind = kind;
            recipe.PlanType = ptFact;
            TestVariant v(recipe);
            auto *sales = dynamic_cast<TKvorItem *>(v.Project->SearchObject(eco::kFactProfitFamily, 128, 1));
            ASSERT_NE(sales, nullptr);
            ASSERT_EQ(sales->GetCount(), 2);
            delete v.Project->GetFamilies(freed);
            EXPECT_EQ(sales->GetCount(), 1);
            v.Project->SetInUse(true);
            sales->Evaluate(1, v.Project->GetRange());
            v.Project->SetInUse(false);
        }
    InitEcoFixtureFamilySets();
}
