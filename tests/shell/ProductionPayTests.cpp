// The pay of the production workers typed as a whole in a plan made from
// the production template, with no norm per product: each unit made in the
// period takes the same part of it and of its contributions, so that the
// units left in stock keep theirs, and the stock of the forecast balance,
// the cost of sales and the profit tax follow. Worked out by hand.
#include "ShippedTemplateFixtures.h"
#include "common/FilledPlans.h"
#include "common/VariantFingerprints.h"

#include "core/RowValues.h"

namespace production_pay {

using filled_plans_detail::NewProduct;
using filled_plans_detail::PlanRow;

using filled_plans_detail::Money;

Currency Forecast(TProject *V, qint16 Ident, int Period)
{
    return filled_plans_detail::ForecastLine(V, Ident, Period);
}

// Sells Sold units at Price in period T to the product's main customer.
void Sell(TPlanProductItem *Product, int T, int Sold, int Price)
{
    auto *customer = dynamic_cast<TKvorItem *>(Product->Customers()->GetItems(0));
    ASSERT_NE(customer, nullptr);
    customer->RunInUpdate([&] {
        customer->SetData(Currency::FromInt(Sold * Price), T, 10);
        customer->SetData(Currency::FromInt(Sold), T, 1);
        customer->SetData(Currency::FromInt(Price), T, 12);
    });
}

class ProductionPay : public ShippedTemplates
{
protected:
    // A quarterly plan of two products: 100 tables made and 90 sold at 2 000
    // in the first quarter, 60 chairs made and all sold at 500; five workers
    // at 20 000 typed in the direct labour row itself, contributions of
    // 30 % on them (22 + 2.9 + 5.1), a profit tax of 20 %.
    void SetUp() override
    {
        ShippedTemplates::SetUp();
        v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
        ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        tables = NewProduct(v, 301, QStringLiteral("Столы"));
        chairs = NewProduct(v, 302, QStringLiteral("Стулья"));
        ASSERT_TRUE(tables && chairs);
        tables->RunInUpdate([&] { tables->SetPNValue(1, Currency::FromInt(100)); });
        chairs->RunInUpdate([&] { chairs->SetPNValue(1, Currency::FromInt(60)); });
        Sell(tables, 1, 90, 2000);
        Sell(chairs, 1, 60, 500);
        workers = PlanRow(v, 21, 2, 7);
        ASSERT_NE(workers, nullptr);
        ASSERT_EQ(workers->GetCount(), 0) << "the template's direct labour row takes the pay itself";
        workers->SetData(Money(5), 1, 1);
        workers->SetData(Money(20000), 1, 2);
        for (int t = 1; t <= v->GetRange(); ++t) {
            for (const auto &[group, ident, rate] :
                 {std::tuple<qint16, qint16, double>{6, 105, 22000}, {6, 102, 2900}, {6, 103, 5100}})
                if (TKvorItem *row = PlanRow(v, 23, group, ident))
                    row->SetData(Currency::FromDouble(rate), t, 2);
            PlanRow(v, 23, 64, 1)->SetData(Currency::FromRaw(2000), t, 95);
        }
        v->ParseFamilies();
        v->RecalcProject(-1, 0, v->GetRange());
    }

    TProject *v = nullptr;
    TPlanProductItem *tables = nullptr, *chairs = nullptr;
    TKvorItem *workers = nullptr;
};

TEST_F(ProductionPay, EachUnitMadeTakesItsPartOfThePayTypedWithoutANorm)
{
    // 100 000 of pay and 30 000 of contributions over the 160 units made:
    // 812.50 a unit; the tables take 81 250, the chairs 48 750.
    const double pay = 5 * 20000.0, contributions = pay * 0.30, perUnit = (pay + contributions) / 160;
    ASSERT_EQ(KindOf(PlanRow(v, 21, 2, 27), 1, 0), Money(contributions)) << "the contributions on the pay";
    EXPECT_EQ(tables->GetPSValue(1), Money(100 * perUnit));
    EXPECT_EQ(chairs->GetPSValue(1), Money(60 * perUnit));
    // The 10 tables in stock keep their cost; the chairs are all sold.
    EXPECT_EQ(tables->GetQValue(1), Money(10));
    EXPECT_EQ(tables->GetQSValue(1), Money(10 * perUnit));
    EXPECT_EQ(chairs->GetQSValue(1), Money(0));
    EXPECT_EQ(Forecast(v, 2102, 1), Money(10 * perUnit)) << "the inventories grew by the tables in stock";

    // The cost of sales is the 150 units sold; the profit and its tax follow.
    const double revenue = 90 * 2000.0 + 60 * 500.0, sold = 150 * perUnit;
    const double beforeTax = revenue - sold;
    EXPECT_EQ(KindOf(PlanRow(v, 24, 128, 1), 1, 0), Money(beforeTax));
    EXPECT_EQ(KindOf(PlanRow(v, 23, 64, 1), 1, 0), Money(beforeTax * 0.20));
    EXPECT_EQ(Forecast(v, 2960, 1), Forecast(v, 7000, 1));

    // A quarter that makes nothing charges its pay to the period.
    workers->SetData(Money(4), 2, 1);
    workers->SetData(Money(20000), 2, 2);
    v->RecalcProject(-1, 0, v->GetRange());
    EXPECT_EQ(tables->GetPSValue(2), Money(0));
    EXPECT_EQ(tables->GetQSValue(2), Money(10 * perUnit)) << "the stock keeps its cost";
    const double payOfQuarter2 = 4 * 20000.0 * 1.30;
    EXPECT_EQ(KindOf(PlanRow(v, 24, 128, 1), 2, 0), Money(-payOfQuarter2));
}

TEST_F(ProductionPay, APayTypedAndTypedBackLeavesWhatAWholeRecalculationGives)
{
    const VariantFingerprint start = FingerprintOf(v);
    for (double wage : {26000.0, 20000.0}) {
        TypeFigure(v, workers, 1, 2, Money(wage));
        const VariantFingerprint typed = FingerprintOf(v);
        v->RecalcProject(-1, 0, v->GetRange());
        EXPECT_EQ(Differences(typed, FingerprintOf(v)), QStringList()) << wage;
    }
    TypeFigure(v, tables, 1, 3, Money(120));
    const VariantFingerprint typed = FingerprintOf(v);
    v->RecalcProject(-1, 0, v->GetRange());
    EXPECT_EQ(Differences(typed, FingerprintOf(v)), QStringList()) << "the tables made";
    EXPECT_EQ(chairs->GetPSValue(1), Money(60 * 130000.0 / 180)) << "the chairs' part of the pay follows the tables made";
    TypeFigure(v, tables, 1, 3, Money(100));
    EXPECT_EQ(Differences(start, FingerprintOf(v)), QStringList());
}

} // namespace production_pay
