// The forecast balance of a filled plan of every kind (sales and costs by the
// partners' terms, staff, assets worn out, sold and bought, a loan, leasing,
// taxes, other cash flows and the use of profit): in every period the assets
// total is the liabilities total, and the cash is what the periods received
// less what they paid, summed from the plan's own sections.
#include "ShippedTemplateFixtures.h"
#include "common/DirectCash.h"
#include "common/FilledPlans.h"

#include <vector>

namespace {

std::string FilledForecastName(const ::testing::TestParamInfo<FilledPlanKind> &Info)
{
    return FilledPlanKindName(Info.param);
}

class FilledPlanForecast : public ShippedTemplates, public ::testing::WithParamInterface<FilledPlanKind>
{
};

} // namespace

TEST_P(FilledPlanForecast, BalancesAndItsCashIsWhatItsSectionsReceivedLessWhatTheyPaid)
{
    TProject *v = CreateProjectFromTemplate(&Manager, FilledPlanRecord(GetParam()));
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    FilledPlan plan = FillPlan(v);
    ASSERT_TRUE(plan.Missing.isEmpty()) << qPrintable(plan.Missing.join(u'\n'));
    const std::vector<Currency> cash = DirectCash::CashByPeriod(v);
    const auto text = [](Currency C) { return C.ToString().toStdString(); };
    for (int i = 1; i <= v->GetRange(); ++i) {
        SCOPED_TRACE("period " + std::to_string(i));
        const Currency assets = filled_plans_detail::ForecastLine(v, 2960, i);
        const Currency liabilities = filled_plans_detail::ForecastLine(v, 7000, i);
        const Currency line = filled_plans_detail::ForecastLine(v, 2600, i);
        EXPECT_EQ(assets, liabilities) << "assets " << text(assets) << ", liabilities " << text(liabilities);
        EXPECT_EQ(line, cash[size_t(i)]) << "cash " << text(line) << ", direct cash " << text(cash[size_t(i)]);
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedTemplates, FilledPlanForecast, ::testing::ValuesIn(kFilledPlanKinds),
                         FilledForecastName);
