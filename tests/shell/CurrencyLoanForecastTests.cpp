// A loan in a foreign currency in a rouble plan: its debt is revalued at
// each period's rate, the revaluation is an other income or expense of the
// profit, and the borrowing lines of the forecast balance carry the debt at
// the current rate, so that the balance holds while the cash moves only with
// what is received and repaid.
#include "ShippedTemplateFixtures.h"
#include "common/DirectCash.h"
#include "common/FilledPlans.h"

#include "core/RowValues.h"

#include <map>

namespace currency_loan_forecast {

using filled_plans_detail::Money;
using filled_plans_detail::PlanRow;

constexpr qint32 kDollar = 840;

// A manager that converts the dollar at the rate of each period's date (the
// program itself installs no currency directory and converts nothing).
class RatedManager : public TProjectManager
{
public:
    std::map<TDateTime, double> DollarRates;

    double GetCurrRate(int IDGuide, int IDSrc, int IDBase, TDateTime ADate) override
    {
        if (IDSrc == kDollar && IDSrc != IDBase) {
            // The rate last set on or before the date.
            auto it = DollarRates.upper_bound(ADate);
            if (it != DollarRates.begin())
                return std::prev(it)->second;
        }
        return TProjectManager::GetCurrRate(IDGuide, IDSrc, IDBase, ADate);
    }
};

// The shipped templates and global information, with that manager.
class CurrencyLoans : public ShippedTemplatesWith<RatedManager>
{
protected:
    // A dollar agreement of the group from period 1 to period End, without
    // interest, receiving Amount dollars in period 1.
    TLoanItem *DollarLoan(TProject *V, qint16 Group, int End, double Amount)
    {
        auto *loans = dynamic_cast<TLoansFamily *>(V->GetFamilies(kLoansFamilyNo));
        if (!loans)
            return nullptr;
        TLoanItem *loan = AddLoanAgreement(V, loans, Group, QStringLiteral("Валютный кредит"), End, 1, kDollar, 0);
        loan->SetLoanScaleID(kDollar);
        loan->SetCreditObtain(1, Money(Amount));
        return loan;
    }
};

Currency Forecast(TProject *V, qint16 Ident, int Period)
{
    return filled_plans_detail::ForecastLine(V, Ident, Period);
}

// A quarterly production plan without an opening balance borrows 100
// dollars long-term (a credit over the two years) and 50 dollars short-term
// (a loan for the first year) in the first quarter at 30 roubles; the dollar
// rises to 32 in the second quarter and falls back to 31 in the third, where
// it stays. The credit is repaid 40 in the third quarter and 60 in the
// fifth, the loan wholly in the fourth.
//
//   quarter  rate  credit debt             loan debt              difference
//   1        30    100 × 30 = 3 000        50 × 30 = 1 500        -
//   2        32    100 × 32 = 3 200        50 × 32 = 1 600        loss 150 × 2 = 300
//   3        31    60 × 31 = 1 860         50 × 31 = 1 550        gain 150 × 1 = 150
//   4        31    1 860                   0 (repaid 1 550)       -
//   5        31    0 (repaid 1 860)        0                      -
//
// The cash receives 4 500 in the first quarter and pays 40 × 31 = 1 240 in
// the third, 1 550 in the fourth and 1 860 in the fifth; the differences
// move no money. What it finally lacks, 150, is the net loss the profit
// carries.
TEST_F(CurrencyLoans, TheBorrowingLinesCarryTheDebtAtTheCurrentRateAndTheCashOnlyTheFlows)
{
    TProjectCreateStruct record = FilledPlanRecord(kFilledPlanKinds[0]);
    record.PrjCurrencyCode = kRoubleCurrencyCode;
    TProject *v = CreateProjectFromTemplate(&Manager, record);
    ASSERT_NE(v, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
    ASSERT_TRUE(v->GetCurrencyIsRouble());
    const double rates[] = {30, 30, 32, 31};
    for (int p = 0; p <= 3; ++p)
        Manager.DollarRates[v->GetDate(p)] = rates[p];

    TLoanItem *credit = DollarLoan(v, loNewCredit, 8, 100);
    TLoanItem *loan = DollarLoan(v, loNewLoan, 4, 50);
    ASSERT_NE(credit, nullptr);
    ASSERT_NE(loan, nullptr);
    ASSERT_TRUE(credit->GetOfLongDuration());
    ASSERT_FALSE(loan->GetOfLongDuration());
    credit->SetCreditReturn(3, Money(40));
    credit->SetCreditReturn(5, Money(60));
    loan->SetCreditReturn(4, Money(50));
    v->ParseFamilies();
    v->RecalcProject(-1, 0, v->GetRange());

    const struct {
        int Period;
        double LongTerm, ShortTerm, Loss, Gain, Cash;
    } expected[] = {
        {1, 100 * 30, 50 * 30, 0, 0, 150 * 30},
        {2, 100 * 32, 50 * 32, 150 * (32 - 30), 0, 150 * 30},
        {3, 60 * 31, 50 * 31, 0, 150 * (32 - 31), 150 * 30 - 40 * 31},
        {4, 60 * 31, 0, 0, 0, 150 * 30 - 40 * 31 - 50 * 31},
        {5, 0, 0, 0, 0, 150 * 30 - 150 * 31},
        {8, 0, 0, 0, 0, 150 * 30 - 150 * 31},
    };
    double netLoss = 0;
    for (const auto &e : expected) {
        SCOPED_TRACE("period " + std::to_string(e.Period));
        EXPECT_EQ(KindOf(PlanRow(v, 22, 32, 34), e.Period, 0), Money(e.Loss));
        EXPECT_EQ(KindOf(PlanRow(v, 22, 16, 32), e.Period, 0), Money(e.Gain));
        netLoss += e.Loss - e.Gain;
        EXPECT_EQ(Forecast(v, 5100, e.Period), Money(e.LongTerm));
        EXPECT_EQ(Forecast(v, 6100, e.Period), Money(e.ShortTerm));
        EXPECT_EQ(Forecast(v, 2601, e.Period), Money(e.Cash));
        EXPECT_EQ(Forecast(v, 2600, e.Period), Money(e.Cash));
        // The cash less the debts: what the profit lost on the rate so far.
        EXPECT_EQ(Forecast(v, 2960, e.Period), Money(e.Cash));
        EXPECT_EQ(Forecast(v, 7000, e.Period), Money(e.LongTerm + e.ShortTerm - netLoss));
    }
    const std::vector<Currency> direct = DirectCash::CashByPeriod(v);
    for (int t = 1; t <= v->GetRange(); ++t) {
        EXPECT_EQ(Forecast(v, 2600, t), direct[size_t(t)]) << "period " << t;
        EXPECT_EQ(Forecast(v, 7000, t), Forecast(v, 2960, t)) << "period " << t;
    }
}

} // namespace currency_loan_forecast
