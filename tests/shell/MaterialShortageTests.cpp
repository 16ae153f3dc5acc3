// A material used beyond what was bought: the plan reports the shortage, and
// the value of what the stock lacks stays on the inventories until a
// purchase makes it up; a period that buys nothing moves neither the stock's
// value nor the cash. Worked out by hand.
#include "ShippedTemplateFixtures.h"
#include "common/DirectCash.h"
#include "common/FilledPlans.h"

#include "core/ErrorLists.h"
#include "core/Families.h"
#include "core/RowValues.h"

namespace material_shortage {

using filled_plans_detail::NewProduct;
using filled_plans_detail::PlanRow;

using filled_plans_detail::Money;

Currency Forecast(TProject *V, qint16 Ident, int Period)
{
    return filled_plans_detail::ForecastLine(V, Ident, Period);
}

class MaterialShortage : public ShippedTemplates
{
};

// A quarterly plan: tables take one unit of steel each; 120 are made in the
// first quarter and 100 in each of the next three; 100 units of steel at 10
// are bought in each of the first three quarters and none in the fourth.
TEST_F(MaterialShortage, AStockRunShortKeepsTheValueItLacksUntilAPurchaseMakesItUp)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(kFilledPlanKinds[0]));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    TPlanProductItem *tables = NewProduct(v, 301, QStringLiteral("Столы"));
    ASSERT_NE(tables, nullptr);
    for (int t = 1; t <= 4; ++t)
        tables->RunInUpdate([&] { tables->SetPNValue(t, Currency::FromInt(t == 1 ? 120 : 100)); });
    auto *raw = PlanRow(v, 21, 2, 1);
    ASSERT_NE(raw, nullptr);
    TMatResourcesItem *steel = filled_plans_detail::NewSteel(v->GetFamilies(21), raw);
    TMasterObject *norms = steel->GetMasterList();
    ASSERT_NE(norms, nullptr);
    int normed = 0;
    for (int i = 0; i < norms->GetCount(); ++i)
        if (auto *norm = dynamic_cast<TProductSlaveItem *>(norms->GetItems(i));
            norm && norm->GetMasterIdent() == tables->GetIdentNo()) {
            for (int t = 1; t <= v->GetRange(); ++t)
                norm->SetValue(1.0, t, 0);
            ++normed;
        }
    ASSERT_EQ(normed, 1);
    ASSERT_GE(steel->SupplierCount(), 1);
    TKvorItem *supplier = steel->Supplier(0);
    for (int t = 1; t <= 3; ++t) {
        supplier->SetData(Currency::FromInt(100), t, 5);
        supplier->SetData(Currency::FromInt(10), t, 8);
    }
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());

    // 120 used of the 100 bought: 20 short, worth 200 at the price of 10.
    // The fourth quarter has no purchase and so no price: what it uses is
    // valued at nothing, and the tables (none sold) keep in stock what their
    // steel cost.
    const struct {
        int Period;
        double Units, Value, Tables;
    } stock[] = {{1, -20, -200, 1200}, {2, -20, -200, 2200}, {3, -20, -200, 3200}, {4, -120, -200, 3200},
                 {5, -120, -200, 3200}};
    for (const auto &s : stock) {
        EXPECT_EQ(KindOf(steel, s.Period, 38), Money(s.Units)) << "units in stock, period " << s.Period;
        EXPECT_EQ(KindOf(steel, s.Period, 37), Money(s.Value)) << "value in stock, period " << s.Period;
        EXPECT_EQ(tables->GetQSValue(s.Period), Money(s.Tables)) << "tables in stock, period " << s.Period;
        EXPECT_EQ(Forecast(v, 2102, s.Period), Money(s.Value + s.Tables)) << "inventories' change, period " << s.Period;
    }
    // The shortage is reported in the period it arises.
    bool reported = false;
    if (auto *costs = dynamic_cast<TFamily *>(v->GetFamilies(21)); costs && costs->ErrorList())
        for (int k = 0; k < costs->ErrorList()->Count(); ++k) {
            const TErrorItem &e = costs->ErrorList()->Items(k);
            reported = reported || (e.FErrorCode == 14081 && e.FDate == 1 && e.FIdentNo == 310);
        }
    EXPECT_TRUE(reported);

    // Nothing is bought in the fourth quarter and nothing is paid for steel:
    // the cash holds what the sections received less what they paid.
    const std::vector<Currency> cash = DirectCash::CashByPeriod(v);
    for (int t = 1; t <= v->GetRange(); ++t) {
        EXPECT_EQ(Forecast(v, 2600, t), cash[size_t(t)]) << "cash, period " << t;
        EXPECT_EQ(Forecast(v, 2960, t), Forecast(v, 7000, t)) << "period " << t;
    }
}

} // namespace material_shortage
