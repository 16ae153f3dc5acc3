// Products of a plan: evaluation from customers, stock valuation and cost of
// sales, direct and full cost with insurance, the mineral tax and consumed
// semi-finished products, work in progress, the costing order of the total
// row, the options that make rows elsewhere, the stream heads by version and
// the product section's checks against the initial balance.

#include "assets/AssetsClasses.h"
#include "assets/OilTaxItems.h"
#include "assets/OwnMaterialItems.h"
#include "assets/TaxItems.h"
#include "common/EcoFixtures.h"
#include "common/ItemFixtures.h"
#include "core/Exceptions.h"
#include "core/PrivateMessages.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/CostItems.h"
#include "economics/CustomerItems.h"
#include "economics/EcoConsts.h"
#include "economics/EcoFamilies.h"
#include "economics/MatResourceItems.h"
#include "economics/MaterialExpenseItems.h"
#include "economics/NormLinkIndexes.h"
#include "economics/PlanProductItems.h"
#include "economics/ProductFamily.h"
#include "economics/ProductSlaveItems.h"
#include "economics/VarExpenses.h"
#include "shell/ProjectOptions.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The link by which Consumer takes the semi-finished product Semi.
TDependentItem *ConsumerLink(TPlanProductItem *Semi, qint16 Consumer)
{
    return dynamic_cast<TDependentItem *>(Semi->GetMasterItems(Consumer));
}

// The customer row of a plan product: S, N, C in its matrix, VAT, kind 13
// and excise beside them; price and sum also as kinds 12 and 10.
class TestProductCustomer : public TCustomerItem
{
public:
    explicit TestProductCustomer(TKvorHostObject *AOwner) : TCustomerItem(AOwner) {}
    const char *ClassName() const override { return "TProductCustomerItem"; }
    std::map<std::pair<int, int>, Currency> Extra;
    qint16 GetPartnerGroupNo() override { return GetGroupNo() >= 12000 ? qint16(12000) : GetGroupNo(); }
    void Init(void *) override {}
    void GetData(Currency &AData, int I, int J) override
    {
        switch (J) {
        case 9: case 13: case 18: AData = Extra[{I, J}]; return;
        case 12: AData = GetCValue(I); return;
        case 10: AData = GetSValue(I); return;
        default: TCustomerItem::GetData(AData, I, J); return;
        }
    }
    void SetData(Currency AData, int I, int J) override
    {
        switch (J) {
        case 9: case 13: case 18: Extra[{I, J}] = AData; return;
        case 12: StoreMatrixValue(I, 2, AData); return;
        case 10: StoreMatrixValue(I, 0, AData); return;
        case 0: case 1: case 2: StoreMatrixValue(I, J, AData); return;
        default: TCustomerItem::SetData(AData, I, J); return;
        }
    }
};


// A wage row with its base (kind 33) and insurance (kind 56) of a period.
class TestWageRow : public TestCostRow
{
public:
    using TestCostRow::TestCostRow;
    std::map<int, Currency> Kinds;
    void GetData(Currency &AData, int I, int J) override
    {
        if (auto it = Kinds.find(J); it != Kinds.end()) {
            AData = it->second;
            return;
        }
        TestCostRow::GetData(AData, I, J);
    }
};

// A row whose kinds a test sets directly (period 0 included).
template <class Base>
class TestKindRow : public Base
{
public:
    explicit TestKindRow(TKvorHostObject *AOwner) : Base(AOwner) {}
    std::map<int, Currency> Kinds;
    void GetData(Currency &AData, int I, int J) override
    {
        if (auto it = Kinds.find(J); it != Kinds.end()) {
            AData = it->second;
            return;
        }
        Base::GetData(AData, I, J);
    }
};

struct Registered {
    Registered()
    {
        RegisterEcoFixtureClasses();
        if (!FindKvorClass(u"TOilTaxItem"_s))
            RegisterAssetsClasses();
        RegisterAssetsClasses();
        // Stand-ins for the partner and tax sections' row classes, made by name.
        if (!FindKvorClass(u"TProductCustomerItem"_s))
            RegisterKvorClass(u"TProductCustomerItem"_s,
                              [](TKvorHostObject *O) -> TKvorObject * { return new TestProductCustomer(O); });
        if (!FindKvorClass(u"TCommercialItem"_s))
            RegisterKvorClass(u"TCommercialItem"_s, [](TKvorHostObject *O) -> TKvorObject * { return new TExpensesItem(O); });
    }
};

// A plan of production with the product section's total row and products
// made under it; the expense section (family 21) is a test family with the
// rows the costing reads.
struct PlanVariant {
    // RealExpenses: the expense section is a plain economic family, as a
    // file any reader opens holds it.
    explicit PlanVariant(TVariantRecipe Recipe = EcoRecipe(Plan), bool RealExpenses = false)
        : v((Registered(), Recipe))
    {
        v.Project->SetLookUpScaleValue(1.0);
        if (RealExpenses && !v.Project->GetFamilies(21))
            (new TEcoFamily(v.Project))->SetIdentNo(21);
        family = dynamic_cast<TProductFamily *>(v.Family(20));
        root = v.Row<TTotalGainItem>(20, 1, 0, {efTOTAL});
        direct = v.Row<TExpensesItem>(21, 2, 0, {efSUBTOTAL});
        rest = v.Row<TestKindRow<TExpensesItem>>(21, 4, 0, {efSUBTOTAL});
        v.Link();
    }
    TPlanProductItem *Product(qint16 Ident, TKvorItem *Parent = nullptr, const QString &Name = {})
    {
        auto *row = new TPlanProductItem(family);
        TProductItemCreateStruct record;
        KvorInitProductItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = Name.isEmpty() ? u"Продукт %1"_s.arg(Ident) : Name;
        record.ItemFlags = TEcoFlags{efHASNATDATA};
        TKvorItem *parent = Parent ? Parent : root;
        record.ItemParentGroupNo = parent->GetGroupNo();
        record.ItemParentIdentNo = parent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(parent);
        row->Init(nullptr);
        return row;
    }
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(family->ErrorList(), Code); }
    std::vector<EcoProblem> Warnings(int Code) { return EcoProblems(family->WarningList(), Code); }
    // The section's own problems (keyed to no row) whose text holds Fragment.
    int FamilyErrors(const QString &Fragment)
    {
        int n = 0;
        for (int k = 0; family->ErrorList() && k < family->ErrorList()->Count(); ++k)
            n += family->ErrorList()->GetStrings(k).contains(Fragment) ? 1 : 0;
        return n;
    }

    EcoVariant v;
    TProductFamily *family = nullptr;
    TTotalGainItem *root = nullptr;
    TExpensesItem *direct = nullptr;
    TestKindRow<TExpensesItem> *rest = nullptr;
};

// ---- evaluation and stock --------------------------------------------------------------------------

TEST(PlanProducts, ANewProductSellsToOtherCustomersAndSumsItsCustomers)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    ASSERT_EQ(product->Customers()->GetCount(), 1);
    auto *others = dynamic_cast<TKvorItem *>(product->Customers()->GetItems(0));
    EXPECT_EQ(others->GetGroupNo(), 301 + 12000);
    EXPECT_EQ(others->GetIdentNo(), 11);
    EXPECT_EQ(others->GetParent(), product);

    // A second customer: 10 units for 1000.00 and 30 units for 2400.00.
    auto *second = new TestProductCustomer(p.family);
    TCustomerCreateStruct record;
    KvorInitCustomerCreateStruct(&record);
    record.ItemGroupNo = 301 + 12000;
    record.ItemIdentNo = 12;
    record.ItemFlags = TEcoFlags{efHASNATDATA};
    second->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    second->SetParent(product);
    // Stored as given: an edit from outside would derive one value from the other two.
    for (auto [row, n, s] : {std::tuple<TKvorItem *, double, double>{others, 10, 1000}, {second, 30, 2400}})
        row->RunInUpdate([&, row = row, n = n, s = s] {
            row->SetData(Cur(n), 1, 1);
            row->SetData(Cur(s), 1, 0);
            row->SetData(Cur(s / n), 1, 2);
        });
    product->SetModified(true);
    product->Evaluate(1, 1);
    EXPECT_EQ(product->GetNValue(1), Cur(40));
    EXPECT_EQ(product->GetSValue(1), Cur(3400));
    EXPECT_EQ(product->GetCValue(1), Cur(85));
    // With one customer the product takes its price as it is.
    delete second;
    others->SetData(Cur(99), 1, 2);
    product->SetModified(true);
    product->Evaluate(1, 1);
    EXPECT_EQ(product->GetCValue(1), Cur(99));
}

TEST(PlanProducts, TheStockPoolValuesSalesAndClosingStockAtItsAverage)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    product->RunInUpdate([&] {
        product->SetQValue(0, Cur(10));
        product->SetQSValue(0, Cur(1000));
        product->SetPNValue(1, Cur(30));
        product->SetNValue(1, Cur(20));
    });
    product->SetPSValue(1, Cur(5000));
    EXPECT_EQ(product->CalcSumCostRealize(1), Cur(3000));
    EXPECT_DOUBLE_EQ(product->GetRSValue(1), 150.0);
    EXPECT_EQ(product->GetQSValue(1), Cur(3000));
    // Sales without quantity charge the whole production cost.
    product->RunInUpdate([&] {
        product->SetNValue(1, Currency());
        product->SetSValue(1, Cur(700));
    });
    product->SetQValue(0, Cur(-5));              // and a negative stock holds nothing
    EXPECT_EQ(product->CalcSumCostRealize(1), Cur(5000));
    EXPECT_EQ(product->GetRSValue(1), 0.0);
}

TEST(PlanProducts, OpeningStockChecksAndWorkInProgressPercent)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301, nullptr, u"Кирпич"_s);
    product->SetQValue(0, Cur(5));
    EXPECT_EQ(p.Warnings(11535).size(), 1u);
    product->SetQSValue(0, Cur(50));
    EXPECT_TRUE(p.Warnings(11535).empty());
    product->SetQValue(0, Currency());
    EXPECT_EQ(p.Warnings(11531).size(), 1u);
    EXPECT_NE(p.Warnings(11531)[0].Text.indexOf(u"Кирпич"_s), -1);

    product->SetEcoFlags(TEcoFlags{efNZP, efNZPBYPERCENT}, true);
    struct Case {
        double Produced, Percent;
        bool Reported;
    } cases[] = {{10, 100, true}, {0, 100, false}, {0, 40, true}, {10, 40, false}, {0, 0, false}};
    for (const Case &c : cases) {
        product->RunInUpdate([&] { product->SetPNValue(1, Cur(c.Produced)); });
        product->RunInUpdate([&] { product->SetData(Cur(c.Percent), 1, 23); });
        product->CheckProductRest(1);
        EXPECT_EQ(p.Errors(11585).size(), c.Reported ? 1u : 0u) << c.Produced << " " << c.Percent;
    }
}

// ---- direct and full cost ----------------------------------------------------------------------------

TEST(PlanProductCosting, InsuranceFollowsTheWageRowsShareAndAZeroBaseChargesNone)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    auto *wages = p.v.Row<TestWageRow>(21, 2, 310, {}, p.direct);
    wages->SetFlags(0x2000, true);
    wages->InTotal = meINTOTAL;
    TDependentItem *part = wages->Depend(301);
    p.v.Link();
    part->SetValue(50000.0, 1, 0);
    struct Case {
        double Base, Insurance;
    } cases[] = {{200000, 15000}, {0, 0}};
    for (const Case &c : cases) {
        wages->Kinds = {{33, Cur(c.Base)}, {56, Cur(60000)}};
        product->CalcDirectCostProduct(1);
        EXPECT_EQ(product->GetCostData(155, 1), Cur(c.Insurance)) << c.Base;
        EXPECT_EQ(product->GetCostData(156, 1), Cur(50000 + c.Insurance)) << c.Base;
        EXPECT_EQ(product->GetCostData(169, 1), Cur(50000)) << c.Base;
        EXPECT_EQ(product->GetCostData(163, 1), Cur(50000)) << c.Base;
        EXPECT_EQ(product->GetCostData(184, 1), Cur(c.Insurance)) << c.Base;
    }
    // Without work in progress the full cost is the direct cost and a share of the rest.
    p.v.Project->SetIndirectCostByProduct(icpAllProducts);
    p.rest->Kinds[33] = Cur(1000);
    product->SetRateData(152, 1, 0.25);
    product->CalcCostProduct(1);
    EXPECT_EQ(product->GetCostData(157, 1), Cur(250));
    EXPECT_EQ(product->GetPSValue(1), Cur(50250));
    EXPECT_DOUBLE_EQ(product->GetRateData(164, 1), 1.0);
}

TEST(PlanProductCosting, TheMineralTaxIsTakenAsEnteredWithSalesAndGrossedUpWithout)
{
    PlanVariant p;
    p.v.Row<TExpensesItem>(21, 4, 41, {}, p.rest);
    auto *deliveries = p.v.Row<TExpensesItem>(21, 4, 44, {}, p.rest);
    deliveries->SetFlags(0x80, true);
    p.v.Link();
    TPlanProductItem *product = p.Product(301, nullptr, u"Песок"_s);
    product->SetOptions(TItemOptions{pioMineral});
    auto *tax = dynamic_cast<TMineralTaxItem *>(product->TaxItem());
    ASSERT_NE(tax, nullptr);
    EXPECT_EQ(tax->GetName(), u"Песок"_s);
    auto *delivery = p.v.Find(21, 6, 301);
    ASSERT_NE(delivery, nullptr);
    EXPECT_EQ(delivery->GetName(), u"Расходы по доставке полезного ископаемого \"Песок\""_s);
    EXPECT_FALSE(deliveries->GetDeleted());     // the delivery parent is in use again
    tax->RunInUpdate([&] { tax->SetCValue(1, Cur(20000)); });   // 20 %
    p.v.Project->SetIndirectCostByProduct(icpAllProducts);
    p.rest->Kinds[33] = Cur(800);               // the rest of the indirect costs
    tax->RunInUpdate([&] { tax->SetSValue(1, Cur(123)); });
    struct Case {
        double Sales, Tax;
    } cases[] = {{500, 123}, {0, 200}};          // 800 grossed up by 20 %: base 1000, tax 200
    for (const Case &c : cases) {
        product->RunInUpdate([&] { product->SetSValue(1, Cur(c.Sales)); });
        product->CalcDirectCostProduct(1);
        product->SetRateData(152, 1, 1.0);
        product->CalcCostProduct(1);
        EXPECT_EQ(product->GetCostData(157, 1), Cur(800 + c.Tax)) << c.Sales;
        if (c.Sales == 0) {
            EXPECT_EQ(tax->GetNValue(1), Cur(1000));
            EXPECT_EQ(tax->GetSValue(1), Cur(200));
        }
    }
    // Renaming the product renames its rows.
    product->SetName(u"Гравий"_s);
    EXPECT_EQ(tax->GetName(), u"Гравий"_s);
    EXPECT_EQ(delivery->GetName(), u"Расходы по доставке полезного ископаемого \"Гравий\""_s);

    // Without the section's (4, 44) row the option is refused before anything changes.
    PlanVariant q;
    TPlanProductItem *other = q.Product(302);
    EXPECT_THROW(other->SetOptions(TItemOptions{pioMineral, pioExcised}), EAssertionFailed);
    EXPECT_EQ(other->GetOptions(), TItemOptions());
    EXPECT_FALSE(other->GetHasExcise());
    EXPECT_EQ(q.v.Find(21, 1, 302), nullptr);
}

TEST(PlanProductCosting, CostOfSalesByExpenseRowFollowsTheUnitCostOfTheStock)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    auto *row = p.v.Row<TestCostRow>(21, 2, 310, {}, p.direct);
    row->InTotal = meFOREACH;
    TDependentItem *part = row->Depend(301);
    p.v.Link();
    product->RunInUpdate([&] {
        product->SetPNValue(1, Cur(10));
        product->SetNValue(1, Cur(5));
        product->SetNValue(2, Cur(2));        // sold from stock, nothing made
        product->SetSValue(3, Cur(90));       // revenue without quantities
    });
    part->SetValue(100.0, 1, 0);
    part->SetValue(30.0, 3, 0);
    // What the period's production took from the row, by code.
    for (quint16 code : {260, 272, 273, 274})
        EXPECT_EQ(AskRowInfo(product, code, row, 1), Cur(100)) << code;
    const auto costOfSales = [&](int T) {
        Currency value;
        product->CalcRealizeCost(row, T, value);
        return value;
    };
    for (int t = 1; t <= 3; ++t)
        product->CalcDirectCostProduct(t);
    EXPECT_EQ(costOfSales(1), Cur(50));       // 5 of 10 units costing 100
    EXPECT_EQ(costOfSales(2), Cur(20));       // at the unit cost of the stock
    EXPECT_EQ(costOfSales(3), Cur(30));       // the period's own cost from the row
    Currency none;
    EXPECT_THROW(product->CalcRealizeCost(nullptr, 1, none), EAssertionFailed);

    // The opening stock is valued from the first period's costs: a new
    // costing of period 1 values it again.
    product->SetQValue(0, Cur(10));
    product->SetRSValue(0, 7.0);
    product->SetRateData(152, 0, 0.5);
    product->CalcDirectCostProduct(1);
    EXPECT_DOUBLE_EQ(product->GetProductCostOne(row, 0), 50.0);
    part->SetValue(300.0, 1, 0);
    product->CalcDirectCostProduct(1);
    EXPECT_DOUBLE_EQ(product->GetProductCostOne(row, 0), 150.0);
}

// Two rows' cost of sales worked out in one costing pass, as the costing
// of a period asks for it row after row: a product that sold units adds its
// average cost times the units, one with revenue but no units its norm's
// cost of the period, one without either nothing. A quantity changed
// between the two rows is read as it stands, and an average cost that is
// no number leaves its period as it was.
TEST(PlanProductCosting, RowsCostOfSalesInOnePassReadsEachProductAsItStands)
{
    PlanVariant p;
    TPlanProductItem *sold = p.Product(301), *revenueOnly = p.Product(302);
    p.Product(303); // sells nothing
    const auto varRow = [&](qint16 Ident) {
        auto *row = p.v.Row<TVarExpenseItem>(21, 2, Ident, {efLOCALTUNING}, p.direct);
        row->SetInTotal(meINTOTAL);
        row->Init(nullptr);
        row->SetInTotal(meFORUNIT);
        return row;
    };
    TVarExpenseItem *first = varRow(310), *second = varRow(311);
    p.v.Link();
    const auto norm = [](TVarExpenseItem *Row, qint16 Product) {
        return dynamic_cast<TProductSlaveItem *>(Row->GetMasterItems(Product));
    };
    for (TVarExpenseItem *row : {first, second})
        for (qint16 product : {301, 302, 303})
            ASSERT_NE(norm(row, product), nullptr) << row->GetIdentNo() << " " << product;
    sold->RunInUpdate([&] {
        sold->SetNValue(1, Cur(4));
        sold->SetSValue(1, Cur(100));
        sold->SetNValue(2, Cur(1));
    });
    revenueOnly->RunInUpdate([&] {
        revenueOnly->SetSValue(1, Cur(50));
        revenueOnly->SetPNValue(1, Cur(10));
    });
    // Average costs (kind 130) of the products sold and norms per unit.
    norm(first, 301)->SetValue(2.5, 1, 130);
    norm(first, 301)->SetValue(std::numeric_limits<double>::infinity(), 2, 130);
    norm(first, 302)->SetValue(4.0, 1, 0);
    norm(first, 303)->SetValue(7.0, 1, 130);
    norm(second, 301)->SetValue(1.5, 1, 130);
    norm(second, 302)->SetValue(3.0, 1, 0);
    norm(second, 303)->SetValue(9.0, 1, 130);
    first->SetCostData(TExpensesItem::crCostPrice, 2, Cur(77));
    {
        const TNormLinkIndexScope pass;
        // The rows' norms are read the way a costing pass reads plain norms.
        ASSERT_TRUE(CopiedLinksOf(first->GetMasterList())->Plain);
        first->CalcCostPrice(2, 2);
        first->CalcCostPrice(1, 1);
        sold->RunInUpdate([&] { sold->SetNValue(1, Cur(6)); });
        second->CalcCostPrice(1, 1);
    }
    EXPECT_EQ(first->GetCostData(TExpensesItem::crCostPrice, 1), Cur(2.5 * 4 + 4 * 10));
    EXPECT_EQ(first->GetCostData(TExpensesItem::crCostPrice, 2), Cur(77));
    EXPECT_EQ(second->GetCostData(TExpensesItem::crCostPrice, 1), Cur(1.5 * 6 + 3 * 10));
}

// A material held in units charges a product its norm times the units made
// at the material's price of the period. A price changed while a costing
// pass runs is the price the product's next costing reads.
TEST(PlanProductCosting, AMaterialsPriceChangedDuringAPassIsReadAsItStands)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    auto *steel = new TMatResourcesItem(p.v.Family(21));
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    record.ItemGroupNo = 2;
    record.ItemIdentNo = 320;
    record.ItemName = u"Сталь"_s;
    record.ItemFlags = TEcoFlags{efHASNATDATA, efLOCALTUNING};
    record.ItemInTotal = meINTOTAL;
    record.ItemParentGroupNo = 2;
    record.ItemParentIdentNo = 0;
    steel->CreateParam(static_cast<TKvorCreateStruct *>(&record));
    steel->SetParent(p.direct);
    steel->Init(nullptr);
    steel->SetInTotal(meFORUNIT);
    p.v.Link();
    auto *norm = dynamic_cast<TProductSlaveItem *>(steel->GetMasterItems(301));
    ASSERT_NE(norm, nullptr);
    norm->SetValue(2.0, 1, 0);
    product->RunInUpdate([&] { product->SetPNValue(1, Cur(10)); });
    const auto price = [&](double C) {
        steel->RunInUpdate([&] { steel->SetCValue(1, Cur(C)); });
        ASSERT_EQ(steel->GetCValue(1), Cur(C));
    };
    price(3);
    {
        const TNormLinkIndexScope pass;
        product->CalcDirectCostProduct(1);
        EXPECT_EQ(product->GetCostData(156, 1), Cur(2 * 10 * 3));
        price(5);
        product->CalcDirectCostProduct(1);
        EXPECT_EQ(product->GetCostData(156, 1), Cur(2 * 10 * 5));
    }
}

// Semi-finished products consumed one unit per unit: each costs 10 of
// direct materials a unit; a chain A -> B -> C -> D in reversed tree order.
struct ChainVariant {
    ChainVariant()
    {
        v.v.Project->SetIndirectCostByProduct(icpAllProducts);
        auto *materials = v.v.Row<TestCostRow>(21, 2, 310, {}, v.direct);
        materials->SetFlags(0x1000, true);
        materials->InTotal = meINTOTAL;
        d = v.Product(304, nullptr, u"D"_s);
        c = v.Product(303, nullptr, u"C"_s);
        b = v.Product(302, nullptr, u"B"_s);
        a = v.Product(301, nullptr, u"A"_s);
        for (TPlanProductItem *semi : {a, b, c})
            semi->SetOwnProductMode(opmSEMIPRODUCT);
        for (TPlanProductItem *product : {a, b, c, d}) {
            TDependentItem *part = materials->Depend(product->GetIdentNo());
            parts.push_back(part);
        }
        v.v.Link();
        for (TDependentItem *part : parts)
            part->SetValue(100.0, 1, 0);
        Consume(a, b);
        Consume(b, c);
        Consume(c, d);
        for (TPlanProductItem *product : {a, b, c, d})
            product->RunInUpdate([&] { product->SetPNValue(1, Cur(10)); });
        for (TPlanProductItem *semi : {a, b, c})
            semi->RunInUpdate([&] { semi->SetData(Cur(10), 1, 5); });
    }
    // Consumer takes one unit of Semi for each unit it makes.
    void Consume(TPlanProductItem *Semi, TPlanProductItem *Consumer)
    {
        auto *entries = new std::vector<TItemsListEntry>{{Consumer, true}};
        Semi->UpdateMasterProductList(entries);
        auto *link = dynamic_cast<TSemiProductLinkItem *>(Semi->GetMasterItems(Consumer->GetIdentNo()));
        ASSERT_NE(link, nullptr);
        link->SetValue(1.0, 1, 0);              // one unit a unit
    }
    PlanVariant v;
    TPlanProductItem *a, *b, *c, *d;
    std::vector<TDependentItem *> parts;
};

TEST(PlanProductCosting, EachSemiFinishedProductIsCostedAfterItsSupplier)
{
    ChainVariant chain;
    const auto order = chain.v.root->CostingOrder();
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], chain.a);
    EXPECT_EQ(order[1], chain.b);
    EXPECT_EQ(order[2], chain.c);
    chain.v.root->CalcCostProduct(1);
    // Each carries its supplier's cost: 100, 100 + 100, 200 + 100, and D 300 + 100;
    // costed in tree order, C would find no cost of B yet.
    EXPECT_EQ(chain.a->GetPSValue(1), Cur(100));
    EXPECT_EQ(chain.b->GetPSValue(1), Cur(200));
    EXPECT_EQ(chain.c->GetPSValue(1), Cur(300));
    EXPECT_EQ(chain.d->GetPSValue(1), Cur(400));
    EXPECT_TRUE(chain.v.root->GetHasSemiFinishedProduct());
}

TEST(PlanProductCosting, AGroupOfProductsSupplyingEachOtherKeepsItsCost)
{
    PlanVariant p;
    auto *group = p.Product(300);
    TPlanProductItem *a = p.Product(301, group);
    TPlanProductItem *b = p.Product(302, group);
    p.v.Link();
    for (TPlanProductItem *semi : {a, b})
        semi->SetOwnProductMode(opmSEMIPRODUCT);
    a->UpdateMasterProductList(new std::vector<TItemsListEntry>{{b, true}});
    b->UpdateMasterProductList(new std::vector<TItemsListEntry>{{a, true}});
    EXPECT_FALSE(group->CanCalcTotalCost());
    EXPECT_TRUE(a->CanCalcTotalCost());          // a leaf alone has nothing to compare
    group->SetPSValue(1, Cur(77));
    group->CalcCostProduct(1);
    EXPECT_EQ(group->GetPSValue(1), Cur(77));
    // Undone, the group takes its products' cost again.
    b->UpdateMasterProductList(new std::vector<TItemsListEntry>{{a, false}});
    EXPECT_TRUE(group->CanCalcTotalCost());
}

// ---- work in progress ----------------------------------------------------------------------------------

TEST(PlanProductWip, AnOpeningOffByMoreThanOneUnitOfMoneyIsReported)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301, nullptr, u"Кирпич"_s);
    auto *other = p.v.Row<TestCostRow>(21, 2, 310, {}, p.direct);
    other->InTotal = meINTOTAL;
    auto *part = new TProductSlaveItem(other->Links.get());
    part->SetMasterIdent(301);
    p.v.Link();
    product->SetNZPCalculation(true);
    product->SetNZPMethod(nzpDIRECT);
    part->SetValue(100.0, 0, 6);                 // the article's opening work in progress
    part->SetValue(40.0, 1, 0);
    struct Case {
        double Opening;
        bool Reported;
    } cases[] = {{100, false}, {99.5, false}, {98.5, true}};
    for (const Case &c : cases) {
        product->SetNZPValue(0, Cur(c.Opening));
        product->CalcDirectCostProduct(1);
        product->CalcFirstNZP();
        EXPECT_EQ(p.Errors(11565).size(), c.Reported ? 1u : 0u) << c.Opening;
        EXPECT_EQ(product->GetCostData(181, 0), Currency()) << c.Opening;
    }
}

TEST(PlanProductWip, FullCostReleasesTheShareNotHeldAndAPeriodWithoutOutputKeepsItsOwn)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    p.v.Link();
    product->SetNZPCalculation(true);
    product->SetNZPMethod(nzpFULLCOST);
    product->SetEcoFlags(TEcoFlags{efNZPBYPERCENT}, true);
    p.v.Project->SetIndirectCostByProduct(icpAllProducts);
    p.rest->Kinds[33] = Cur(400);               // in each period
    product->RunInUpdate([&] {
        product->SetPNValue(1, Cur(10));
        product->SetData(Cur(25), 1, 23);        // 25 % stays in progress
    });
    for (int t = 1; t <= 2; ++t) {
        product->CalcDirectCostProduct(t);
        product->SetRateData(152, t, 1.0);
        product->CalcCostProduct(t);
    }
    EXPECT_EQ(product->GetPSValue(1), Cur(300));            // 75 % of 400 released
    EXPECT_EQ(product->GetCostData(181, 1), Cur(100));
    EXPECT_DOUBLE_EQ(product->GetRateData(164, 1), 0.75);
    // Period 2 makes nothing: its own indirect costs still reach its cost of
    // production and the part held stays as it was.
    EXPECT_EQ(product->GetPSValue(2), Cur(400));
    EXPECT_EQ(product->GetCostData(181, 2), Cur(100));
    EXPECT_EQ(product->GetRateData(164, 2), 0.0);
}

// ---- options, own use and deletion ---------------------------------------------------------------------

TEST(PlanProductOptions, OwnUseStaysOnWhileAProductUsesIt)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    product->SetOwnProductMode(opmSEMIPRODUCT);
    EXPECT_TRUE(p.v.Project->GetProductForOwnUse());
    EXPECT_TRUE(p.v.Project->GetHasSemiFinishedProduct());
    p.v.Project->SetProductForOwnUse(false);
    EXPECT_TRUE(p.v.Project->GetProductForOwnUse());
    product->SetOwnProductMode(opmNONE);
    EXPECT_FALSE(product->GetIsSemiFinishedProduct());
    p.v.Project->SetProductForOwnUse(false);
    EXPECT_FALSE(p.v.Project->GetProductForOwnUse());
}

TEST(PlanProductOptions, DeletingOneProductKeepsTheVariantsWorkInProgressForTheOthers)
{
    PlanVariant p;
    TPlanProductItem *a = p.Product(301);
    TPlanProductItem *b = p.Product(302);
    a->SetNZPCalculation(true);
    b->SetNZPCalculation(true);
    ASSERT_TRUE(p.v.Project->GetNZPCalculation());
    a->SetDeleted(true);
    EXPECT_FALSE(a->GetNZPCalculation());
    EXPECT_TRUE(p.v.Project->GetNZPCalculation());
    b->SetDeleted(true);
    EXPECT_FALSE(p.v.Project->GetNZPCalculation());
}

TEST(PlanProductOptions, OilProductionMakesItsTaxRowWithOneSectionAndTakesThemAway)
{
    const auto oilRows = [](TFamily *Family) {
        int n = 0;
        for (int i = 0; i < Family->GetCount(); ++i)
            n += dynamic_cast<TOilTaxItem *>(Family->GetItems(i)) || dynamic_cast<TOilSectionItem *>(Family->GetItems(i));
        return n;
    };
    for (bool withServiceLine : {true, false}) {
        PlanVariant p;
        auto *taxes = p.v.Row<TExpensesItem>(21, 4, 41, {}, p.rest);
        p.v.Link();
        // The service section's line of the oil tax, hidden until a product pays the tax.
        auto *line = p.v.Find<TKvorItem>(99, 16384, 21);
        if (!line)
            line = p.v.Row<TPlanEcoItem>(99, 16384, 21);
        line->SetFlags(0x80, true);
        if (!withServiceLine)
            delete line;
        TPlanProductItem *oil = p.Product(301, nullptr, u"Нефть"_s);
        TPlanProductItem *other = p.Product(302);
        oil->RunInUpdate([&] { oil->SetPNValue(1, Cur(40)); });
        if (!withServiceLine) {
            // The tax needs its line in the service section: the option is refused whole.
            EXPECT_THROW(oil->SetOptions(TItemOptions{pioOil}), EDataObjError);
            EXPECT_EQ(oil->GetOptions(), TItemOptions());
            EXPECT_EQ(oil->TaxItem(), nullptr);
            EXPECT_EQ(oilRows(p.v.Family(21)), 0);
            continue;
        }
        oil->SetOptions(TItemOptions{pioOil});
        auto *tax = dynamic_cast<TOilTaxItem *>(oil->TaxItem());
        ASSERT_NE(tax, nullptr);
        EXPECT_EQ(tax, p.v.Find(21, 1, 301));
        EXPECT_EQ(tax->GetParent(), taxes);
        EXPECT_EQ(tax->GetName(), u"Нефть"_s);
        EXPECT_TRUE(tax->EcoFlagsSet(TEcoFlags{efNOEDIT, efTAX, efMINERAL, efHASNATDATA}));
        EXPECT_EQ(tax->GetImportIdentNo(), 301);
        EXPECT_FALSE(line->FlagSet(0x80));      // the service section shows the oil tax now
        ASSERT_EQ(tax->GetCount(), 1);
        auto *section = dynamic_cast<TOilSectionItem *>(tax->GetItems(0));
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->GetName(), u"Участок 1"_s);
        EXPECT_EQ(KindOf(section, 1, 1), Cur(40));
        EXPECT_EQ(KindOf(section, 1, 0), Cur(1));
        EXPECT_FALSE(section->GetCanEdit(1, 1));   // a lone section yields the whole output
        EXPECT_EQ(section->GetSValue(1), Currency());
        // Production goes on into the lone section.
        oil->SetPNValue(2, Cur(15));
        EXPECT_EQ(KindOf(section, 2, 1), Cur(15));
        // The tax of a period is charged to its own product only.
        tax->RunInUpdate([&] { tax->SetSValue(1, Cur(70)); });
        EXPECT_EQ(tax->GetIndirectCostForProduct(1, oil), Cur(70));
        EXPECT_EQ(tax->GetIndirectCostForProduct(1, other), Currency());
        // Without the option neither the tax row nor its section remains.
        oil->SetOptions(TItemOptions());
        EXPECT_EQ(oil->TaxItem(), nullptr);
        EXPECT_EQ(p.v.Find(21, 1, 301), nullptr);
        EXPECT_EQ(oilRows(p.v.Family(21)), 0);
    }
}

TEST(PlanProductOptions, ASemiFinishedProductTurnedIntoAMaterialKeepsItsConsumersAsNorms)
{
    PlanVariant p;
    auto *materials = p.v.Row<TExpensesItem>(21, 6, 6, {efINVISIBLE});
    materials->SetFlags(0x80, true);
    p.v.Link();
    TPlanProductItem *semi = p.Product(301);
    TPlanProductItem *consumer = p.Product(302);
    semi->SetOwnProductMode(opmSEMIPRODUCT);
    semi->UpdateMasterProductList(new std::vector<TItemsListEntry>{{consumer, true}});
    ASSERT_NE(semi->GetMasterItems(302), nullptr);
    ConsumerLink(semi, 302)->SetValue(2.0, 1, 0);      // two units a unit
    semi->SetData(Cur(20), 1, 5);                         // consumed as a semi-finished product

    semi->SetOwnProductMode(opmASMATERIAL);
    auto *material = dynamic_cast<TOwnMaterialItem *>(semi->OwnMaterialItem());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetParent(), materials);
    EXPECT_FALSE(materials->FlagSet(0x80));
    EXPECT_FALSE(materials->EcoFlagSet(efINVISIBLE));
    EXPECT_FALSE(semi->GetIsSemiFinishedProduct());
    EXPECT_EQ(semi->ProductMasterList(), nullptr);
    TMasterObject *norms = material->GetMasterList();
    ASSERT_NE(norms, nullptr);
    ASSERT_EQ(norms->GetCount(), 1);
    auto *norm = dynamic_cast<TProductSlaveItem *>(norms->GetItems(0));
    ASSERT_NE(norm, nullptr);
    EXPECT_EQ(norm->GetMasterIdent(), 302);
    EXPECT_DOUBLE_EQ(norm->GetValue(1, 0), 2.0);
    EXPECT_EQ(KindOf(material, 1, 41), Cur(20));
    EXPECT_EQ(KindOf(semi, 1, 5), Currency());

    // And back: the material's norms are the consumers again and the row goes.
    semi->SetOwnProductMode(opmSEMIPRODUCT);
    EXPECT_EQ(semi->OwnMaterialItem(), nullptr);
    ASSERT_NE(semi->GetMasterItems(302), nullptr);
    EXPECT_DOUBLE_EQ(ConsumerLink(semi, 302)->GetValue(1, 0), 2.0);
}

TEST(PlanProductOptions, AReadProductSharesItsExciseAmongItsCustomers)
{
    struct Case {
        double N1, S1, N2, S2, Given;       // the customers' sales and an excise they already hold
        double Excise1, Excise2;
    } cases[] = {
        {10, 500, 30, 1500, 0, 25, 75},     // by quantity
        {0, 100, 0, 300, 0, 25, 75},        // without quantities by revenue
        {10, 500, 30, 1500, 5, 5, 0},       // customers with excise keep theirs
    };
    for (const Case &c : cases) {
        PlanVariant p;
        TPlanProductItem *product = p.Product(301);
        auto *first = dynamic_cast<TKvorItem *>(product->Customers()->GetItems(0));
        ASSERT_NE(first, nullptr);
        auto *second = new TestProductCustomer(p.family);
        TCustomerCreateStruct record;
        KvorInitCustomerCreateStruct(&record);
        record.ItemGroupNo = 301 + 12000;
        record.ItemIdentNo = 12;
        second->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        second->SetParent(product);
        for (auto [row, n, s] : {std::tuple<TKvorItem *, double, double>{first, c.N1, c.S1}, {second, c.N2, c.S2}})
            row->RunInUpdate([&, row = row, n = n, s = s] {
                row->SetData(Cur(n), 1, 1);
                row->SetData(Cur(s), 1, 0);
            });
        first->SetData(Cur(c.Given), 1, 18);
        p.v.Project->SetInUse(true);             // as a file is read
        product->SetOptions(TItemOptions{pioExcised});
        product->RunInUpdate([&] {
            product->SetNValue(1, Cur(c.N1 + c.N2));
            product->SetSValue(1, Cur(c.S1 + c.S2));
            product->SetExciseValue(1, Cur(100));
        });
        product->Init(nullptr);
        p.v.Project->SetInUse(false);
        EXPECT_EQ(KindOf(first, 1, 18), Cur(c.Excise1)) << c.N1 << " " << c.Given;
        EXPECT_EQ(KindOf(second, 1, 18), Cur(c.Excise2)) << c.N1 << " " << c.Given;
    }
}

TEST(PlanProductCosting, OnlyProductsBearingIndirectCostsPassTheRevenueTotalsFilter)
{
    PlanVariant p;
    struct Case {
        TOwnProductMode Mode;
        TNZPMethod Method;
        bool Accepted;
    } cases[] = {{opmNONE, nzpDIRECT, true},          {opmSEMIPRODUCT, nzpFULLCOST, true},
                 {opmSEMIPRODUCT, nzpDIRECT, false},  {opmSEMIPRODUCT, nzpMATRES, false},
                 {opmSEMIPRODUCT, nzpNONE, false}};
    TItemsFilter filter;
    ASSERT_EQ(p.root->GetInfo(&filter, 284, 0, 0), 284);
    ASSERT_TRUE(filter);
    qint16 ident = 301;
    for (const Case &c : cases) {
        TPlanProductItem *product = p.Product(ident++);
        product->SetOwnProductMode(c.Mode);
        product->SetNZPMethod(c.Method);
        bool accept = !c.Accepted;
        filter(product, accept);
        EXPECT_EQ(accept, c.Accepted) << int(c.Mode) << " " << int(c.Method);
    }
}

TEST(PlanProductOptions, AJoinedProductHandsItsLinksAndTaxRowsToTheOther)
{
    PlanVariant p;
    p.v.Row<TExpensesItem>(21, 4, 41, {}, p.rest);
    p.v.Row<TExpensesItem>(21, 4, 44, {}, p.rest);
    TPlanProductItem *semi = p.Product(300);
    TPlanProductItem *from = p.Product(301, nullptr, u"Щебень"_s);
    TPlanProductItem *into = p.Product(302, nullptr, u"Гравий"_s);
    auto *row = p.v.Row<TestCostRow>(21, 2, 310, {}, p.direct);
    row->Depend(301);
    p.v.Link();
    semi->SetOwnProductMode(opmSEMIPRODUCT);
    semi->UpdateMasterProductList(new std::vector<TItemsListEntry>{{from, true}});
    from->SetNZPCalculation(true);
    from->SetOptions(TItemOptions{pioMineral});
    p.v.Project->SetInUse(true);             // the other's option is stored only
    into->SetOptions(TItemOptions{pioMineral, pioProductTaxBase});
    p.v.Project->SetInUse(false);
    TKvorItem *tax = from->TaxItem();
    ASSERT_NE(tax, nullptr);

    from->MoveSlaveObjects(into);
    EXPECT_TRUE(into->ConsumesSemiProducts());
    EXPECT_FALSE(from->ConsumesSemiProducts());
    EXPECT_NE(ConsumerLink(semi, 302), nullptr);
    ASSERT_NE(into->SlaveList(), nullptr);
    EXPECT_EQ(into->SlaveList()->GetCount(), 1);
    EXPECT_TRUE(into->GetNZPCalculation());   // the flags of the joined product
    EXPECT_FALSE(from->GetNZPCalculation());
    EXPECT_EQ(into->TaxItem(), tax);
    EXPECT_EQ(from->TaxItem(), nullptr);
    EXPECT_EQ(tax->GetIdentNo(), 302);
    EXPECT_EQ(tax->GetName(), u"Гравий"_s);
    EXPECT_TRUE(tax->EcoFlagSet(efHASNATDATA));
    EXPECT_EQ(p.v.Find(21, 6, 301), nullptr);
    ASSERT_NE(p.v.Find(21, 6, 302), nullptr);
    EXPECT_EQ(p.v.Find(21, 6, 302)->GetName(), u"Расходы по доставке полезного ископаемого \"Гравий\""_s);
    EXPECT_THROW(from->MoveSlaveObjects(nullptr), EAssertionFailed);
}

TEST(PlanProductOptions, OilProductionWithoutItsTaxRowIsStoredAndLogged)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    product->RunInUpdate([&] {});
    p.v.Project->SetInUse(true);
    product->SetOptions(TItemOptions{pioOil});   // read from a file: stored only
    p.v.Project->SetInUse(false);
    ASSERT_EQ(product->TaxItem(), nullptr);
    product->SetPNValue(1, Cur(12));
    EXPECT_EQ(product->GetPNValue(1), Cur(12));
}

// ---- stream heads -------------------------------------------------------------------------------------

TEST(PlanProductStreams, HeadsByVersion)
{
    PlanVariant p;
    TPlanProductItem *product = p.Product(301);
    product->SetNZPMethod(nzpFULLCOST);
    product->SetNDSRate(Cur(18));
    product->SetOptions(TItemOptions{pioExcised});
    product->RunInUpdate([&] { product->SetPNValue(1, Cur(7)); });

    struct Case {
        int Version;
        TNZPMethod Method;
    } cases[] = {{36, nzpFULLCOST}, {30, nzpFULLCOST}, {29, nzpNONE}};
    for (const Case &c : cases) {
        TMemoryStream stream;
        product->SaveHeadToStream(stream);
        auto *copy = new TPlanProductItem(p.family);
        stream.SetPosition(0);
        {
            TStreamFormatVersionGuard guard(c.Version);
            copy->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(copy->GetNZPMethod(), c.Method) << c.Version;
        EXPECT_EQ(copy->GetNDSRate(), Cur(18)) << c.Version;
        EXPECT_TRUE(copy->GetHasExcise()) << c.Version;
        EXPECT_EQ(copy->GetPNValue(1), Cur(7)) << c.Version;
        // A reader of version 29 stops before the method.
        if (c.Version < 30)
            EXPECT_EQ(TStreamable::ReadInteger(stream), qint32(nzpFULLCOST));
        EXPECT_EQ(stream.Remaining(), 0) << c.Version;
        delete copy;
    }
}

TEST(PlanProductStreams, ASemiFinishedProductsHeadCarriesItsConsumers)
{
    PlanVariant p;
    TPlanProductItem *semi = p.Product(301);
    TPlanProductItem *consumer = p.Product(302);
    semi->SetOwnProductMode(opmSEMIPRODUCT);
    semi->SetNormMethod(meFOREACH);
    semi->UpdateMasterProductList(new std::vector<TItemsListEntry>{{consumer, true}});
    ConsumerLink(semi, 302)->SetValue(3.0, 2, 0);
    TMemoryStream stream;
    semi->SaveHeadToStream(stream);
    stream.SetPosition(0);
    auto *copy = new TPlanProductItem(p.family);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_TRUE(copy->GetIsSemiFinishedProduct());
    EXPECT_EQ(copy->GetNormMethod(), meFOREACH);
    ASSERT_NE(copy->GetMasterItems(302), nullptr);
    copy->ProductMasterList()->Init(nullptr);     // the links find their consumers
    EXPECT_DOUBLE_EQ(ConsumerLink(copy, 302)->GetValue(2, 0), 3.0);
    delete copy;
}

TEST(PlanProductStreams, AVersion8HeadMakesTheOtherCustomersOfTheProductsSales)
{
    PlanVariant p;
    const int range = p.v.Project->GetRange();
    // The item head with 13 fields of values: S 250, N 10, C 25 in period 1.
    TBytes b;
    b.ItemHead(1, 301, 1, 0, 0, 0);
    for (int f = 0; f < 13; ++f)
        for (int t = 0; t <= range; ++t)
            b.Raw64(t != 1 ? 0 : f == 0 ? 2'500'000 : f == 1 ? 100'000 : f == 2 ? 250'000 : 0);
    b.Str(u"Кирпич"_s).Int(0);              // name, help context
    b.Int(0).Int(0).Int(0);                  // import link
    b.Str(u"G8"_s).Int(796);                 // char code and unit of a gain row of 8 to 10
    b.Str(u""_s);                            // no options
    b.Int(0).Int(1000).Int(1);               // the old customer: unused, scale, currency 1
    b.Int(77);                               // what follows the head
    p.v.Project->SetInUse(true);
    auto *product = new TPlanProductItem(p.family);
    TMemoryStream stream(b.Bytes());
    {
        TStreamFormatVersionGuard guard(8);
        product->LoadHeadFromStream(stream);
    }
    p.v.Project->SetInUse(false);
    EXPECT_EQ(TStreamable::ReadInteger(stream), 77);
    EXPECT_EQ(product->GetNZPMethod(), nzpNONE);
    ASSERT_EQ(product->Customers()->GetCount(), 1);
    auto *customer = dynamic_cast<TCustomerItem *>(product->Customers()->GetItems(0));
    ASSERT_NE(customer, nullptr);
    EXPECT_EQ(customer->GetName(), u"Прочие покупатели"_s);
    EXPECT_EQ(customer->GetGroupNo(), 12301);
    EXPECT_EQ(customer->GetIdentNo(), 11);
    EXPECT_EQ(customer->ItemCurrencyCode(), 840);
    EXPECT_DOUBLE_EQ(customer->ItemScaleValue(), 1000.0);
    EXPECT_TRUE(customer->Options().Contains(pioSaleTax));
    EXPECT_EQ(KindOf(customer, 1, 1), Cur(10));
    EXPECT_EQ(KindOf(customer, 1, 12), Cur(25));
    EXPECT_EQ(KindOf(customer, 1, 10), Cur(250));
}

TEST(PlanProductStreams, TotalRowsReadTheFieldsOfTheirVersion)
{
    PlanVariant p;
    struct Case {
        int Version, Fields;
    } cases[] = {{3, 7}, {4, 13}, {24, 13}, {28, 16}, {30, 18}};
    for (const Case &c : cases) {
        TStreamFormatVersionGuard guard(c.Version);
        EXPECT_EQ(p.root->GetDefaultFieldsCount(), c.Fields) << c.Version;
    }
    struct ProductCase {
        int Version, Fields;
    } products[] = {{8, 13}, {24, 13}, {25, 16}, {29, 16}, {30, 20}};
    TPlanProductItem *product = p.Product(301);
    for (const ProductCase &c : products) {
        TStreamFormatVersionGuard guard(c.Version);
        EXPECT_EQ(product->GetDefaultFieldsCount(), c.Fields) << c.Version;
    }
    EXPECT_EQ(product->GetDefaultFieldsCount(), 20);
}

// ---- the product section ------------------------------------------------------------------------------

TEST(ProductSection, BalanceLinesFollowTheBaseDateAndAMissingLineSkipsTheCheck)
{
    struct Case {
        TDateTime From;
        qint16 Stock, Wip;
    } cases[] = {{EncodeDate(2000, 2, 1), 2150, 2140}, {EncodeDate(2000, 5, 1), 2140, 2130}};
    for (const Case &c : cases) {
        TVariantRecipe recipe = EcoRecipe(Plan);
        recipe.From = c.From;
        recipe.To = c.From + 62;
        PlanVariant p(recipe);
        TPlanProductItem *product = p.Product(301, nullptr, u"Кирпич"_s);
        product->SetQValue(0, Cur(5));
        auto *balance = dynamic_cast<TFamily *>(p.v.Project->GetFamilies(104));
        ASSERT_NE(balance, nullptr);
        // Without the lines nothing is compared.
        p.family->SetModified(true);
        p.family->Evaluate(0, 0);
        EXPECT_EQ(p.FamilyErrors(u"равна нулю"_s), 0);
        auto *stock = p.v.Row<TestKindRow<TPlanEcoItem>>(104, 0, c.Stock);
        p.v.Row<TestKindRow<TPlanEcoItem>>(104, 0, c.Wip);
        // A balance stock of 0 with a product holding stock is reported, also
        // when no plan period is evaluated with the base period.
        p.family->SetModified(true);
        p.family->Evaluate(0, 0);
        EXPECT_EQ(p.FamilyErrors(u"равна нулю"_s), 1) << c.Stock;
        stock->Kinds[0] = Cur(500);
        product->SetQSValue(0, Cur(500 * 1000));   // shown in thousands
        p.family->SetModified(true);
        p.family->Evaluate(0, 0);
        EXPECT_EQ(p.FamilyErrors(u"равна нулю"_s), 0) << c.Stock;
    }
}

TEST(ProductSection, ProductsOfTheOldestFilesBecomePlanProducts)
{
    for (int version : {3, 4}) {
        PlanVariant p;
        const int range = p.v.Project->GetRange();
        // One product row of the reported kind with revenue 120 in period 1.
        TBytes b;
        b.Int(1).Byte(1).Str(u"TProductItem"_s);
        b.ItemHead(1, 301, 0, 0, 0, 0);
        for (int k = 0; k < 7 * (range + 1); ++k)
            b.Raw64(k == 1 ? 1'200'000 : 0);
        b.Str(u"Кирпич"_s).Int(0);           // name, help context
        b.Int(0).Int(0).Int(0);               // import link
        b.Byte(0);
        TMemoryStream stream(b.Bytes());
        p.v.Project->SetInUse(true);
        {
            TStreamFormatVersionGuard guard(version);
            p.family->LoadTailFromStream(stream);
        }
        p.v.Project->SetInUse(false);
        EXPECT_EQ(stream.Remaining(), 0) << version;
        auto *row = p.v.Find<TKvorItem>(20, 1, 301);
        ASSERT_NE(row, nullptr) << version;
        EXPECT_EQ(dynamic_cast<TPlanProductItem *>(row) != nullptr, version <= 3) << version;
        EXPECT_EQ(row->GetName(), u"Кирпич"_s) << version;
        EXPECT_EQ(row->GetSValue(1), Cur(120)) << version;
        EXPECT_EQ(p.family->GetCount(), 1) << version;
    }
}

TEST(ProductSection, ANewInvestmentPlanStartsWithoutStocksOfBefore)
{
    for (TProjectType type : {ptInvestNew, ptPlan}) {
        TVariantRecipe recipe = EcoRecipe(Plan);
        recipe.PlanType = type;
        PlanVariant p(recipe);
        TPlanProductItem *group = p.Product(300);
        TPlanProductItem *leaf = p.Product(301, group);
        TPlanProductItem *alone = p.Product(302);
        group->SetNZPValue(0, Cur(9));
        for (TPlanProductItem *product : {leaf, alone}) {
            product->SetNZPCalculation(true);
            product->SetQValue(0, Cur(5));
            product->SetQSValue(0, Cur(50));
            product->SetNZPValue(0, Cur(7));
            product->RunInUpdate([&] { product->SetPNValue(1, Cur(3)); });
        }
        p.family->Perform(VmConvertInvestPlan, 0, 0);
        const bool cleared = type == ptInvestNew;
        for (TPlanProductItem *product : {leaf, alone}) {
            EXPECT_EQ(product->GetQValue(0), cleared ? Currency() : Cur(5)) << int(type);
            EXPECT_EQ(product->GetQSValue(0), cleared ? Currency() : Cur(50)) << int(type);
            EXPECT_EQ(product->GetNZPValue(0), cleared ? Currency() : Cur(7)) << int(type);
            EXPECT_EQ(product->GetPNValue(1), Cur(3)) << int(type);
        }
        EXPECT_EQ(group->GetNZPValue(0), Cur(9));            // groups are left alone
        EXPECT_EQ(alone->Customers()->GetCount(), 1);
    }
}

// Not a check: writes a plan with products as a seed of the variant
// reader's fuzzer (set DRAVENT_SEED_DIR and run with
// --gtest_also_run_disabled_tests): a group, a semi-finished product valued
// at full cost and its consumer, a product paying the oil tax, customers,
// opening stocks and work in progress. The first byte picks the reader.
TEST(PlanProductStreams, DISABLED_WriteFuzzSeeds)
{
    const QString dir = qEnvironmentVariable("DRAVENT_SEED_DIR");
    ASSERT_FALSE(dir.isEmpty());
    PlanVariant p(EcoRecipe(Plan), true);
    p.v.Row<TExpensesItem>(21, 4, 41, {}, p.rest);
    p.v.Link();
    TPlanProductItem *group = p.Product(300, nullptr, u"Изделия"_s);
    TPlanProductItem *semi = p.Product(301, group, u"Заготовка"_s);
    TPlanProductItem *consumer = p.Product(302, group, u"Кирпич"_s);
    TPlanProductItem *oil = p.Product(303, nullptr, u"Нефть"_s);
    semi->SetOwnProductMode(opmSEMIPRODUCT);
    semi->SetNZPMethod(nzpFULLCOST);
    semi->UpdateMasterProductList(new std::vector<TItemsListEntry>{{consumer, true}});
    consumer->SetNZPCalculation(true);
    consumer->SetNZPValue(0, Cur(40));
    oil->SetOptions(TItemOptions{pioOil, pioExcised});
    for (TPlanProductItem *product : {semi, consumer, oil}) {
        product->SetQValue(0, Cur(10));
        product->SetQSValue(0, Cur(1000));
        product->RunInUpdate([&] {
            for (int t = 1; t <= p.v.Project->GetRange(); ++t) {
                product->SetPNValue(t, Cur(30 + t));
                product->SetNValue(t, Cur(20));
                product->SetSValue(t, Cur(2000 + t));
            }
        });
    }
    ConsumerLink(semi, 302)->SetValue(1.5, 1, 0);
    semi->SetData(Cur(15), 1, 5);
    TMemoryStream stream;
    p.v.Project->SaveToStream(stream);
    QFile file(dir + u"/plan_products.bin"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1, '\0') + stream.Bytes());
}

} // namespace
