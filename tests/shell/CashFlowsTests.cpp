// The cash of a plan's forecast balance counts what money moves: each
// receipt and payment of a period, worked out by hand, in cases where the
// profit of a period and its cash part ways.
#include "ShippedTemplateFixtures.h"
#include "common/DirectCash.h"
#include "common/FilledPlans.h"

#include "core/RowValues.h"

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

// A quarterly production plan without an opening balance buys 100 units of
// steel at 10 in the first quarter, paid at once, and sells 30 of them for
// 450 in the second: the cash pays 1 000 and receives 450, the stock keeps
// 70 units at 10, and the other income shows the result of the sale, 450
// less the 300 the units sold cost.
TEST_F(CashFlows, MaterialsSoldBringTheirProceedsIntoCash)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    auto *raw = PlanRow(v, 21, 2, 1);
    ASSERT_NE(raw, nullptr);
    TMatResourcesItem *steel = filled_plans_detail::NewSteel(v->GetFamilies(21), raw);
    ASSERT_GE(steel->SupplierCount(), 1);
    TKvorItem *supplier = steel->Supplier(0);
    supplier->SetData(Currency::FromInt(100), 1, 5);
    supplier->SetData(Currency::FromInt(10), 1, 8);
    steel->SetData(Currency::FromInt(30), 2, 11);  // units sold
    steel->SetData(Currency::FromInt(450), 2, 9);  // their price
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());

    EXPECT_EQ(KindOf(PlanRow(v, 22, 16, 26), 2, 0), Money(450 - 30 * 10));
    const struct {
        int Period;
        double Cash, Inventories;
    } expected[] = {{1, -1000, 1000}, {2, -1000 + 450, 700}, {3, -550, 700}, {8, -550, 700}};
    for (const auto &e : expected) {
        SCOPED_TRACE("period " + std::to_string(e.Period));
        EXPECT_EQ(Forecast(v, 2600, e.Period), Money(e.Cash));
        EXPECT_EQ(Forecast(v, 2100, e.Period), Money(e.Inventories));
        EXPECT_EQ(Forecast(v, 2960, e.Period), Money(e.Cash + e.Inventories));
        EXPECT_EQ(Forecast(v, 7000, e.Period), Forecast(v, 2960, e.Period));
    }
    const std::vector<Currency> cash = DirectCash::CashByPeriod(v);
    for (int t = 1; t <= v->GetRange(); ++t)
        EXPECT_EQ(Forecast(v, 2600, t), cash[size_t(t)]) << "period " << t;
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
// deducted and comes back from the budget in the second quarter.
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
        const struct {
            int Period;
            double Cash, Inventories, Vat, Excise, Equity;
        } expected[] = {{1, paid, 1000, vat, c.Excise[0], 0},
                        {2, paid + refunded, 600, vat - refunded, c.Excise[1], -c.UsedCost},
                        {3, paid + refunded + 110, 500, vat - refunded, c.Excise[2], -c.UsedCost - 10},
                        {8, paid + refunded + 110, 500, vat - refunded, c.Excise[2], -c.UsedCost - 10}};
        for (const auto &e : expected) {
            SCOPED_TRACE("period " + std::to_string(e.Period));
            EXPECT_EQ(Forecast(v, 2600, e.Period), Money(e.Cash));
            EXPECT_EQ(Forecast(v, 2100, e.Period), Money(e.Inventories));
            EXPECT_EQ(Forecast(v, 2200, e.Period), Money(e.Vat + e.Excise));
            EXPECT_EQ(Forecast(v, 2960, e.Period), Money(e.Cash + e.Inventories + e.Vat + e.Excise));
            EXPECT_EQ(Forecast(v, 7000, e.Period), Money(e.Equity));
        }
        const std::vector<Currency> direct = DirectCash::CashByPeriod(v);
        for (int t = 1; t <= v->GetRange(); ++t)
            EXPECT_EQ(Forecast(v, 2600, t), direct[size_t(t)]) << "period " << t;
    }
}

} // namespace cash_flows
