// Product rows: stock arithmetic and its checks in plan and fact variants,
// the stock at the end of a look-up step, group sums, the change of unit and
// the records of the product dialogs.

#include "common/EcoFixtures.h"
#include "core/RowValues.h"
#include "economics/EcoConsts.h"
#include "economics/ProductItems.h"
#include "shell/ProjectOptions.h"

#include <gtest/gtest.h>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// A leaf product of family 20 (plan) or 2 (fact) under a root row.
struct ProductVariant {
    explicit ProductVariant(TEcoVariantKind Kind) : v(Kind)
    {
        const qint16 family = Kind == Plan ? 20 : 2;
        root = v.Row<TProductItem>(family, 1, 0, {efTOTAL, efHASNATDATA});
        product = v.Row<TProductItem>(family, 1, 301, {efHASNATDATA}, root);
        product->SetName(u"Кирпич"_s);
        v.Link();
    }
    TFamily *Family() { return dynamic_cast<TFamily *>(product->Owner()); }
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(Family()->ErrorList(), Code); }

    EcoVariant v;
    TProductItem *root = nullptr;
    TProductItem *product = nullptr;
};

TEST(ProductStock, APlanComputesTheStockAndFlagsAnOverSale)
{
    ProductVariant p(Plan);
    TProductItem *row = p.product;
    row->SetQValue(0, Cur(100));
    row->SetPNValue(1, Cur(50));
    row->SetNValue(1, Cur(120));
    EXPECT_EQ(row->GetQValue(1), Cur(30));
    EXPECT_EQ(row->GetQValue(2), Cur(30));     // carried to the end of the range
    row->SetNValue(1, Cur(200));
    EXPECT_EQ(row->GetQValue(1), Cur(-50));
    EXPECT_TRUE(p.Errors(eco::kMsgRestOverSalePlan).empty());

    // A variant that is read checks every period of its leaves.
    p.v.Project->SetInUse(true);
    row->Init(nullptr);
    p.v.Project->SetInUse(false);
    const auto errors = p.Errors(eco::kMsgRestOverSalePlan);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Period, 1);
    EXPECT_EQ(errors[0].Ident, 301);
    EXPECT_TRUE(errors[0].Text.startsWith(u"В "_s)) << errors[0].Text.toStdString();
    EXPECT_TRUE(errors[0].Text.contains(u"продукции \"Кирпич\" превысит суммарную величину произведенной"_s));
    EXPECT_TRUE(errors[0].Text.endsWith(u"(см. \"Выпуск и реализация продукции\")."_s));
    // The opening stock moves every later period; the next check clears the problem.
    row->SetQValue(0, Cur(160));
    EXPECT_EQ(row->GetQValue(1), Cur(10));
    EXPECT_EQ(row->GetQValue(3), Cur(10));
    row->CheckProductRest(1);
    EXPECT_TRUE(p.Errors(eco::kMsgRestOverSalePlan).empty());
}

TEST(ProductStock, AFactWithStocksByHandComparesEveryPeriodButTheLast)
{
    ProductVariant p(Fact);
    TProductItem *row = p.product;
    const int range = p.v.Project->GetRange();
    row->SetQValue(0, Cur(100));
    row->SetQValue(1, Cur(10));
    row->SetNValue(1, Cur(50));                // entered sales leave the stock alone
    EXPECT_EQ(row->GetQValue(1), Cur(10));
    auto differs = p.Errors(eco::kMsgRestDiffers);
    ASSERT_EQ(differs.size(), 1u);
    EXPECT_EQ(differs[0].Period, 1);
    EXPECT_TRUE(differs[0].Text.contains(u"\"Кирпич\""_s));
    EXPECT_TRUE(differs[0].Text.contains(u"(50,00)"_s) || differs[0].Text.contains(u"(50.00)"_s))
        << differs[0].Text.toStdString();
    EXPECT_TRUE(p.Errors(eco::kMsgRestOverSaleFact).empty());

    // The over-sale test uses the computed stock: 100 - 150 < 0.
    row->SetNValue(1, Cur(150));
    EXPECT_EQ(p.Errors(eco::kMsgRestDiffers).size(), 1u);     // cleared and found again
    EXPECT_EQ(p.Errors(eco::kMsgRestOverSaleFact).size(), 1u);
    EXPECT_TRUE(p.Errors(eco::kMsgRestOverSalePlan).empty());

    row->SetNValue(range, Cur(999));           // the last period is never compared
    for (const auto &e : p.Errors(eco::kMsgRestDiffers))
        EXPECT_NE(e.Period, range);

    // With "p" the fact variant computes its stocks as a plan does.
    p.v.Project->SetAddOptions(p.v.Project->GetAddOptions() + TSysCharSet{ProjectOptions::ProductStocksComputed});
    row->SetNValue(2, Cur(5));
    EXPECT_EQ(row->GetQValue(2), row->GetQValue(1) - Cur(5));
}

TEST(ProductStock, TheStockAtTheEndOfAStepEnteredByHandKeepsWhatNothingMoved)
{
    ProductVariant p(Fact);
    TProductItem *row = p.product;
    row->SetQValue(0, Cur(40));
    const int step = row->GetLookUpStep();
    const int end = std::min(step, p.v.Project->GetRange());
    // Nothing produced or sold in the step: the stock held is still there.
    EXPECT_EQ(KindOf(row, end, eco::kKindStepEndRest), Cur(40));
    row->SetPNValue(1, Cur(5));
    row->SetNValue(end, Cur(15));
    EXPECT_EQ(KindOf(row, end, eco::kKindStepEndRest), Cur(30));

    ProductVariant plan(Plan);
    plan.product->SetQValue(0, Cur(40));
    EXPECT_EQ(KindOf(plan.product, end, eco::kKindStepEndRest), Cur(40));
}

TEST(ProductGroups, AHomogeneousGroupSumsQuantitiesAndItsStockToTheEnd)
{
    ProductVariant p(Plan);
    auto *second = p.v.Row<TProductItem>(20, 1, 302, {efHASNATDATA}, p.root);
    p.v.Link();
    const int range = p.v.Project->GetRange();
    for (TProductItem *row : {p.product, second}) {
        row->SetQValue(0, Cur(10));
        row->SetPNValue(1, Cur(4));
        row->RunInUpdate([&] {
            row->SetSValue(1, Cur(6));
            row->SetNValue(1, Cur(2));
            row->SetCValue(1, Cur(3));
        });
    }
    p.root->Evaluate(1, 1);
    EXPECT_EQ(p.root->GetNValue(1), Cur(4));
    EXPECT_EQ(p.root->GetPNValue(1), Cur(8));
    EXPECT_EQ(p.root->GetSValue(1), Cur(12));
    EXPECT_EQ(p.root->GetCValue(1), Cur(3));
    EXPECT_EQ(p.root->GetQValue(range), Cur(24));   // beyond the evaluated period
    EXPECT_FALSE(p.root->GetCanEdit(1, 0));
    EXPECT_TRUE(p.product->GetCanEdit(1, 3));
    EXPECT_FALSE(p.product->GetCanEdit(1, 7));
    // Without sales the group's price is 0.
    for (TProductItem *row : {p.product, second})
        row->SetNValue(2, Currency());
    p.root->Evaluate(2, 2);
    EXPECT_EQ(p.root->GetCValue(2), Currency());
}

TEST(ProductKinds, RoutedKindsAndTheirUnits)
{
    ProductVariant p(Plan);
    TProductItem *row = p.product;
    row->SetPNValue(2, Cur(6));
    row->SetCValue(2, Cur(2.5));
    EXPECT_EQ(KindOf(row, 2, eco::kKindPC), Cur(15));
    row->SetRSValue(2, 1.25);
    EXPECT_EQ(KindOf(row, 2, eco::kKindUnitCost), Cur(1.25));
    row->SetNValue(2, Cur(4));
    EXPECT_EQ(KindOf(row, 2, eco::kKindCostOfSales), Cur(5));
    // The row has no full unit cost: the full cost of sales is 0, never a read outside the table.
    EXPECT_EQ(KindOf(row, 2, eco::kKindCostOfSalesFull), Currency());
    EXPECT_THROW(row->GetCostData(151 + row->GetCostDataCount(), 2), EAssertionFailed);
    EXPECT_THROW(row->SetRSValue(p.v.Project->GetRange() + 1, 1.0), EAssertionFailed);
    EXPECT_EQ(row->GetDataType(3, 1), dtNat);
    EXPECT_EQ(row->GetDataType(202, 1), dtPrice);
    EXPECT_EQ(row->GetDataType(7, 1), dtCost);
}

TEST(ProductUnits, AChangeOfUnitWithARateScalesQuantitiesAndPerUnitNormsOnly)
{
    ProductVariant p(Plan);
    TProductItem *row = p.product;
    auto *cost = p.v.Row<TestCostRow>(21, 2, 310);
    cost->InTotal = meFORUNIT;
    TDependentItem *norm = cost->Depend(301);
    p.v.Link();
    row->RunInUpdate([&] {
        row->SetQValue(0, Cur(100));
        row->SetPNValue(1, Cur(10));
        row->SetSValue(1, Cur(600));
        row->SetNValue(1, Cur(20));
        row->SetCValue(1, Cur(30));
        row->SetCValue(2, Cur(8));              // a price without sales
    });
    norm->SetValue(5.0, 1, 0);
    ASSERT_EQ(row->SlaveList()->GetCount(), 1);

    row->SetNewUnitValue(row->GetUnitCode() + 1, 1, 1000.0);   // tonnes to kilograms
    EXPECT_EQ(row->GetQValue(0), Cur(100000));
    EXPECT_EQ(row->GetPNValue(1), Cur(10000));
    EXPECT_EQ(row->GetNValue(1), Cur(20000));
    EXPECT_EQ(row->GetSValue(1), Cur(600));    // revenue unchanged
    EXPECT_EQ(row->GetCValue(1), Cur(0.03));
    EXPECT_EQ(row->GetCValue(2), Cur(0.008));
    EXPECT_DOUBLE_EQ(norm->GetValue(1, 0), 0.005);
}

TEST(ProductRecords, TheProductRecordCarriesStockAndValuesOfItsPeriod)
{
    ProductVariant p(Plan);
    TProductItem *row = p.product;
    TProductDataStruct in;
    KvorInitProductDataStruct(&in);
    in.Date = p.v.Project->GetDate(1);
    in.PN = Cur(7);
    in.S = Cur(90);
    in.N = Cur(3);
    in.C = Cur(30);
    in.QS = Cur(11);
    row->AssignData(static_cast<TKvorCreateStruct *>(&in));
    TProductDataStruct out;
    KvorInitProductDataStruct(&out);
    out.Date = in.Date;
    row->AskData(static_cast<TKvorCreateStruct *>(&out));
    EXPECT_EQ(out.PN, Cur(7));
    EXPECT_EQ(out.S, Cur(90));
    EXPECT_EQ(out.N, Cur(3));
    EXPECT_EQ(out.C, Cur(30));
    EXPECT_EQ(out.Q, Cur(4));                 // computed: 0 + 7 - 3
    EXPECT_EQ(out.QS, Cur(11));
}

TEST(ProductRecords, ACloneTakesTheHeadAndEveryPeriodsValues)
{
    ProductVariant p(Plan);
    TProductItem *row = p.product;
    row->RunInUpdate([&] {
        row->SetQValue(0, Cur(5));
        row->SetQSValue(0, Cur(50));
        for (int t = 1; t <= 2; ++t) {
            row->SetPNValue(t, Cur(10 * t));
            row->SetSValue(t, Cur(120 * t));
            row->SetNValue(t, Cur(4 * t));
            row->SetCValue(t, Cur(30));
        }
    });
    auto *copy = p.v.Row<TProductItem>(20, 1, 302, {}, p.root);
    row->CloneItemTo(copy);
    EXPECT_EQ(copy->GetName(), row->GetName());
    EXPECT_TRUE(copy->EcoFlagSet(efHASNATDATA));
    EXPECT_EQ(copy->GetQSValue(0), Cur(50));
    for (int t = 0; t <= 2; ++t) {
        EXPECT_EQ(copy->GetQValue(t), row->GetQValue(t)) << t;
        EXPECT_EQ(copy->GetPNValue(t), row->GetPNValue(t)) << t;
        EXPECT_EQ(copy->GetSValue(t), row->GetSValue(t)) << t;
        EXPECT_EQ(copy->GetNValue(t), row->GetNValue(t)) << t;
        EXPECT_EQ(copy->GetCValue(t), row->GetCValue(t)) << t;
    }
}

TEST(ProductGroups, TheFirstChildTakesTheDependentRowsAndGivesThemBackWhenDeleted)
{
    ProductVariant p(Plan);
    auto *cost = p.v.Row<TestCostRow>(21, 2, 310);
    TDependentItem *norm = cost->Depend(301);
    p.v.Link();
    ASSERT_EQ(norm->GetMasterItem(), p.product);
    auto *child = p.v.Row<TProductItem>(20, 1, 302, {efHASNATDATA}, p.product);
    EXPECT_EQ(p.product->SlaveList()->GetCount(), 0);
    EXPECT_EQ(child->SlaveList()->GetCount(), 1);
    EXPECT_EQ(norm->GetMasterItem(), child);
    // A second child takes nothing.
    auto *second = p.v.Row<TProductItem>(20, 1, 303, {efHASNATDATA}, p.product);
    EXPECT_EQ(second->SlaveList()->GetCount(), 0);
    delete second;                             // a user's row is freed once deleted
    EXPECT_EQ(child->SlaveList()->GetCount(), 1);
    // The only child left, deleted: its rows go back to the product.
    child->SetDeleted(true);
    EXPECT_EQ(p.product->SlaveList()->GetCount(), 1);
    EXPECT_EQ(norm->GetMasterItem(), p.product);
}

TEST(ProductIndices, TheProductionIndexByQuantityByItsOnlyChildOrAtFixedPrices)
{
    ProductVariant p(Plan);
    // A group of unlike products (no quantities of its own) with two of them.
    auto *group = p.v.Row<TProductItem>(20, 1, 310, {}, p.root);
    auto *a = p.v.Row<TProductItem>(20, 1, 311, {efHASNATDATA}, group);
    auto *b = p.v.Row<TProductItem>(20, 1, 312, {efHASNATDATA}, group);
    p.v.Link();
    const auto fill = [](TProductItem *Row, std::array<double, 2> PN, std::array<double, 2> C) {
        Row->RunInUpdate([&] {
            for (int t = 1; t <= 2; ++t) {
                Row->SetPNValue(t, Cur(PN[size_t(t - 1)]));
                Row->SetNValue(t, Cur(PN[size_t(t - 1)]));
                Row->SetCValue(t, Cur(C[size_t(t - 1)]));
                Row->SetSValue(t, Cur(PN[size_t(t - 1)] * C[size_t(t - 1)]));
            }
        });
    };
    fill(a, {10, 20}, {5, 6});
    fill(b, {4, 4}, {10, 10});
    fill(p.product, {100, 150}, {1, 1});
    group->Evaluate(1, 2);
    EXPECT_EQ(p.product->GetProductionIndex(2, 1), Cur(1.5));
    EXPECT_EQ(p.product->GetProductionIndex(2, 2), Cur(1));
    // Period 2 quantities at the prices of period 1 against period 1.
    EXPECT_EQ(group->GetProductionIndex(2, 1), Cur((20 * 5 + 4 * 10) / (10 * 5 + 4 * 10.0)));
    // With one child left the group follows it.
    b->SetDeleted(true);
    EXPECT_EQ(group->GetProductionIndex(2, 1), Cur(2));
}

} // namespace
