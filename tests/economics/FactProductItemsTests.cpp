// Reported products: which values a product takes, rouble sums before the
// denomination, the revenue total that only stores its summed production, the
// cost of one unit sold, the join into a union variant, and the classes read
// back by name.

#include "FactFamiliesFixtures.h"
#include "common/EcoFixtures.h"
#include "core/Families.h"
#include "economics/FactProductItems.h"
#include "economics/ProductSlaveItems.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The value of data kind J in period I.
const auto ItemKind = &ItemData;

// A revenue total with a group of one product and a product of its own in family 2.
struct FactProducts {
    explicit FactProducts(const TVariantRecipe &Recipe = EcoRecipe(Fact), qint16 LeafIdent = 301) : v(Recipe)
    {
        root = v.Row<TFactGainItem>(2, 1, 0, {efTOTAL, efHASNATDATA});
        group = v.Row<TFactProductItem>(2, 1, 300, {efHASNATDATA}, root);
        leaf = v.Row<TFactProductItem>(2, 1, LeafIdent, {efHASNATDATA}, group);
        v.Link();
    }
    EcoVariant v;
    TFactGainItem *root = nullptr;
    TFactProductItem *group = nullptr;
    TFactProductItem *leaf = nullptr;
};

TEST(FactProductItem, ALeafTakesSalesProductionAndStockAndAGroupNothing)
{
    FactProducts p;
    for (int j : {0, 1, 2, 3, 7})
        EXPECT_TRUE(p.leaf->GetCanEdit(1, j)) << j;
    for (int j : {4, 5, 6, 15, 34})
        EXPECT_FALSE(p.leaf->GetCanEdit(1, j)) << j;
    for (int j : {0, 1, 3, 7})
        EXPECT_FALSE(p.group->GetCanEdit(1, j)) << j;
}

TEST(FactProductItem, RoubleSumsBeforeTheDenominationReadInThousands)
{
    TVariantRecipe recipe = EcoRecipe(Fact);
    recipe.From = EncodeDate(1997, 11, 1);
    recipe.To = EncodeDate(1998, 3, 1);
    recipe.CurrencyCode = 810;
    FactProducts p(recipe);
    const int last = p.leaf->GetRange();
    for (int t : {1, last})
        p.leaf->SetSValue(t, Cur(5000000));
    p.root->Evaluate(1, last);
    EXPECT_EQ(p.leaf->GetSRValue(1), Cur(5000));
    EXPECT_EQ(p.root->GetSRValue(1), Cur(5000));
    EXPECT_EQ(p.leaf->GetSRValue(last), Cur(5000000));
    EXPECT_EQ(p.root->GetSRValue(last), Cur(5000000));
    // The stored sums stay whole.
    EXPECT_EQ(p.leaf->GetSValue(1), Cur(5000000));
}

TEST(FactGainItem, TheTotalStoresSummedProductionWithoutMarkingAnything)
{
    FactProducts p;
    p.leaf->SetPNValue(2, Cur(7));
    p.root->SetModified(false);
    p.root->Evaluate(1, p.root->GetRange());
    EXPECT_EQ(ItemKind(p.root, 2, 3), Cur(7));

    p.root->SetModified(false);
    p.root->SetPNValue(3, Cur(4));
    EXPECT_EQ(ItemKind(p.root, 3, 3), Cur(4));
    EXPECT_FALSE(p.root->GetModified());
    EXPECT_THROW(p.root->SetPNValue(0, Cur(1)), EAssertionFailed);
    EXPECT_THROW(p.root->SetPNValue(p.root->GetRange() + 1, Cur(1)), EAssertionFailed);
}

TEST(FactProductItem, TheClassesAreCreatedByName)
{
    FactProducts p;
    for (const char *name : {"TFactProductItem", "TFactGainItem"}) {
        std::unique_ptr<TKvorObject> made(p.v.Family(2)->CreateNewKvorObject(QString::fromLatin1(name)));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->ClassName(), name);
    }
}

TEST(FactProductCosting, ByRevenueAProductCarriesItsPriceShareOfTheIndirectCostsPerUnitSold)
{
    FactProducts p;
    TFactProductItem *other = p.v.Row<TFactProductItem>(2, 1, 302, {efHASNATDATA}, p.root);
    TKvorItem *direct = p.v.Row(1, 2, 0, {efSUBTOTAL});
    TKvorItem *indirect = p.v.Row(1, 4, 0, {efSUBTOTAL});
    // The direct salary and its payroll charges, which products costed per unit need.
    p.v.Row(1, 2, 7, {efSALARY}, direct);
    p.v.Row(1, 2, 27, {}, direct);
    p.v.Link();
    p.v.Project->SetCostSharing(icmGAIN);
    for (auto [row, n, c] : {std::tuple{p.leaf, 2, 30}, std::tuple{other, 4, 10}}) {
        row->SetNValue(1, Cur(n));
        row->SetCValue(1, Cur(c));
        row->SetSValue(1, Cur(n * c));
    }
    indirect->SetSValue(1, Cur(50));
    p.root->Evaluate(1, p.root->GetRange());
    ASSERT_EQ(ItemKind(p.root, 1, 0), Cur(100));

    p.root->CalcCostOneRealize(1, 1.0);
    // Share of the leaf: its price over the total revenue, 30 / 100.
    EXPECT_DOUBLE_EQ(p.leaf->GetRateData(151, 1), 0.3);
    EXPECT_EQ(ItemKind(p.leaf, 1, 159), Cur(15));
    EXPECT_EQ(ItemKind(p.leaf, 1, 158), Cur(0));
    EXPECT_DOUBLE_EQ(p.leaf->GetRSValue(1), 15.0);
    EXPECT_DOUBLE_EQ(other->GetRSValue(1), 5.0);
    // The group's unit cost is its products' cost of sales over its quantity.
    EXPECT_DOUBLE_EQ(p.group->GetRSValue(1), 15.0);

    // Nothing sold, or no cost-to-cost rate: nothing is costed.
    p.leaf->SetNValue(1, Cur(0));
    p.root->CalcCostOneRealize(1, 1.0);
    for (int kind : {154, 158, 159})
        EXPECT_EQ(ItemKind(p.leaf, 1, kind), Cur(0)) << kind;
    EXPECT_DOUBLE_EQ(p.leaf->GetRSValue(1), 0.0);
    EXPECT_DOUBLE_EQ(p.group->GetRSValue(1), 0.0);
    p.root->CalcCostOneRealize(1, 0.00001);
    EXPECT_DOUBLE_EQ(other->GetRSValue(1), 0.0);
}

TEST(FactProductJoin, TheUnionProductGetsTheValuesAndTheSourceOnlyItsIdent)
{
    FactProducts source, target(EcoRecipe(Fact), 305);
    TFactProductItem *product = source.leaf;
    const int range = source.v.Project->GetRange();
    for (int t = 1; t <= range; ++t) {
        product->SetPNValue(t, Cur(t));
        product->SetNValue(t, Cur(2));
        product->SetSValue(t, Cur(20));
    }
    product->SetQValue(0, Cur(7));
    product->SetCharCode(u"П-1"_s);
    product->SetModified(false);

    TDatedJoinStruct join;
    join.Dest = target.leaf;
    for (int t = 1; t <= range; ++t)
        join.Dates.push_back(target.v.Project->GetDate(t));
    product->JoinTo(&join);

    for (int t : {1, 5, range}) {
        EXPECT_EQ(ItemKind(target.leaf, t, 3), Cur(t)) << t;
        EXPECT_EQ(ItemKind(target.leaf, t, 1), Cur(2)) << t;
        EXPECT_EQ(ItemKind(target.leaf, t, 0), Cur(20)) << t;
    }
    EXPECT_EQ(ItemKind(target.leaf, 0, 7), Cur(7));   // the opening stock of the first period
    EXPECT_EQ(target.leaf->GetCharCode(), u"П-1"_s);
    EXPECT_EQ(product->GetImportIdentNo(), 305);
    EXPECT_FALSE(product->GetModified());
    EXPECT_EQ(ItemKind(product, 3, 3), Cur(3));

    TJoinStruct undated;
    undated.Dest = target.leaf;
    EXPECT_THROW(product->JoinTo(&undated), EAssertionFailed);
}

TEST(FactProductJoin, TheRevenueFamilyHandsEveryRowTheDatesOfTheJoin)
{
    FactProducts source, target;
    for (FactProducts *p : {&source, &target})
        dynamic_cast<TestTreeFamily *>(p->v.Family(2))->Joinable = true;
    source.leaf->SetNValue(2, Cur(3));
    source.leaf->SetSValue(2, Cur(12));
    source.root->Evaluate(1, source.v.Project->GetRange());

    TDatedJoinStruct join;
    join.Dest = target.v.Family(2);
    join.Dates = {target.v.Project->GetDate(2)};
    source.v.Family(2)->JoinTo(&join);
    EXPECT_EQ(ItemKind(target.leaf, 2, 1), Cur(3));
    EXPECT_EQ(ItemKind(target.leaf, 2, 0), Cur(12));
    EXPECT_EQ(ItemKind(target.root, 2, 0), Cur(12));
    EXPECT_EQ(source.leaf->GetImportIdentNo(), 301);
    EXPECT_EQ(source.root->GetImportIdentNo(), 0);
    EXPECT_EQ(join.Dest, target.v.Family(2));
}

// Period 1 of a costing family's test: each product sells 4 units at 25, the
// indirect row Overhead is entered at 400 and the income statement's full
// cost is 300; then the costing family runs its pass.
void ReportFirstPeriod(FactCosts &f, TFactExpensesItem *Overhead, std::initializer_list<TFactProductItem *> Products)
{
    for (TFactProductItem *product : Products) {
        product->SetNValue(1, Cur(4));
        product->SetCValue(1, Cur(25));
        product->SetSValue(1, Cur(100));
    }
    f.gain->Evaluate(1, 1);
    Overhead->SetSValue(1, Cur(400));
    f.Income()->SetSValue(1, Cur(300));
    f.family->SetModified(true);
    f.family->Evaluate(1, 1);
}

TEST(FactProductCosting, TheCostingFamilyCostsEachProductSoldWithThePeriodsCostToCostRate)
{
    FactCosts f(etPRODUCTION, Costing);
    auto *product = f.v.Row<TFactProductItem>(eco::kFactGainFamily, 1, 301, {efHASNATDATA}, f.gain);
    auto *overhead = f.Row(4, 300, {}, f.indirect);
    f.v.Project->SetCostSharing(icmGAIN);
    f.v.Link();
    ReportFirstPeriod(f, overhead, {product});
    // The only product carries all of the indirect costs by report, 300, over its 4 units.
    EXPECT_DOUBLE_EQ(product->GetRSValue(1), 75.0);
    EXPECT_EQ(ItemKind(product, 1, 159), Cur(75));
    EXPECT_EQ(ItemKind(product, 1, 15), Cur(300));
}

} // namespace

namespace {

// A reported cost row of the test family 1 answering the kinds it is given.
class KindCostRow : public TestCostRow
{
public:
    using TestCostRow::TestCostRow;
    std::map<int, double> Kinds;    // kind -> value in period 1
    void GetData(Currency &AData, int I, int J) override
    {
        if (auto it = Kinds.find(J); I == 1 && it != Kinds.end()) {
            AData = Cur(it->second);
            return;
        }
        TestCostRow::GetData(AData, I, J);
    }
};

// Products 301 (2 sold at 30, 4 made) and 302 (4 sold at 10, 4 made) under
// the revenue total; the costs: materials (charged 100, entered as a total 40),
// the direct salary 20 with payroll charges 21, and indirect costs 50. Product
// 301 uses 25 of materials and 10 of salary per unit sold.
struct CostedProducts {
    explicit CostedProducts(TIndirectCostsMetod Method, TVarExpenses InTotal) : v(EcoRecipe(Fact))
    {
        root = v.Row<TFactGainItem>(2, 1, 0, {efTOTAL, efHASNATDATA});
        leaf = v.Row<TFactProductItem>(2, 1, 301, {efHASNATDATA}, root);
        other = v.Row<TFactProductItem>(2, 1, 302, {efHASNATDATA}, root);
        auto *price = v.Row<KindCostRow>(1, 6, 0, {efTOTAL});
        auto *direct = v.Row<KindCostRow>(1, 2, 0, {efSUBTOTAL}, price);
        auto *material = v.Row<KindCostRow>(1, 2, 1, {efMATRES}, direct);
        material->Kinds = {{158, 100}, {159, 40}};
        auto *salary = v.Row<KindCostRow>(1, 2, 7, {efSALARY}, direct);
        salary->Kinds = {{100, 20}};
        v.Row<KindCostRow>(1, 2, 27, {}, direct)->Kinds = {{100, 21}};
        v.Row<KindCostRow>(1, 4, 0, {efSUBTOTAL}, price)->Kinds = {{100, 50}};
        for (auto [owner, perUnit] : {std::pair{material, 25.0}, std::pair{salary, 10.0}}) {
            auto *link = new TProductSlaveItem(owner->Links.get());
            link->SetMasterIdent(301);
            links.push_back({link, perUnit});
        }
        v.Link();
        for (auto [link, perUnit] : links)
            link->SetAddData(130, 1, perUnit);
        for (auto [row, n, c] : {std::tuple{leaf, 2, 30}, std::tuple{other, 4, 10}}) {
            row->SetNValue(1, Cur(n));
            row->SetCValue(1, Cur(c));
            row->SetSValue(1, Cur(n * c));
            row->SetPNValue(1, Cur(4));
        }
        root->Evaluate(1, root->GetRange());
        v.Project->SetCostSharing(Method);
        // What the reported costs family hands the variant from the direct salary row.
        v.Project->SetInTotal(InTotal);
    }
    EcoVariant v;
    TFactGainItem *root = nullptr;
    TFactProductItem *leaf = nullptr;
    TFactProductItem *other = nullptr;
    std::vector<std::pair<TProductSlaveItem *, double>> links;
};

TEST(FactProductCosting, EachSharingMethodAllocatesByItsShareAndPayrollChargesFollowTheSalary)
{
    struct Case {
        TIndirectCostsMetod Method;
        TVarExpenses InTotal;
        double Share, Direct, Allocated;
    };
    // Direct cost per unit: 25 + 10, and with payroll per unit 21 x 10 / 20 = 10.5.
    // Allocated: (materials entered as a total 40 + indirect 50) x share.
    for (const Case &c : {
             Case{icmGAIN, meFORUNIT, 0.3, 45.5, 27},          // price 30 of revenue 100
             Case{icmPRICE, meFORUNIT, 0.3, 45.5, 27},
             Case{icmSALARY, meFORUNIT, 0.5, 45.5, 45},        // salary 10 of 20
             Case{icmMATRES, meFOREACH, 0.25, 45.5, 22.5},     // materials 25 of 100 charged
             Case{icmALLDIRECT, meFORUNIT, 35.0 / 120, 45.5, 26.25},   // 35 of 100 + salary 20
             Case{icmCOUNT, meFORUNIT, 0.25, 45.5, 22.5},      // 4 / 2 made per sold of 8 made
             Case{icmGAIN, meINTOTAL, 0.3, 35, 27},            // payroll charges entered as a total
             Case{icmNONE, meFORUNIT, 0, 0, 0},
         }) {
        SCOPED_TRACE(testing::Message() << "method " << int(c.Method) << ", in total " << int(c.InTotal));
        CostedProducts p(c.Method, c.InTotal);
        ASSERT_EQ(ItemKind(p.root, 1, 3), Cur(8));
        p.root->CalcCostOneRealize(1, 1.0);
        EXPECT_NEAR(p.leaf->GetRateData(151, 1), c.Share, 1e-9);
        EXPECT_NEAR(ItemKind(p.leaf, 1, 158).ToDouble(), c.Direct, 1e-4);
        EXPECT_NEAR(ItemKind(p.leaf, 1, 159).ToDouble(), c.Allocated, 1e-4);
        EXPECT_NEAR(p.leaf->GetRSValue(1), c.Direct + c.Allocated, 1e-4);
        // Without materials charged to it, product 302 gets nothing by materials.
        if (c.Method == icmMATRES)
            EXPECT_DOUBLE_EQ(p.other->GetRSValue(1), 0.0);
    }
}

} // namespace

namespace {

// Costs shared over chosen products: the costing family's pass gives a row
// of the indirect costs, entered as a whole, the shares of its products.
TEST(FactProductCosting, AnIndirectRowSharedOverChosenProductsChargesThemAlone)
{
    FactCosts f(etPRODUCTION, Costing);
    auto *bread = f.v.Row<TFactProductItem>(eco::kFactGainFamily, 1, 301, {efHASNATDATA}, f.gain);
    auto *rolls = f.v.Row<TFactProductItem>(eco::kFactGainFamily, 1, 302, {efHASNATDATA}, f.gain);
    auto *rent = f.Row(4, 300, {efSOMEPRODUCTS}, f.indirect);
    f.v.Project->SetCostSharing(icmGAIN);
    f.v.Link();
    f.v.Project->SetIndirectCostByProduct(icpSomeProducts);
    rent->AddProductLinkObject(bread);
    ReportFirstPeriod(f, rent, {bread, rolls});
    const Currency base = ItemKind(rent, 1, 33);
    ASSERT_FALSE(base.IsZero());
    EXPECT_EQ(rent->GetIndirectCostForProduct(1, bread), base);
    EXPECT_EQ(rent->GetIndirectCostForProduct(1, rolls), Currency());
}

} // namespace
