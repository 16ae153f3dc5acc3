// Rows of the cost price tree: total rows without quantity or price, the
// root driving the products' costing period by period, the shares the root
// measures the allocation methods by, and delivery costs charged to single
// products.

#include "CostPriceFixtures.h"
#include "core/RowValues.h"
#include "economics/CostPriceItems.h"

#include <gtest/gtest.h>

#include <vector>

using namespace eco;

namespace {

// A product root that records the periods it was asked to cost.
class CostedRoot : public TProductItem
{
public:
    using TProductItem::TProductItem;
    // Holds the periods in the order they were asked for, so comparing the whole vector also
    // catches a repeated or an extra call.
    std::vector<int> Costed;
    // The base version is not called: no product is costed, and the price root finds just the
    // values the test stored.
    void CalcCostProduct(int I) override { Costed.push_back(I); }
};

TEST(CostPriceRows, ATotalRowHasNoQuantityNorPriceAndAnswersOnlyItsKinds)
{
    CostPlan p;
    auto *row = p.v.Row<TSumCostItem>(21, 6, 300);
    row->SetSValue(1, Cur(90));
    // Quantity 3 and price 30 are really stored, so the zeros expected for kinds 1 and 2 come from
    // the row's own answer.
    row->SetNValue(1, Cur(3));
    row->SetCValue(1, Cur(30));
    row->SetData(Cur(40), 1, 14);
    row->SetData(Cur(60), 1, 100);
    row->SetData(Cur(7), 1, 45);
    struct Case {
        int Kind;
        double Value;
    };
    // Kinds 1, 2 and 45 were written and still read as zero; kind 158 was never written.
    for (const Case &c : {Case{0, 90}, Case{1, 0}, Case{2, 0}, Case{100, 60}, Case{45, 0}, Case{158, 0}})
        EXPECT_EQ(KindOf(row, 1, c.Kind), Cur(c.Value)) << c.Kind;
    EXPECT_EQ(row->GetExpSValue(1), Cur(40));
}

TEST(CostPriceRows, TheRootCostsTheProductsFromPeriodOneAndSumsItsChildrensParts)
{
    EcoVariant v(Plan);
    auto *root = v.Row<CostedRoot>(20, 1, 0);
    auto *price = v.Row<TCostPriceItem>(21, 6, 0, {efTOTAL});
    auto *variable = v.Row<TExpensesItem>(21, 2, 0, {}, price);
    auto *fixed = v.Row<TExpensesItem>(21, 4, 0, {efSUBTOTAL}, price);
    auto *rent = v.Row<TestCostRow>(21, 4, 300, {}, fixed);
    v.Link();
    variable->SetCostData(TExpensesItem::crCostPrice, 1, Cur(120));
    rent->RunInUpdate([&] { rent->SetSValue(1, Cur(30)); });

    // Rent's 30 comes in through the fixed subtotal, which is given no value of its own, and the
    // variable part from its stored cost price: 120 + 30 = 150.
    price->CalcCostPrice(0, 0);

    EXPECT_EQ(root->Costed, std::vector<int>{1});
    EXPECT_EQ(price->GetSRValue(1), Cur(150));
}

TEST(CostPriceRows, TheRootMeasuresEachMethodByItsOwnTotal)
{
    EcoVariant v(Plan);
    auto *root = v.Row<TProductItem>(20, 1, 0);
    auto *price = v.Row<TCostPriceItem>(21, 6, 0, {efTOTAL});
    auto *variable = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL}, price);
    auto *material = v.Row<TestCostRow>(21, 2, 1, {efMATRES}, variable);
    auto *other = v.Row<TestCostRow>(21, 2, 300, {}, variable);
    auto *salary = v.Row<TExpensesItem>(21, 2, 7, {}, variable);
    v.Link();
    for (TestCostRow *row : {material, other})
        row->InTotal = meFORUNIT;
    material->RunInUpdate([&] { material->SetSValue(1, Cur(40)); });
    other->RunInUpdate([&] { other->SetSValue(1, Cur(25)); });
    salary->SetCostData(TExpensesItem::crCostPrice, 1, Cur(70));
    root->RunInUpdate([&] {
        root->SetSValue(1, Cur(1000));
        root->SetPNValue(1, Cur(8));
    });
    struct Case {
        int Method;
        double Value;
    };
    // All direct costs are 40 + 25 = 65: the 70 of the salary row stays out, though the row hangs
    // under the same parent, and is measured by its own method. Method 6 answers the produced
    // quantity of the product root, not money.
    for (const Case &c : {Case{icmMATRES, 40}, Case{icmALLDIRECT, 65}, Case{icmSALARY, 70}, Case{6, 8},
                          Case{icmGAIN, 1000}})
        EXPECT_EQ(price->GetShareValue(c.Method, 1), Cur(c.Value)) << c.Method;
}

TEST(CostPriceRows, ADeliveryChildChargesItsWholeBaseToTheProductOfItsIdent)
{
    CostPlan p(etPRODUCTION, {5, 6});
    auto *delivery = p.v.Row<TCommercialItem>(21, 4, 44);
    auto *child = p.v.Row<TCommercialItem>(21, 6, 5, {}, delivery);
    child->RunInUpdate([&] { child->SetSValue(1, Cur(300)); });
    // The child's ident 5 picks the product to charge, so product 5 bears the 300 undivided and
    // product 6 nothing.
    EXPECT_EQ(child->GetIndirectCostForProduct(1, p.ProductRow(5)), Cur(300));
    EXPECT_EQ(child->GetIndirectCostForProduct(1, p.ProductRow(6)), Currency());
}

} // namespace
