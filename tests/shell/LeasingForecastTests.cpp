// The VAT of a leasing agreement in the forecast balance: the VAT to pay is
// paid to the lessor with the payment to pay, so that the cash pays both; it
// is a VAT on purchases, deducted from the VAT owed to the budget as it is
// paid, so that the budget pays the plan back what nothing else owes; and
// while it is not yet deducted it stands on the VAT line.
#include "ShippedTemplateFixtures.h"
#include "common/DirectCash.h"
#include "common/FilledPlans.h"

#include "core/RowValues.h"

namespace leasing_forecast {

using filled_plans_detail::ForecastLine;
using filled_plans_detail::Money;
using filled_plans_detail::PlanRow;

class LeasingForecast : public ShippedTemplates
{
protected:
    // A plan of the kind from its template, quarters of 2012 and 2013, with
    // an agreement of 1 200 over the first four quarters whose accrued
    // payments, a quarter of the cost each, are the payments to pay; in
    // roubles or in thousands of dollars.
    TLeasingItem *NewAgreement(const FilledPlanKind &Kind, bool Dollars = false)
    {
        V = CreateProjectFromTemplate(&Manager, FilledPlanRecord(Kind));
        if (!V)
            return nullptr;
        TLeasingItem *a = filled_plans_detail::NewLeasingAgreement(V, Dollars);
        if (!a)
            return nullptr;
        for (int t = 1; t <= 4; ++t)
            a->FindSubItem(llPaymentsToPay)->SetValue(t, Money(300));
        a->GetInfo(TInfoDst(), 709, 0, 0);
        return a;
    }
    void Recalculate() { V->RecalcProject(-1, 0, V->GetRange()); }

    TProject *V = nullptr;
};

// The agreement pays 300 a quarter and, at a VAT rate of Rate %, VAT of
// 3 x Rate a quarter with it. The VAT total of the taxes deducts that VAT:
// with nothing charged, the budget owes the plan each quarter's VAT, which a
// quarterly plan settles in the next quarter. So, by hand, for quarter t:
//   costs (the leasing payments)        300 for t <= 4, 0 after
//   cash                               -(300 + vat) x min(t, 4) + vat x min(t - 1, 4)
//   VAT line (paid, not yet got back)   vat for t <= 4, 0 after
//   retained earnings                  -300 x min(t, 4)
// with vat = 3 x Rate; the assets (cash and VAT) equal the losses. The
// program installs no currency directory and converts no money: an agreement
// in dollars, whose currency has no rate, brings each dollar in as a rouble.
TEST_F(LeasingForecast, TheVatToPayLeavesTheCashWithThePaymentAndComesBackFromTheBudget)
{
    const struct {
        const char *Name;
        const FilledPlanKind &Kind;
        double Rate;
        bool Copied;   // the accrued VAT copied once into the VAT to pay, else typed there
        bool Dollars = false;
    } cases[] = {
        {"production, copied once", kFilledPlanKinds[0], 20, true},
        {"production, typed", kFilledPlanKinds[0], 20, false},
        {"trade, copied once", kFilledPlanKinds[1], 20, true},
        {"production, VAT 0", kFilledPlanKinds[0], 0, true},
        {"production, thousands of dollars", kFilledPlanKinds[0], 20, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TLeasingItem *a = NewAgreement(c.Kind, c.Dollars);
        ASSERT_NE(a, nullptr) << (Messages.Count() ? qPrintable(Messages.Last().Text) : "");
        ASSERT_EQ(V->GetLookUpScaleValue(), 1000);
        a->FindSubItem(llTaxRate)->SetValue(1, Money(c.Rate));
        const double vat = 300 * c.Rate / 100;
        if (c.Copied)
            a->SetFlags(kLeasingCopyVATOnce, true);
        else
            for (int t = 1; t <= 4; ++t)
                a->FindSubItem(llPayValue)->SetValue(t, Money(vat));
        a->GetInfo(TInfoDst(), 709, 0, 0);
        Recalculate();
        EXPECT_FALSE(a->FlagSet(kLeasingCopyVATOnce));
        const qint16 expenses = qint16(GetExpensesFamilyNo(V->GetEntType()));
        for (int t = 1; t <= V->GetRange(); ++t) {
            SCOPED_TRACE("quarter " + std::to_string(t));
            const int paidQuarters = std::min(t, 4), refunds = std::clamp(t - 1, 0, 4);
            // The agreement's own lines and the costs.
            EXPECT_EQ(a->FindSubItem(llTaxValue)->Value(t), Money(t <= 4 ? vat : 0));
            EXPECT_EQ(a->FindSubItem(llPayValue)->Value(t), Money(t <= 4 ? vat : 0));
            // The payments with VAT, in the plan's thousands as the plan is shown.
            EXPECT_EQ(a->FindSubItem(llTotalWithNDS)->Value(t), Money(t <= 4 ? (300 + vat) / 1000 : 0));
            EXPECT_EQ(KindOf(PlanRow(V, expenses, 4, 55), t, 0), Money(t <= 4 ? 300 : 0));
            // The VAT the budget owes back, and what it pays back a quarter later.
            EXPECT_EQ(KindOf(PlanRow(V, 23, 0, 1), t, 0), Money(t <= 4 ? -vat : 0));
            EXPECT_EQ(KindOf(PlanRow(V, 23, 0, 1), t, 61), Money(t >= 2 && t <= 5 ? -vat : 0));
            // The forecast balance.
            const double cash = -(300 + vat) * paidQuarters + vat * refunds;
            const double vatLine = t <= 4 ? vat : 0;
            const double retained = -300.0 * paidQuarters;
            EXPECT_EQ(ForecastLine(V, 2600, t), Money(cash));
            EXPECT_EQ(ForecastLine(V, 2200, t), Money(vatLine));
            EXPECT_EQ(ForecastLine(V, 6200, t), Money(0));
            EXPECT_EQ(ForecastLine(V, 4700, t), Money(retained));
            EXPECT_EQ(ForecastLine(V, 2960, t), Money(cash + vatLine));
            EXPECT_EQ(ForecastLine(V, 7000, t), Money(retained));
        }
        const std::vector<Currency> direct = DirectCash::CashByPeriod(V);
        for (int t = 1; t <= V->GetRange(); ++t)
            EXPECT_EQ(ForecastLine(V, 2600, t), direct[size_t(t)]) << "quarter " << t;
        Manager.CloseAllProjects(true);
    }
}

} // namespace leasing_forecast
