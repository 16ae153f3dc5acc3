// The cash of a plan's forecast balance counts what money moves: each
// receipt and payment of a period, worked out by hand, in cases where the
// profit of a period and its cash part ways.
#include "ShippedTemplateFixtures.h"
#include "common/DirectCash.h"
#include "common/FilledPlans.h"

#include "core/RowValues.h"

#include <QTemporaryDir>

#include <memory>

namespace cash_flows {

using filled_plans_detail::Money;
using filled_plans_detail::PlanRow;

Currency Forecast(TProject *V, qint16 Ident, int Period)
{
    return filled_plans_detail::ForecastLine(V, Ident, Period);
}

class CashFlows : public ShippedTemplates
{
};

// A quarterly production plan made from its template, without an opening
// balance: it buys 100 units of steel at 10 in the first quarter, paid at
// once, lets premises for 1 200 in the same quarter and sells 30 units of the
// steel for 450 in the second. The rent and the steel sold bear the VAT a new
// plan charges on its other sales, the general rate of 2012, 18 %: 216 and
// 81, received with them and paid to the budget in the quarter after, as a
// quarterly plan pays its VAT; until then the plan owes them among the
// payables. The stock keeps 70 units
// at 10, and the other income shows the rent and the result of the sale, 450
// less the 300 the units sold cost.
TEST_F(CashFlows, RentAndMaterialsSoldBringTheirProceedsAndTheirVATIntoCash)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *raw = PlanRow(v, 21, 2, 1);
    TKvorItem *rent = PlanRow(v, 22, 16, 4), *vat = PlanRow(v, 23, 0, 25), *vatTotal = PlanRow(v, 23, 0, 1);
    ASSERT_TRUE(raw && rent && vat && vatTotal);
    EXPECT_EQ(KindOf(vat, 1, 95), Currency::FromRaw(1800)) << "the VAT rate of the other sales, 18 %";
    TMatResourcesItem *steel = filled_plans_detail::NewSteel(v->GetFamilies(21), raw);
    ASSERT_GE(steel->SupplierCount(), 1);
    TKvorItem *supplier = steel->Supplier(0);
    supplier->SetData(Currency::FromInt(100), 1, 5);
    supplier->SetData(Currency::FromInt(10), 1, 8);
    steel->SetData(Currency::FromInt(30), 2, 11);  // units sold
    steel->SetData(Currency::FromInt(450), 2, 9);  // their price
    rent->SetSValue(1, Money(1200));
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());

    EXPECT_EQ(KindOf(PlanRow(v, 22, 16, 26), 2, 0), Money(450 - 30 * 10));
    const struct {
        int Period;
        double Base, VAT, VATPaid, Cash, Inventories, VATOwed, Retained;
    } expected[] = {
        {1, 1200, 1200 * 0.18, 0, -1000 + 1200 + 216, 1000, 216, 1200},
        {2, 450, 450 * 0.18, 216, 416 + 450 + 81 - 216, 700, 81, 1200 + 150},
        {3, 0, 0, 81, 731 - 81, 700, 0, 1350},
        {8, 0, 0, 0, 650, 700, 0, 1350},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE("period " + std::to_string(e.Period));
        EXPECT_EQ(KindOf(vat, e.Period, 1), Money(e.Base));
        EXPECT_EQ(KindOf(vat, e.Period, 0), Money(e.VAT));
        EXPECT_EQ(KindOf(vatTotal, e.Period, 0), Money(e.VAT)) << "the VAT owed to the budget";
        EXPECT_EQ(KindOf(vatTotal, e.Period, 61), Money(e.VATPaid)) << "the VAT paid to the budget";
        EXPECT_EQ(Forecast(v, 2600, e.Period), Money(e.Cash));
        EXPECT_EQ(Forecast(v, 2100, e.Period), Money(e.Inventories));
        EXPECT_EQ(Forecast(v, 2200, e.Period), Money(0));
        EXPECT_EQ(Forecast(v, 6200, e.Period), Money(e.VATOwed));
        EXPECT_EQ(Forecast(v, 4700, e.Period), Money(e.Retained));
        EXPECT_EQ(Forecast(v, 2960, e.Period), Money(e.Cash + e.Inventories));
        EXPECT_EQ(Forecast(v, 7000, e.Period), Money(e.Retained + e.VATOwed));
    }
    const std::vector<Currency> cash = DirectCash::CashByPeriod(v);
    for (int t = 1; t <= v->GetRange(); ++t)
        EXPECT_EQ(Forecast(v, 2600, t), cash[size_t(t)]) << "period " << t;
}

// The VAT rate of the other sales is the plan's own once typed: a plan that
// charges none (0 typed, as the taxes window copies a VAT rate to every
// period) receives its rent without VAT and owes nothing, also after its
// sections are linked again and after it is saved and opened again.
TEST_F(CashFlows, ARateTypedForTheOtherSalesStays)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TKvorItem *rent = PlanRow(v, 22, 16, 4), *vat = PlanRow(v, 23, 0, 25);
    ASSERT_TRUE(rent && vat);
    for (int t = 1; t <= v->GetRange(); ++t)
        vat->SetData(Currency(), t, 95);
    rent->SetSValue(1, Money(1000));
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());
    const auto expect = [](TProject *V, const char *When) {
        SCOPED_TRACE(When);
        EXPECT_EQ(KindOf(PlanRow(V, 23, 0, 25), 1, 95), Currency());
        EXPECT_EQ(KindOf(PlanRow(V, 23, 0, 25), 1, 0), Currency());
        EXPECT_EQ(Forecast(V, 2600, 1), Money(1000));
        EXPECT_EQ(Forecast(V, 6200, 1), Money(0));
        EXPECT_EQ(Forecast(V, 2960, 1), Forecast(V, 7000, 1));
    };
    expect(v, "typed");
    std::unique_ptr<TProject> reopened = SavedAndReopened(Manager, v);
    ASSERT_NE(reopened, nullptr);
    expect(reopened.get(), "reopened");
}

// An imported material at a VAT rate of 20 %: 100 units of steel at 10
// bought in the first quarter and paid at once to the supplier, with customs
// fees of 20 and a customs duty of 50. The customs are paid as the steel is
// bought: the fees and the duty, charged to the costs of the quarter, and the
// VAT at customs, 20 % of the purchase and the fees (204), which the plan
// recovers. The stock holds the purchase alone.
TEST_F(CashFlows, ImportedMaterialsPayTheirCustoms)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *raw = PlanRow(v, 21, 2, 1);
    ASSERT_NE(raw, nullptr);
    TMatResourcesItem *steel = filled_plans_detail::NewSteel(v->GetFamilies(21), raw);
    ASSERT_GE(steel->SupplierCount(), 1);
    auto *supplier = dynamic_cast<TCustomerItem *>(steel->Supplier(0));
    ASSERT_NE(supplier, nullptr);
    steel->SetNDSRate(Currency::FromInt(20));
    supplier->SetOptions(TItemOptions{pioCustoms});
    supplier->SetData(Currency::FromInt(100), 1, 5);
    supplier->SetData(Currency::FromInt(10), 1, 8);
    supplier->SetData(Currency::FromInt(20), 1, 22);
    supplier->SetData(Currency::FromInt(50), 1, 23);
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());

    const double vatAtCustoms = (1000 + 20) * 0.2;
    const double cash = -(1000 + 20 + 50 + vatAtCustoms);
    for (int t : {1, 2, 8}) {
        SCOPED_TRACE("period " + std::to_string(t));
        EXPECT_EQ(Forecast(v, 2600, t), Money(cash));
        EXPECT_EQ(Forecast(v, 2100, t), Money(1000));
        EXPECT_EQ(Forecast(v, 2200, t), Money(vatAtCustoms));
        EXPECT_EQ(Forecast(v, 2960, t), Money(cash + 1000 + vatAtCustoms));
        EXPECT_EQ(Forecast(v, 7000, t), Money(-(20 + 50)));
    }
    const std::vector<Currency> direct = DirectCash::CashByPeriod(v);
    for (int t = 1; t <= v->GetRange(); ++t)
        EXPECT_EQ(Forecast(v, 2600, t), direct[size_t(t)]) << "period " << t;
}


// An excisable material at a VAT rate of 20 %: 100 units of steel at 10
// bought in the first quarter and paid at once, with an excise of 200, so
// that the VAT is 20 % of the purchase and the excise (240). 40 units are
// used in the second quarter and 10 sold for 110 in the third. The excise is
// paid as the steel is bought, at customs for an imported steel and to the
// supplier with the price for a domestic one, and stands with the VAT on the
// purchases (as the excise on the opening stocks stands in the opening
// balance) until it leaves: 2 a unit, 80 with the units used, which the
// costs take when the excise goes to the cost and which otherwise stay there
// to be deducted, and 20 with the units sold, which their book value takes.
// The VAT at customs stays on the VAT line; the VAT of a domestic purchase is
// deducted and comes back from the budget in the second quarter. The steel
// sold bears the VAT of other sales at the general rate of 2012, 18 %:
// 19.8, which comes in with its price and is paid to the budget in the
// fourth quarter: until then it is set against the VAT on the line, or owed
// among the payables when the line holds none.
TEST_F(CashFlows, TheExciseOnMaterialsIsPaidAsTheyAreBoughtAndLeavesWithTheirUse)
{
    struct Case {
        const char *Name;
        bool Imported;
        TItemOption Option;
        double UsedCost;  // the cost of the 40 units used
        double Excise[3]; // the excise on the VAT line at the end of quarters 1 to 3
    };
    for (const Case &c : {Case{"imported, excise to deduct", true, pioExcised, 400, {200, 200, 180}},
                          Case{"imported, excise to the cost", true, pioExciseToCost, 480, {200, 120, 100}},
                          Case{"domestic, excise to deduct", false, pioExcised, 400, {200, 200, 180}}}) {
        SCOPED_TRACE(c.Name);
        TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        auto *raw = PlanRow(v, 21, 2, 1);
        ASSERT_NE(raw, nullptr);
        // Used as a whole, not by norms per product.
        auto *steel = new TMatResourcesItem(v->GetFamilies(21));
        TMatResourceItemCreateStruct record;
        KvorInitMatResourceItemCreateStruct(&record);
        record.ItemGroupNo = 2;
        record.ItemIdentNo = 310;
        record.ItemName = QStringLiteral("Сталь");
        record.ItemFlags = TEcoFlags{efHASNATDATA, efMATRES};
        record.ItemOptions = TItemOptions{c.Option};
        record.ItemInTotal = meINTOTAL;
        record.ItemParentGroupNo = 2;
        record.ItemParentIdentNo = raw->GetIdentNo();
        steel->CreateParam(static_cast<TKvorCreateStruct *>(&record));
        steel->SetParent(raw);
        steel->Init(nullptr);
        ASSERT_GE(steel->SupplierCount(), 1);
        auto *supplier = dynamic_cast<TCustomerItem *>(steel->Supplier(0));
        ASSERT_NE(supplier, nullptr);
        steel->SetNDSRate(Currency::FromInt(20));
        if (c.Imported)
            supplier->SetOptions(TItemOptions{pioCustoms});
        supplier->SetData(Currency::FromInt(100), 1, 5);
        supplier->SetData(Currency::FromInt(10), 1, 8);
        supplier->SetData(Currency::FromInt(200), 1, c.Imported ? 25 : 20);
        steel->SetData(Currency::FromInt(40), 2, 34);  // units used
        steel->SetData(Currency::FromInt(10), 3, 11);  // units sold
        steel->SetData(Currency::FromInt(110), 3, 9);  // their price
        v->ParseFamilies();
        v->RecalcProject(-1, 0, v->GetRange());

        ASSERT_EQ(KindOf(steel, 1, c.Imported ? 25 : 20), Money(200));
        EXPECT_EQ(KindOf(PlanRow(v, 21, 2, 91), 2, 0), Money(c.UsedCost));
        // The units sold cost 10 each and 2 of excise: 120, for 110.
        EXPECT_EQ(KindOf(PlanRow(v, 22, 32, 27), 3, 0), Money(120 - 110));
        const double vat = (1000 + 200) * 0.2, paid = -(1000 + 200 + vat);
        const double refunded = c.Imported ? 0 : vat;
        const double vatOfSale = 110 * 0.18;
        const struct {
            int Period;
            double Cash, Inventories, Vat, Excise, Equity, VatOwed;
        } expected[] = {
            {1, paid, 1000, vat, c.Excise[0], 0, 0},
            {2, paid + refunded, 600, vat - refunded, c.Excise[1], -c.UsedCost, 0},
            {3, paid + refunded + 110 + vatOfSale, 500, c.Imported ? vat - vatOfSale : 0, c.Excise[2],
             -c.UsedCost - 10, c.Imported ? 0 : vatOfSale},
            {8, paid + refunded + 110, 500, vat - refunded, c.Excise[2], -c.UsedCost - 10, 0}};
        for (const auto &e : expected) {
            SCOPED_TRACE("period " + std::to_string(e.Period));
            EXPECT_EQ(Forecast(v, 2600, e.Period), Money(e.Cash));
            EXPECT_EQ(Forecast(v, 2100, e.Period), Money(e.Inventories));
            EXPECT_EQ(Forecast(v, 2200, e.Period), Money(e.Vat + e.Excise));
            EXPECT_EQ(Forecast(v, 2960, e.Period), Money(e.Cash + e.Inventories + e.Vat + e.Excise));
            EXPECT_EQ(Forecast(v, 6200, e.Period), Money(e.VatOwed));
            EXPECT_EQ(Forecast(v, 7000, e.Period), Money(e.Equity + e.VatOwed));
        }
        const std::vector<Currency> direct = DirectCash::CashByPeriod(v);
        for (int t = 1; t <= v->GetRange(); ++t)
            EXPECT_EQ(Forecast(v, 2600, t), direct[size_t(t)]) << "period " << t;
    }
}

// A trade plan imports 10 units of goods at 100 in the first quarter, paid
// at once to the supplier, with customs payments of 100 and an excise of 50
// at customs, on excisable goods at a VAT rate of 20 %: the VAT at customs is
// 20 % of the purchase, the customs payments and the excise (230). The
// customs are paid as the goods are bought; the goods wait in stock at their
// purchase cost with the customs payments and the excise, and the VAT at
// customs stays on the VAT line.
TEST_F(CashFlows, ImportedGoodsPayTheirCustoms)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[1]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *goods = dynamic_cast<TGoodsItem *>(filled_plans_detail::FirstLeaf(PlanRow(v, kGoodsFamilyNo, 1, 0)));
    ASSERT_NE(goods, nullptr);
    ASSERT_GE(goods->Suppliers()->GetCount(), 1);
    auto *supplier = dynamic_cast<TCustomerItem *>(goods->Suppliers()->GetItems(0));
    ASSERT_NE(supplier, nullptr);
    goods->SetNDSRate(Currency::FromInt(20));
    goods->SetOptions(TItemOptions{pioExcised});
    supplier->SetOptions(TItemOptions{pioCustoms});
    goods->SetData(Money(10), 1, 45);
    goods->SetData(Money(100), 1, 46);
    supplier->SetData(Money(100), 1, 22);
    supplier->SetData(Money(50), 1, 25);
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());

    ASSERT_EQ(KindOf(supplier, 1, 4), Money(1000));
    const double vatAtCustoms = (1000 + 100 + 50) * 0.2;
    EXPECT_EQ(KindOf(supplier, 1, 24), Money(vatAtCustoms));
    const double cash = -(1000 + 100 + 50 + vatAtCustoms);
    for (int t : {1, 2, 8}) {
        SCOPED_TRACE("period " + std::to_string(t));
        EXPECT_EQ(Forecast(v, 2600, t), Money(cash));
        EXPECT_EQ(Forecast(v, 2100, t), Money(1000 + 100 + 50));
        EXPECT_EQ(Forecast(v, 2200, t), Money(vatAtCustoms));
        EXPECT_EQ(Forecast(v, 2960, t), Money(0));
        EXPECT_EQ(Forecast(v, 7000, t), Money(0));
    }
    const std::vector<Currency> direct = DirectCash::CashByPeriod(v);
    for (int t = 1; t <= v->GetRange(); ++t)
        EXPECT_EQ(Forecast(v, 2600, t), direct[size_t(t)]) << "period " << t;
}

// A monthly production plan of 2012 without an opening balance or a profit
// tax, at a VAT of 0, brews an excisable beer from an excisable malt whose
// excise is to be deducted. 100 units of malt at 10 are bought in January
// with an excise of 200, paid at once; each beer takes 1 unit: 50 are brewed
// in January, 30 in February. 40 beers are sold at 100 in February and 30 in
// March, with an excise of 10 a beer; the customer pays half at once and the
// rest the next month, each amount with its excise. The malt's excise is
// 2 a unit: 100 leaves it with the malt used in January and 60 in February,
// to be deducted from the excise charged on the sales. While nothing is
// charged, what is to be deducted stays on the VAT line; once the sales
// charge more, the excise charged less deducted is owed to the budget among
// the payables, and no terms pay it, so it stays owed.
TEST_F(CashFlows, TheExciseChargedOnSalesIsOwedToTheBudgetLessTheExciseOnMaterialsUsed)
{
    TProjectCreateStruct record = MakeCreateRecord({.IsFact = false, .Kind = etPRODUCTION, .TimeType = ttMONTH,
                                                    .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2012, 12, 1),
                                                    .VarNum = kProjectNone});
    record.PrjProjectType = ptPlan;
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    ASSERT_EQ(v->GetRange(), 12);
    for (int t = 1; t <= v->GetRange(); ++t)
        PlanRow(v, 23, 64, 1)->SetData(Currency(), t, 95); // no profit tax
    TPlanProductItem *beer = filled_plans_detail::NewProduct(v, 301, QStringLiteral("Пиво"));
    auto *raw = PlanRow(v, 21, 2, 1);
    ASSERT_TRUE(beer && raw);
    beer->SetNDSRate(Currency());
    beer->SetOptions(TItemOptions{pioExcised}); // "Облагается акцизами"
    TMatResourcesItem *malt = PlanBuilders::NewMaterialRow(v->GetFamilies(21), raw, 310, QStringLiteral("Солод"));
    malt->SetNDSRate(Currency());
    malt->SetOptions(TItemOptions{pioExcised}); // its excise is to be deducted
    PlanBuilders::FillNorms(malt, 1, v->GetRange());
    ASSERT_GE(malt->SupplierCount(), 1);
    TKvorItem *supplier = malt->Supplier(0);
    supplier->SetData(Currency::FromInt(100), 1, 5);
    supplier->SetData(Currency::FromInt(10), 1, 8);
    supplier->SetData(Currency::FromInt(200), 1, 20);
    beer->RunInUpdate([&] {
        beer->SetPNValue(1, Currency::FromInt(50));
        beer->SetPNValue(2, Currency::FromInt(30));
    });
    auto *customer = dynamic_cast<TCustomerItem *>(beer->Customers()->GetItems(0));
    ASSERT_NE(customer, nullptr);
    TKvorItem *terms = customer->Master();
    ASSERT_NE(terms, nullptr);
    for (const std::pair<int, int> sale : {std::pair{2, 40}, {3, 30}})
        customer->RunInUpdate([&, t = sale.first, sold = sale.second] {
            customer->SetData(Currency::FromInt(sold * 100), t, 10);
            customer->SetData(Currency::FromInt(sold), t, 1);
            customer->SetData(Currency::FromInt(100), t, 12);
            customer->SetData(Currency::FromInt(sold * 10), t, 18); // the customers' excise window
        });
    for (int t = 1; t <= v->GetRange(); ++t) {
        terms->SetData(Money(50), t, 33); // paid at once, %
        terms->SetData(Money(50), t, 35); // on credit of up to a year, %
    }
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());
    for (int t = 2; t <= v->GetRange(); ++t)
        terms->SetData(Money(100), t, 38); // the credit repaid the next month, %
    v->RecalcProject(-1, 0, v->GetRange());

    ASSERT_EQ(KindOf(PlanRow(v, 80, 12000, 1), 2, 16), Money(400)) << "the excise charged in February";
    ASSERT_EQ(KindOf(malt, 1, 16), Money(100)) << "the malt's excise to deduct in January";
    ASSERT_EQ(KindOf(malt, 2, 16), Money(60));
    const struct {
        int Period;
        double Cash, Inventories, Receivables, VatLine, ExciseOwed, Retained;
    } expected[] = {
        // Malt 50 units and 50 beers at 10 each; the excise of 200 less the
        // 100 used stays, and the 100 used waits to be deducted.
        {1, -1000 - 200, 500 + 500, 0, 100 + 100, 0, 0},
        // 40 beers sold for 4 000 and 400 of excise, half paid; 20 units of
        // malt and 40 beers left; 400 charged less 160 deducted is owed.
        {2, -1200 + 2200, 200 + 400, 2200, 40, 400 - 160, 4000 - 40 * 10},
        {3, 1000 + 1650 + 2200, 200 + 100, 1650, 40, 700 - 160, 3600 + 3000 - 30 * 10},
        {4, 4850 + 1650, 300, 0, 40, 540, 6300},
        {12, 6500, 300, 0, 40, 540, 6300},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE("period " + std::to_string(e.Period));
        EXPECT_EQ(Forecast(v, 2600, e.Period), Money(e.Cash));
        EXPECT_EQ(Forecast(v, 2100, e.Period), Money(e.Inventories));
        EXPECT_EQ(Forecast(v, 2390, e.Period), Money(e.Receivables));
        EXPECT_EQ(Forecast(v, 2200, e.Period), Money(e.VatLine));
        EXPECT_EQ(Forecast(v, 6212, e.Period), Money(e.ExciseOwed)) << "the excise owed to the budget";
        EXPECT_EQ(Forecast(v, 6200, e.Period), Money(e.ExciseOwed)) << "the payables";
        EXPECT_EQ(Forecast(v, 4700, e.Period), Money(e.Retained));
        EXPECT_EQ(Forecast(v, 7000, e.Period), Money(e.Retained + e.ExciseOwed));
    }
    const auto expectBalanced = [](TProject *V, const char *When) {
        const std::vector<Currency> direct = DirectCash::CashByPeriod(V);
        for (int t = 1; t <= V->GetRange(); ++t) {
            EXPECT_EQ(Forecast(V, 2960, t), Forecast(V, 7000, t)) << When << ", period " << t;
            EXPECT_EQ(Forecast(V, 2600, t), direct[size_t(t)]) << When << ", cash by its flows, period " << t;
        }
    };
    expectBalanced(v, "evaluated");

    // An excise of 11 a beer typed for March in the customers' excise window:
    // 30 more charged, owed, and received with the sale.
    TypeFigure(v, customer, 3, 18, Money(330));
    EXPECT_EQ(Forecast(v, 6212, 3), Money(570));
    EXPECT_EQ(Forecast(v, 2390, 3), Money(1665));
    EXPECT_EQ(Forecast(v, 2600, 4), Money(6530));
    expectBalanced(v, "an excise typed");

    // Saved and opened again, the plan owes what it owed.
    std::unique_ptr<TProject> reopened = SavedAndReopened(Manager, v);
    ASSERT_NE(reopened, nullptr);
    for (int t : {1, 2, 3, 12})
        EXPECT_EQ(Forecast(reopened.get(), 6200, t), Forecast(v, 6200, t)) << "period " << t;
    EXPECT_EQ(Forecast(reopened.get(), 2200, 1), Money(200));
    expectBalanced(reopened.get(), "reopened");
}

} // namespace cash_flows
