// Material resource rows of plans: the edit rules of purchases and opening
// stock, the stock balance with its shortage problems, norms converted with
// the expense mode and the unit, supplier rows made and handed on, the
// weighted average price with sales and the excise split, group sums and
// the stream heads of old files.

#include "CostPriceFixtures.h"
#include "common/HandMadeItems.h"
#include "common/MaterialSuppliers.h"
#include "core/FlagLetters.h"
#include "core/RowValues.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "economics/CustomerItems.h"
#include "economics/MatResourceItems.h"
#include "economics/SumMatExpensesItems.h"
#include "partners/PartnerItems.h"
#include "partners/PartnersClasses.h"
#include "partners/PartnersFamilies.h"

#include <gtest/gtest.h>

using namespace eco;
using namespace Qt::StringLiterals;

namespace {

// A plan with the standard material groups "Сырье и материалы" (2, 1) and
// "Энергия" (2, 5) in family 21, both counting for the product range as a
// whole unless a test says otherwise.
struct MatPlan {
    // Both groups exist before p.v.Link() runs; resource rows come later and are attached one by
    // one in Resource().
    MatPlan()
    {
        raw = Group(1, u"Сырье и материалы"_s);
        energy = Group(5, u"Энергия"_s);
        p.v.Link();
    }
    TSumMatExpensesItem *Group(qint16 Ident, const QString &Name)
    {
        auto *group = p.v.Row<TSumMatExpensesItem>(21, 2, Ident, {efSUBSUBTOTAL, efHASNATDATA}, p.varCost);
        group->SetName(Name);
        group->SetInTotal(meINTOTAL);
        return group;
    }
    // Fills a create record, defaults first, then runs CreateParam, SetParent and Init in that
    // order. The row takes its expense mode from Parent. On return it has one supplier of its own,
    // or the suppliers of a parent whose first child it is.
    template <class T = TMatResourcesItem>
    T *Resource(qint16 Ident, TKvorItem *Parent, TItemOptions Options = {}, TEcoFlags Flags = {efHASNATDATA})
    {
        auto *row = new T(p.v.Family(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = Ident;
        record.ItemName = QStringLiteral("Ресурс %1").arg(Ident);
        record.ItemFlags = Flags;
        record.ItemOptions = Options;
        record.ItemInTotal = Parent ? Parent->GetInTotal() : meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = Parent->GetIdentNo();
        row->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        row->SetParent(Parent);
        row->Init(nullptr);
        return row;
    }
    // A further supplier row of Row for a new partner Id of the variant's list.
    TKvorItem *AddSupplier(TPlanMatResItem *Row, qint32 Id)
    {
        return AddMaterialSupplier(p.v.Family(kPartnersFamilyNo), p.v.Family(21), Row, Id).second;
    }
    // The list belongs to family 21, which the material rows share, so counts add up over rows: a
    // test with two rows must tell them apart by code or by Ident.
    std::vector<EcoProblem> Errors(int Code) { return EcoProblems(p.v.Family(21)->ErrorList(), Code); }

    // Supplier rows and the partners family are made by class name.
    struct Registered {
        Registered() { RegisterPartnerClasses(); }
    } registered;
    // Members are built in the order they are declared, so registered has run
    // RegisterPartnerClasses() before the plan exists. Moving p above it would build the plan with
    // that call still to come.
    CostPlan p;
    TSumMatExpensesItem *raw = nullptr;
    TSumMatExpensesItem *energy = nullptr;
};

// The balance example: opening 100 units worth 1000, 100 bought for 1500.
struct Balance {
    // Kinds 38 and 37 at period 0 are the opening quantity and value; kinds 45 and 44 type a
    // purchase, which is read back as 5 and 4. Together they give 200 units worth 2500, so 12.5 a
    // unit, the number the price and excise tests build on.
    explicit Balance(TItemOptions Options = {})
    {
        row = m.Resource(300, m.raw, Options);
        row->SetData(Cur(100), 0, 38);
        row->SetData(Cur(1000), 0, 37);
        row->SetData(Cur(100), 1, 45);
        row->SetData(Cur(1500), 1, 44);
    }
    // Runs from the opening stock to the last period, since each closing balance opens the next
    // one. Tests call it again after further edits, before they read derived values.
    void Run() { row->Evaluate(0, row->GetRange()); }
    MatPlan m;
    TMatResourcesItem *row = nullptr;
};

} // namespace

// ---- edit rules ---------------------------------------------------------------------------------------

TEST(MatResourceEdits, OpeningStockKeepsValueQuantityAndPriceTogether)
{
    // With 100 units the value 1000 gives the price 10. Typing the price 12 then keeps the
    // quantity and remakes the value as 12 * 100 = 1200, so whichever of value and price is typed
    // last wins and the other follows.
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw);
    row->SetData(Cur(100), 0, 38);
    row->SetData(Cur(1000), 0, 37);
    EXPECT_EQ(KindOf(row, 0, 39), Cur(10));
    row->SetData(Cur(12), 0, 39);
    EXPECT_EQ(KindOf(row, 0, 37), Cur(1200));

    // A value typed without a quantity stays a value: no price is made of it.
    TMatResourcesItem *bare = m.Resource(301, m.raw);
    bare->SetData(Cur(500), 0, 37);
    EXPECT_EQ(KindOf(bare, 0, 37), Cur(500));
    EXPECT_EQ(KindOf(bare, 0, 39), Currency());
    // The quantity arriving second completes the set: 500 / 50 = 10. The value typed earlier is
    // kept and the price is what gets derived.
    bare->SetData(Cur(50), 0, 38);
    EXPECT_EQ(KindOf(bare, 0, 37), Cur(500));
    EXPECT_EQ(KindOf(bare, 0, 39), Cur(10));
}

// The quantity is the fixed side: a cost of 600 over 40 units makes the price 15, and a price of
// 20 makes the cost 20 * 40 = 800. Both are right straight after the setter, without an Evaluate.
TEST(MatResourceEdits, APurchaseTypedDerivesItsPriceAndAPriceItsCost)
{
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw);
    row->SetBuyNatValue(2, Cur(40));
    row->SetBuySumValue(2, Cur(600));
    EXPECT_EQ(row->GetBuyPriceValue(2), Cur(15));
    row->SetBuyPriceValue(2, Cur(20));
    EXPECT_EQ(row->GetBuySumValue(2), Cur(800));
}

// ---- balance, price and excise ----------------------------------------------------------------------------

TEST(MatResourceBalance, WeightedAveragePriceSalesAtBookValueAndClosingStock)
{
    // Opening stock and purchase are averaged: (1000 + 1500) / 200 = 12.5. The 150 consumed cost
    // 1875, the 20 sold leave at the same book price for 250, and 30 units worth 375 remain.
    Balance b;
    b.row->SetData(Cur(150), 1, 34);
    b.row->SetData(Cur(20), 1, 11);
    b.Run();
    EXPECT_EQ(KindOf(b.row, 1, 27), Cur(12.5));
    EXPECT_EQ(KindOf(b.row, 1, 0), Cur(1875));
    EXPECT_EQ(KindOf(b.row, 1, 10), Cur(250));
    EXPECT_EQ(KindOf(b.row, 1, 38), Cur(30));
    EXPECT_EQ(KindOf(b.row, 1, 37), Cur(375));
    // Without an opening stock the price is the period's purchase price.
    b.row->SetData(Cur(0), 2, 34);
    // Selling the remaining 30 empties the stock in period 2, so period 3 starts from nothing and
    // its price is 70 / 10 = 7, with no trace of the earlier 12.5.
    b.row->SetData(Cur(30), 2, 11);
    b.row->SetData(Cur(10), 3, 45);
    b.row->SetData(Cur(70), 3, 44);
    b.Run();
    EXPECT_EQ(KindOf(b.row, 2, 38), Cur(0));
    EXPECT_EQ(KindOf(b.row, 3, 27), Cur(7));
}

// Excise follows the units. The 300 paid are spread over 200 units, 1.5 each: 20 sold carry 30,
// 150 consumed carry 225 and the 30 left carry 45, which makes 300 again. The option decides where
// the 225 goes: deductible with pioExcised, or into the cost with pioExciseToCost, where 1875 +
// 225 = 2100.
TEST(MatResourceBalance, ExcisePaidIsSplitBetweenSalesConsumptionAndStock)
{
    struct Case {
        TItemOption Option;
        double Sold, Used, ToCost, Deductible, Left, S;
    };
    for (const Case &c : {Case{pioExcised, 30, 225, 0, 225, 45, 1875}, Case{pioExciseToCost, 30, 225, 225, 0, 45, 2100}}) {
        Balance b(TItemOptions{c.Option});
        // The excise paid is entered on the supplier row; the material row picks it up during
        // Run(), so it has to be in place before that.
        b.row->Supplier(0)->SetData(Cur(300), 1, 20);
        b.row->SetData(Cur(150), 1, 34);
        b.row->SetData(Cur(20), 1, 11);
        b.Run();
        EXPECT_EQ(KindOf(b.row, 1, 18), Cur(c.Sold)) << c.Option;
        EXPECT_EQ(KindOf(b.row, 1, 13), Cur(c.Used)) << c.Option;
        EXPECT_EQ(KindOf(b.row, 1, 17), Cur(c.ToCost)) << c.Option;
        EXPECT_EQ(KindOf(b.row, 1, 16), Cur(c.Deductible)) << c.Option;
        EXPECT_EQ(KindOf(b.row, 1, 19), Cur(c.Left)) << c.Option;
        EXPECT_EQ(KindOf(b.row, 1, 0), Cur(c.S)) << c.Option;
    }
    // Selling more than the period had: the pool goes to the sale alone.
    MatPlan m;
    // Only 10 units exist, but 20 are sold. A share by quantity would give the sale 20 / 10 of the
    // 100 paid, so its part is capped at the whole pool and nothing remains for consumption or
    // stock.
    TMatResourcesItem *row = m.Resource(300, m.raw, TItemOptions{pioExcised});
    row->SetData(Cur(10), 1, 45);
    row->SetData(Cur(100), 1, 44);
    row->Supplier(0)->SetData(Cur(100), 1, 20);
    row->SetData(Cur(5), 1, 34);
    row->SetData(Cur(20), 1, 11);
    row->Evaluate(0, row->GetRange());
    EXPECT_EQ(KindOf(row, 1, 18), Cur(100));
    EXPECT_EQ(KindOf(row, 1, 13), Currency());
    EXPECT_EQ(KindOf(row, 1, 19), Currency());
}

// The balance runs on below zero, so later periods are short too, but the problem is expected
// once, at the period where the stock first fails.
TEST(MatResourceBalance, ShortagesAndRevenueWithoutBookValueAreReportedOnce)
{
    // Opening 50, 60 bought, 120 consumed: 10 short, and still short later.
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw);
    row->SetData(Cur(50), 0, 38);
    row->SetData(Cur(500), 0, 37);
    row->SetData(Cur(60), 1, 45);
    row->SetData(Cur(600), 1, 44);
    row->SetData(Cur(120), 1, 34);
    row->SetData(Cur(5), 2, 34);
    row->Evaluate(0, row->GetRange());
    auto shortages = m.Errors(14081);
    ASSERT_EQ(shortages.size(), 1u);
    EXPECT_EQ(shortages[0].Period, 1);
    EXPECT_EQ(shortages[0].Ident, 300);
    // The text names the consumption of 120, the 50 + 60 = 110 available and the difference of 10.
    // Amounts are matched as formatted text with a decimal comma, so a change of number format
    // breaks these checks.
    EXPECT_TRUE(shortages[0].Text.contains(u"(120,00)"_s)) << shortages[0].Text.toStdString();
    EXPECT_TRUE(shortages[0].Text.contains(u"(110,00) на 10,00 "_s)) << shortages[0].Text.toStdString();
    // The balance in money goes negative with it: 1100 at 10 a unit less 1200.
    EXPECT_EQ(KindOf(row, 1, 38), Cur(-10));
    EXPECT_EQ(KindOf(row, 1, 37), Cur(-100));

    // With a sale in the period the shortage is told as a negative stock.
    TMatResourcesItem *sold = m.Resource(301, m.raw);
    // Bought 10, consumed 5 and sold 20, so the stock ends at -15. That is filed under 14091,
    // which is why the count of 14081 stays at the one entry of row 300.
    sold->SetData(Cur(10), 1, 45);
    sold->SetData(Cur(100), 1, 44);
    sold->SetData(Cur(5), 1, 34);
    sold->SetData(Cur(20), 1, 11);
    // Revenue without a sold quantity.
    sold->SetData(Cur(70), 2, 9);
    sold->Evaluate(0, sold->GetRange());
    ASSERT_EQ(m.Errors(14091).size(), 1u);
    EXPECT_EQ(m.Errors(14091)[0].Ident, 301);
    EXPECT_EQ(m.Errors(14081).size(), 1u);
    ASSERT_EQ(m.Errors(14095).size(), 1u);
    EXPECT_EQ(m.Errors(14095)[0].Period, 2);

    EXPECT_EQ(m.Errors(14081).size(), 1u);
}

// The limit itself counts as a shortage: 10 bought and 10.009 used leave -0.009 and no problem,
// while 10.01 used leave -0.01 and one problem. The quantity keeps its small negative value in
// both cases, and the money balance is 0 in both.
TEST(MatResourceBalance, AnEnergyStockJustUnderNothingIsNoShortageAndWorthNothing)
{
    struct Case {
        double Used, Close;
        size_t Problems;
    };
    for (const Case &c : {Case{10.009, -0.009, 0}, Case{10.01, -0.01, 1}}) {
        MatPlan m;
        TEnergyItem *power = m.Resource<TEnergyItem>(310, m.energy);
        power->SetData(Cur(10), 1, 45);
        power->SetData(Cur(100), 1, 44);
        // Consumption is set directly and CalcPeriodRest is called alone, so the balance step of
        // period 1 is tested without a full Evaluate around it.
        power->RunInUpdate([&] { power->SetNValue(1, Cur(c.Used)); });
        power->CalcPeriodRest(1);
        EXPECT_EQ(KindOf(power, 1, 38), Cur(c.Close)) << c.Used;
        EXPECT_EQ(KindOf(power, 1, 37), Currency()) << c.Used;
        EXPECT_EQ(m.Errors(14081).size(), c.Problems) << c.Used;
    }
}

// With pioNormCost the row balances money instead of units: 400 at the start plus 100 bought is
// 500, and a consumption of 700, given in kind 26, leaves -200. No quantity is typed, so the
// shortage has to be worked out and worded from the amounts.
TEST(MatResourceBalance, NormsByCostReportTheShortageInMoney)
{
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw, TItemOptions{pioNormCost}, {efHASNATDATA, efLOCALTUNING});
    ASSERT_TRUE(row->GetIsNormByCost());
    row->SetData(Cur(400), 0, 37);
    row->SetData(Cur(100), 1, 44);
    row->SetData(Cur(700), 1, 26);
    // This revenue has no book value of a sale beside it. It leaves the balance of -200 alone and
    // is reported as 14098.
    row->SetData(Cur(50), 1, 9);
    row->Evaluate(0, row->GetRange());
    EXPECT_EQ(KindOf(row, 1, 37), Cur(-200));
    auto shortages = m.Errors(14081);
    ASSERT_EQ(shortages.size(), 1u);
    EXPECT_TRUE(shortages[0].Text.contains(u"(700,00"_s)) << shortages[0].Text.toStdString();
    EXPECT_TRUE(shortages[0].Text.contains(u"(500,00"_s)) << shortages[0].Text.toStdString();
    EXPECT_TRUE(shortages[0].Text.contains(u"на 200,00"_s)) << shortages[0].Text.toStdString();
    EXPECT_EQ(m.Errors(14098).size(), 1u);
}

// The group's values come from a and b. Stock and purchases are plain sums, 6 + 6 = 12 and 10 + 10
// = 20. Customs differ: the group shows duties and fees together in kind 22, 10 + 5 = 15, and
// leaves kind 23 empty.
TEST(MatResourceBalance, AGroupSumsItsRowsWithCustomsTogetherAndTheWholeExcise)
{
    MatPlan m;
    TMatResourcesItem *group = m.Resource(300, m.raw, TItemOptions{pioExcised});
    TMatResourcesItem *a = m.Resource(301, group, TItemOptions{pioExcised});
    TMatResourcesItem *b = m.Resource(302, group, TItemOptions{pioExcised});
    // Purchases are typed while each row still has a single supplier. Once a gets its second one,
    // a purchase can no longer be edited on the row itself.
    for (TMatResourcesItem *row : {a, b}) {
        row->SetData(Cur(10), 1, 45);
        row->SetData(Cur(100), 1, 44);
        row->SetData(Cur(4), 1, 34);
    }
    // a also buys abroad: duties 10 and fees 5, excise 40 at customs.
    auto *supplier = dynamic_cast<TCustomerItem *>(m.AddSupplier(a, 41));
    supplier->SetOptions(TItemOptions{pioCustoms});
    supplier->SetData(Cur(10), 1, 22);
    supplier->SetData(Cur(5), 1, 23);
    supplier->SetData(Cur(40), 1, 25);
    b->Supplier(0)->SetData(Cur(20), 1, 20);
    group->Evaluate(0, group->GetRange());
    // The row itself keeps duties and fees apart. If it did not, the group's 15 could come from
    // the row and the merging would go untested, so a mismatch stops the test here.
    ASSERT_EQ(KindOf(a, 1, 22), Cur(10));
    ASSERT_EQ(KindOf(a, 1, 23), Cur(5));
    EXPECT_EQ(KindOf(group, 1, 22), Cur(15));
    EXPECT_EQ(KindOf(group, 1, 23), Currency());
    // Kind 21 of the group is its merged 15 plus kinds 24 and 25 of a alone; b has no customs
    // supplier and adds nothing.
    EXPECT_EQ(KindOf(group, 1, 21), Cur(15) + KindOf(a, 1, 24) + KindOf(a, 1, 25));
    EXPECT_EQ(KindOf(group, 1, 0), KindOf(a, 1, 0) + KindOf(b, 1, 0));
    EXPECT_EQ(KindOf(group, 1, 19), KindOf(a, 1, 19) + KindOf(b, 1, 19));
    EXPECT_EQ(KindOf(group, 1, 38), Cur(12));
    EXPECT_EQ(KindOf(group, 1, 5), Cur(20));
}

// ---- suppliers --------------------------------------------------------------------------------------------

TEST(MatResourceSuppliers, ANewRowBuysFromOtherSuppliersAndAFirstChildTakesThem)
{
    // A new row already has one supplier, so purchases have somewhere to go before a partner is
    // chosen. Row 300 gets it under group 18300 and ident 12, the same pair the loader of old
    // heads must arrive at.
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw);
    ASSERT_EQ(row->SupplierCount(), 1);
    TKvorItem *supplier = row->Supplier(0);
    EXPECT_STREQ(supplier->ClassName(), "TMatResSupplierItem");
    EXPECT_EQ(supplier->GetGroupNo(), 18300);
    EXPECT_EQ(supplier->GetIdentNo(), 12);
    EXPECT_EQ(supplier->GetParent(), row);
    EXPECT_EQ(supplier->GetName(), u"Прочие поставщики"_s);

    // The supplier is moved, not copied: the pointer taken earlier still names it and its parent
    // changes. Purchases stored in it therefore travel to the child.
    TMatResourcesItem *child = m.Resource(301, row, TItemOptions{pioExcised});
    EXPECT_EQ(row->SupplierCount(), 0);
    ASSERT_EQ(child->SupplierCount(), 1);
    EXPECT_EQ(child->Supplier(0), supplier);
    EXPECT_EQ(supplier->GetParent(), child);

    // Deleting the only child hands the suppliers back with its options.
    child->SetDeleted(true);
    EXPECT_EQ(row->SupplierCount(), 1);
    EXPECT_EQ(supplier->GetParent(), row);
    // The row was made without options, so pioExcised can only have come from the deleted child.
    EXPECT_TRUE(row->Options().Contains(pioExcised));
}

TEST(MatResourceSuppliers, PurchasesComeFromTheSuppliersAndEnergyTakesNoCustoms)
{
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw);
    row->Supplier(0)->SetData(Cur(10), 1, 5);
    row->Supplier(0)->SetData(Cur(100), 1, 4);
    m.AddSupplier(row, 41);
    ASSERT_EQ(row->SupplierCount(), 2);
    row->Supplier(1)->SetData(Cur(30), 1, 5);
    row->Supplier(1)->SetData(Cur(600), 1, 4);
    // Evaluate collects the suppliers into the row: 100 + 600 = 700 for 10 + 30 = 40 units, so the
    // price is 700 / 40 = 17.5, where adding the prices 10 and 20 would give 30.
    row->Evaluate(0, row->GetRange());
    EXPECT_EQ(KindOf(row, 1, 4), Cur(700));
    EXPECT_EQ(KindOf(row, 1, 5), Cur(40));
    // The sum of two prices means nothing: the price follows cost and quantity.
    EXPECT_EQ(KindOf(row, 1, 6), Cur(17.5));
    // With two suppliers, an amount typed on the row would not say which of them it belongs to, so
    // kind 44 is closed.
    EXPECT_FALSE(row->GetCanEdit(1, 44));

    // This is a plain TMatResourcesItem, not a TEnergyItem, so it is the parent group with ident 5
    // that counts. The options ask for excise and customs and the supplier is given both amounts,
    // yet the row must show 0 for each.
    TMatResourcesItem *power = m.Resource(310, m.energy, TItemOptions{pioExcised});
    auto *supplier = dynamic_cast<TCustomerItem *>(power->Supplier(0));
    supplier->SetOptions(TItemOptions{pioCustoms});
    supplier->SetData(Cur(10), 1, 22);
    supplier->SetData(Cur(5), 1, 20);
    power->Evaluate(0, power->GetRange());
    EXPECT_EQ(KindOf(power, 1, 22), Currency());
    EXPECT_EQ(KindOf(power, 1, 20), Currency());
}

// The purchase lands on the supplier at once, as kind 5 there. The row's own quantity is read
// after Evaluate has summed the suppliers.
TEST(MatResourceSuppliers, AnEnergyRowWritesAPurchaseToItsSupplierOnly)
{
    MatPlan m;
    TEnergyItem *power = m.Resource<TEnergyItem>(310, m.energy);
    power->SetData(Cur(250), 1, 45);
    EXPECT_EQ(KindOf(power->Supplier(0), 1, 5), Cur(250));
    power->Evaluate(0, power->GetRange());
    EXPECT_EQ(KindOf(power, 1, 5), Cur(250));
}

// ---- norms and units --------------------------------------------------------------------------------------

TEST(MatResourceNorms, ANormPerUnitBecomesANormPerProductAndBack)
{
    // A norm per unit times the output gives the norm per product: 0.5 * 100 = 50 for product 301
    // in period 1, and dividing by the same 100 gives 0.5 back. The output must stay the same
    // between the two switches, or the way back yields another norm.
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw, {}, {efHASNATDATA, efLOCALTUNING});
    row->SetInTotal(meFORUNIT);
    // The pointer is held across the mode changes, which convert the values in place. The last
    // switch, to meINTOTAL, empties the master list, so norm must not be used after it.
    TProductSlaveItem *norm = CostPlan::Norm(row->GetMasterList(), 301);
    ASSERT_NE(norm, nullptr);
    ASSERT_NE(CostPlan::Norm(row->GetMasterList(), 302), nullptr);
    m.p.Sell(301, 1, 100, 1000, 100);
    norm->SetValue(0.5, 1, 0);
    // Product 302 has a norm but no output, so the way there gives 0.5 * 0 = 0. The way back would
    // be 0 / 0 and has to end as 0; the original 0.5 is lost.
    CostPlan::Norm(row->GetMasterList(), 302)->SetValue(0.5, 1, 0);
    row->SetInTotal(meFOREACH);
    EXPECT_DOUBLE_EQ(norm->GetValue(1, 0), 50.0);
    row->SetInTotal(meFORUNIT);
    EXPECT_DOUBLE_EQ(norm->GetValue(1, 0), 0.5);
    // Product 302 produces nothing: its norm comes back as 0.
    EXPECT_DOUBLE_EQ(CostPlan::Norm(row->GetMasterList(), 302)->GetValue(1, 0), 0.0);
    row->SetInTotal(meINTOTAL);
    EXPECT_EQ(row->GetMasterList()->GetCount(), 0);
}

// The rate tells how many new units make one old unit. Quantities and norms are multiplied by it,
// prices are divided and money stays: at 1000, 2 t become 2000, the price 500 becomes 0.5 and the
// value remains 1000. No Evaluate follows the change, so the conversion itself must leave price,
// cost and stock consistent.
TEST(MatResourceNorms, AUnitChangeWithARateRescalesQuantitiesPricesAndNorms)
{
    // 2 t worth 1000 at the start, 3 t bought for 300, 1 t used and 1 t sold;
    // a rate of 0 changes the code alone.
    for (double rate : {1000.0, 0.0}) {
        MatPlan m;
        TMatResourcesItem *row = m.Resource(300, m.raw);
        row->SetData(Cur(2), 0, 38);
        row->SetData(Cur(1000), 0, 37);
        row->SetData(Cur(3), 1, 45);
        row->SetData(Cur(300), 1, 44);
        row->SetData(Cur(1), 1, 34);
        row->SetData(Cur(1), 1, 11);
        row->Evaluate(0, row->GetRange());
        // (1000 + 300) / (2 + 3) = 260. It is checked before the change so that a wrong starting
        // price is not taken for a wrong conversion.
        ASSERT_EQ(KindOf(row, 1, 27), Cur(260));
        // Norms need a second row, since the first one counts in total and has none.
        TMatResourcesItem *normed = m.Resource(301, m.raw, {}, {efHASNATDATA, efLOCALTUNING});
        normed->SetInTotal(meFORUNIT);
        TProductSlaveItem *norm = CostPlan::Norm(normed->GetMasterList(), 301);
        norm->SetValue(0.002, 1, 0);

        row->SetNewUnitValue(166, 1, rate);
        normed->SetNewUnitValue(166, 1, rate);
        // A rate of 0 must not act as a factor: it would wipe out the quantities and divide the
        // prices by zero. The expectations therefore use 1.
        const double k = rate == 0 ? 1 : rate;
        EXPECT_EQ(row->GetUnitCode(), 166) << rate;
        EXPECT_EQ(KindOf(row, 0, 38), Cur(2 * k)) << rate;
        EXPECT_EQ(KindOf(row, 0, 39), Cur(500 / k)) << rate;
        EXPECT_EQ(KindOf(row, 0, 37), Cur(1000)) << rate;
        EXPECT_EQ(KindOf(row, 1, 5), Cur(3 * k)) << rate;
        EXPECT_EQ(KindOf(row, 1, 6), Cur(100 / k)) << rate;
        EXPECT_EQ(KindOf(row, 1, 4), Cur(300)) << rate;
        EXPECT_EQ(row->GetNValue(1), Cur(k)) << rate;
        EXPECT_EQ(KindOf(row, 1, 27), Cur(260 / k)) << rate;
        EXPECT_EQ(KindOf(row, 1, 0), Cur(260)) << rate;
        EXPECT_EQ(KindOf(row, 1, 11), Cur(k)) << rate;
        EXPECT_EQ(KindOf(row, 1, 38), Cur(3 * k)) << rate;
        EXPECT_DOUBLE_EQ(norm->GetValue(1, 0), 0.002 * k) << rate;
    }
}

// The result is the unit code the children share, or -1 when they differ: 5 and 7 give -1, 5 and 5
// give 5. While no child has been given a unit it is 0.
TEST(MatResourceNorms, AGroupAllowsAUnitChangeOnlyForChildrenOfOneUnit)
{
    MatPlan m;
    TMatResourcesItem *group = m.Resource(300, m.raw);
    TMatResourcesItem *a = m.Resource(301, group);
    TMatResourcesItem *b = m.Resource(302, group);
    EXPECT_EQ(group->GetAllowedChangingUnit(), 0);
    a->SetUnitCode(5);
    b->SetUnitCode(7);
    EXPECT_EQ(group->GetAllowedChangingUnit(), -1);
    b->SetUnitCode(5);
    EXPECT_EQ(group->GetAllowedChangingUnit(), 5);
}

// ---- stream heads ---------------------------------------------------------------------------------------

namespace {

// The head of Row as a file of format Version holds it, up to its material
// part: identity, flags, the matrix (20 fields before version 16), names and
// the empty list of norms.
void WriteOldHead(TMatResourcesItem *Row, int Version, TMemoryStream &S)
{
    // The qualified call runs the stub's own version instead of the row's override, so just the
    // identity part is written and the rest can follow in the old layout.
    Row->TItemStub::SaveHeadToStream(S);
    TStreamable::WriteInteger(S, qint32(Row->GetFlags()));
    // The matrix is written without a length, so the count must match what the reader expects for
    // the version: one field too many or too few shifts everything behind it.
    const int fields = Version < 16 ? 20 : 21;
    // The matrix lies field by field, each a run of MatrixColumns() values of 8 bytes, so field f
    // starts f * MatrixColumns() values in.
    for (int f = 0; f < fields; ++f)
        S.WriteBuffer(Row->MatrixData() + size_t(f) * size_t(Row->MatrixColumns()), qint64(Row->MatrixColumns()) * 8);
    TStreamable::WriteString(S, Row->GetName());
    TStreamable::WriteInteger(S, 0);
    for (int i = 0; i < 3; ++i)
        TStreamable::WriteInteger(S, 0);
    // The two version checks exclude each other: from version 9 on exactly one string is written
    // here, before that none.
    if (Version >= 11)
        TStreamable::WriteString(S, QString());
    if (Version == 9 || Version == 10)
        TStreamable::WriteString(S, QString());
    Row->GetMasterList()->SaveToStream(S);
}

} // namespace

// After the common part come the options, a character code in version 8, the unit, a rate from
// version 11 on and three supplier fields before version 9. The version 8 head holds supplier data
// itself, so loading it yields a supplier row; the later heads leave the count at 0.
TEST(MatResourceStreams, OldHeadsReadAsTheirVersionWrote)
{
    struct Case {
        int Version;
        bool HasRate;
        int Suppliers;
    };
    for (const Case &c : {Case{8, false, 1}, Case{10, false, 0}, Case{11, true, 0}, Case{15, true, 0},
                          Case{18, true, 0}}) {
        MatPlan m;
        TMatResourcesItem *row = m.Resource(300, m.raw, TItemOptions{pioCustoms});
        // Both values must sit among the first 20 fields, since heads before version 16 carry no
        // more and the values are read back in each case.
        row->RunInUpdate([&] {
            row->SetBuyNatValue(1, Cur(7));
            row->SetSaleExciseValue(1, Cur(3));
        });
        TMemoryStream stream;
        WriteOldHead(row, c.Version, stream);
        TStreamable::WriteString(stream, ItemFlagsToStr(TItemOptions{pioCustoms}));
        if (c.Version == 8)
            TStreamable::WriteString(stream, u"A1"_s);
        TStreamable::WriteInteger(stream, 796);
        if (c.Version > 10)
            TStreamable::WriteFloat(stream, 18.0);
        if (c.Version < 9) {
            TStreamable::WriteInteger(stream, 0);
            TStreamable::WriteFloat(stream, 1000.0);
            TStreamable::WriteInteger(stream, 0);
        }
        // The copy takes ident 300 in the same family, so the source row goes first; the stream
        // already holds what is needed.
        delete row;

        auto *copy = new TMatResourcesItem(m.p.v.Family(21));
        stream.SetPosition(0);
        {
            // The guard keeps the old version in force just for the load. Its block ends before
            // the checks, which run under the normal version again.
            TStreamFormatVersionGuard guard(c.Version);
            copy->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(stream.Remaining(), 0) << c.Version;
        EXPECT_EQ(copy->GetIdentNo(), 300) << c.Version;
        EXPECT_EQ(copy->GetUnitCode(), 796) << c.Version;
        EXPECT_TRUE(copy->Options().Contains(pioCustoms)) << c.Version;
        EXPECT_EQ(copy->GetNDSRate(), c.HasRate ? Cur(18) : Currency()) << c.Version;
        EXPECT_EQ(copy->GetBuyNatValue(1), Cur(7)) << c.Version;
        EXPECT_EQ(copy->GetSaleExciseValue(1), Cur(3)) << c.Version;
        ASSERT_EQ(copy->SupplierCount(), c.Suppliers) << c.Version;
        if (c.Suppliers == 1) {
            // The material's option and its purchase of 7 pass to the supplier made while loading,
            // and the 1000 written into the head returns as its scale.
            auto *supplier = dynamic_cast<TCustomerItem *>(copy->Supplier(0));
            EXPECT_EQ(supplier->GetGroupNo(), 18300);
            EXPECT_EQ(supplier->GetIdentNo(), 12);
            EXPECT_TRUE(supplier->Options().Contains(pioCustoms));
            EXPECT_EQ(supplier->ItemScaleValue(), 1000.0);
            EXPECT_EQ(KindOf(supplier, 1, 5), Cur(7));
            EXPECT_EQ(copy->GetCharCode(), u"A1"_s);
        }
    }
}

// The cases sit on both sides of each change of format: 8 and 9 for the mode, 10 and 11 for the
// matrix size, 18 and 19 for the norm basis.
TEST(MatResourceStreams, OldGroupTotalsTakeTheirModeNormBasisAndFieldsByVersion)
{
    // The mode is stored from version 9 (before, the variant's mode stands),
    // the norm basis after version 18; up to version 10 the matrix has 18
    // fields, so the VAT of field 17 is read and the import excise of field 19
    // stays empty.
    struct Case {
        int Version;
        bool ModeStored;
        bool NormStored;
        int Fields;
    };
    for (const Case &c : {Case{8, false, false, 18}, Case{9, true, false, 18}, Case{10, true, false, 18},
                          Case{11, true, false, 20}, Case{18, true, false, 20}, Case{19, true, true, 20},
                          Case{27, true, true, 20}, Case{33, true, true, 20}}) {
        MatPlan m;
        // The variant's mode differs from the stored meINTOTAL; were both the same, a head read
        // without its mode could not be told from one read with it.
        m.p.v.Project->SetInTotal(meFORUNIT);
        const int columns = m.raw->GetRange() + 1;
        // Values are keyed by field and column. With 18 fields, 17 is the last one inside the
        // matrix and the entry for field 19 falls outside it.
        OldRow r{.Group = 2, .Ident = 7, .ParentGroup = 2, .Fields = c.Fields, .Columns = columns,
                 .Values = {{{0, 1}, 11.0}, {{17, 2}, 17.0}, {{19, 1}, 19.0}}, .Name = u"Топливо"_s};
        HandMadeFile f;
        ExpensesItemHead(f, c.Version, r, u"Т1"_s);
        if (c.Version >= 9)
            f.Int(meINTOTAL);
        if (c.Version > 18)
            f.Bool(true);
        auto *row = new TSumMatExpensesItem(m.p.v.Family(21));
        TMemoryStream stream;
        FillStream(stream, f.Result());
        {
            TStreamFormatVersionGuard guard(c.Version);
            row->LoadHeadFromStream(stream);
        }
        EXPECT_EQ(stream.Remaining(), 0) << c.Version;
        EXPECT_EQ(row->GetIdentNo(), 7) << c.Version;
        EXPECT_EQ(row->GetInTotal(), c.ModeStored ? meINTOTAL : meFORUNIT) << c.Version;
        EXPECT_EQ(row->GetIsNormByCost(), c.NormStored) << c.Version;
        EXPECT_EQ(row->GetCharCode(), c.Version == 9 || c.Version == 10 ? u"Т1"_s : QString()) << c.Version;
        EXPECT_EQ(StoredValue(row, 0, 1), Cur(11)) << c.Version;
        EXPECT_EQ(row->GetNDSValue(2), Cur(17)) << c.Version;
        EXPECT_EQ(row->GetImpExciseValue(1), c.Fields == 20 ? Cur(19) : Currency()) << c.Version;
    }
}

// A round trip in the current format. The mode meFOREACH differs from the parent's meINTOTAL, so
// the copy cannot get it right by inheriting it.
TEST(MatResourceStreams, TheHeadKeepsModeOptionsUnitAndRate)
{
    MatPlan m;
    TMatResourcesItem *row = m.Resource(300, m.raw, TItemOptions{pioExcised}, {efHASNATDATA, efLOCALTUNING});
    row->SetInTotal(meFOREACH);
    row->SetUnitCode(166);
    row->SetNDSRate(Cur(10));
    TMemoryStream stream;
    row->SaveHeadToStream(stream);
    delete row;
    auto *copy = new TMatResourcesItem(m.p.v.Family(21));
    stream.SetPosition(0);
    copy->LoadHeadFromStream(stream);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_EQ(copy->GetUnitCode(), 166);
    EXPECT_EQ(copy->GetNDSRate(), Cur(10));
    EXPECT_TRUE(copy->Options().Contains(pioExcised));
    TMatResourceItemCreateStruct record;
    KvorInitMatResourceItemCreateStruct(&record);
    copy->AskParam(&record);
    EXPECT_EQ(record.ItemInTotal, meFOREACH);
    EXPECT_EQ(record.ItemUnitCode, 166);
}

// A variant of the earlier units list stored 50 for the square centimetre and
// 159 for the thousand cubic metres: a material reads the units they meant.
TEST(MatResourceStreams, AnOldUnitIdentifierReadsAsTheUnitItMeant)
{
    MatPlan m;
    // The pair 113, 113 is the counter-example: a unit that kept its number must pass through the
    // translation untouched.
    for (const auto [stored, read] : {std::pair{50, 51}, std::pair{159, 114}, std::pair{113, 113}}) {
        TMatResourcesItem *row = m.Resource(300, m.raw, TItemOptions{}, {efHASNATDATA});
        // The old number is stored as it is and the head is saved in the current format, so the
        // translation happens on loading and does not depend on an old stream version.
        row->SetUnitCode(stored);
        TMemoryStream stream;
        row->SaveHeadToStream(stream);
        delete row;
        auto *copy = new TMatResourcesItem(m.p.v.Family(21));
        stream.SetPosition(0);
        copy->LoadHeadFromStream(stream);
        EXPECT_EQ(copy->GetUnitCode(), read) << stored;
        // Each pass makes row 300 anew in the same family, so this one has to go before the next.
        delete copy;
    }
}

// The date in the record chooses the period: the first pass carries the opening stock, the second
// the movements of period 1. The copy is never evaluated, so the comparison shows what the record
// brought: 100 units bought for 1500, revenue 300, 20 sold and 150 consumed.
TEST(MatResourceStreams, ADataRecordCopiesAPeriodAndTheOpeningStock)
{
    Balance b;
    b.row->SetData(Cur(150), 1, 34);
    b.row->SetData(Cur(20), 1, 11);
    b.row->SetData(Cur(300), 1, 9);
    b.Run();
    TMatResourcesItem *copy = b.m.Resource(301, b.m.raw);
    for (int a : {0, 1}) {
        TMatResourceDataStruct record;
        KvorInitMatResourceDataStruct(&record);
        record.Date = b.m.p.v.Project->GetDate(a);
        b.row->AskData(&record);
        copy->AssignData(&record);
    }
    EXPECT_EQ(KindOf(copy, 0, 38), Cur(100));
    EXPECT_EQ(KindOf(copy, 0, 37), Cur(1000));
    EXPECT_EQ(KindOf(copy, 0, 39), Cur(10));
    for (int kind : {4, 5, 9, 11})
        EXPECT_EQ(KindOf(copy, 1, kind), KindOf(b.row, 1, kind)) << kind;
    EXPECT_EQ(copy->GetNValue(1), Cur(150));
}
