// A monthly production plan of two years with wages, their contributions,
// the property tax and the profit tax, and no payment term typed: the terms
// every payment row starts with pay the wages, the contributions and the
// profit tax of a month in the month after, and the property tax of a quarter
// in the month after the quarter. What each row paid and what the forecast
// balance reads are compared with the figures worked out by hand.
#include "ForecastSteps.h"

#include "assets/ui/ContributionViews.h"
#include "assets/ui/OtherOperViews.h"
#include "assets/ui/TaxesViews.h"
#include "economics/ui/SalaryViews.h"
#include "views/InsertItemForms.h"

#include <QLineEdit>

#include <map>

using namespace Qt::StringLiterals;

namespace {

class DefaultTermsJourney : public ForecastPlanJourney
{
};

TEST_F(DefaultTermsJourney, WagesContributionsAndTaxesArePaidInTheMonthsTheirDefaultTermsName)
{
    TProject *p = NewMonthlyPlan(u"Сроки уплаты"_s, u"Производство"_s, u"Цех"_s, 2);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(p->GetRange(), 24);
    const int range = p->GetRange();

    // ---- the opening balance, in thousands: fixed assets of 1 200 and cash
    // of 1 800 against the charter capital of 3 000 ----
    auto *opening = Open<TFinInputForm>({u"Данные"_s, u"Исходный баланс"_s});
    ASSERT_NE(opening, nullptr);
    TypeOpening(opening, 1220, u"1200"_s);
    TypeOpening(opening, 2600, u"1800"_s);
    TypeOpening(opening, 4100, u"3000"_s);

    // ---- ten workers paid 30 each a month, typed in January and copied
    // along the row ----
    auto *staff = Open<TIOPromSalaryForm>({u"План"_s, u"Трудовые ресурсы"_s});
    ASSERT_NE(staff, nullptr);
    staff->resize(staff->parentWidget()->size());
    Idle();
    TKvorItem *workers = PlanRow(p, 21, 4, 33);
    ASSERT_NE(workers, nullptr);
    while (workers->GetCount() > 0)
        workers = dynamic_cast<TKvorItem *>(workers->GetItems(0));
    Type(staff, workers, 1, 1, u"10"_s);
    Type(staff, workers, 1, 2, u"30"_s);
    CopyAlongRow(staff, workers, 1, 1);
    CopyAlongRow(staff, workers, 1, 2);
    const double payroll = 300;
    for (int t = 1; t <= range; ++t)
        ASSERT_DOUBLE_EQ(Value(workers, t, 0), payroll * 1000) << "payroll of month " << t;

    // ---- the contributions: 22 % to the pension fund, 2.9 % and 5.1 % to
    // the social and medical funds, typed in the window the taxes window
    // opens, in January and along the rows ----
    auto *taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    QTest::mouseClick(taxes->sbInsurancePay, Qt::LeftButton);
    Idle();
    auto *insurance = ActiveWindowOnceShown<TfmInsurancePayments>();
    ASSERT_NE(insurance, nullptr) << WindowTitles().join(u'|').toStdString();
    insurance->resize(insurance->parentWidget()->size());
    Idle();
    for (auto [ident, rate] : {std::pair<qint16, QString>{105, u"22"_s}, {102, u"2,9"_s}, {103, u"5,1"_s}}) {
        TKvorItem *fund = PlanRow(p, 23, 6, ident);
        ASSERT_NE(fund, nullptr);
        Type(insurance, fund, 1, 1, rate);
        CopyAlongRow(insurance, fund, 1, 1);
    }
    const double contributions = payroll * 0.3;
    TKvorItem *contributed = PlanRow(p, 23, 6, 9);
    ASSERT_NE(contributed, nullptr);
    for (int t = 1; t <= range; ++t)
        ASSERT_NEAR(Value(contributed, t, 0), contributions * 1000, 0.00005) << "contributions of month " << t;

    // ---- an income of 1 000 a month in a row of the other income the user
    // adds (it bears no VAT) ----
    auto *other = Open<TIONonRealForm>({u"План"_s, u"Прочая деятельность"_s});
    ASSERT_NE(other, nullptr);
    pilot.Next(u"TInsertItemForm"_s, [](QWidget *w) {
        auto *d = static_cast<TInsertItemForm *>(w);
        // Beside the rent, not under it.
        ChooseInCombo(d->MastersBox(), u"Прочие доходы"_s);
        ASSERT_NE(d->ItemNameBox()->lineEdit(), nullptr);
        RetypeText(d->ItemNameBox()->lineEdit(), u"Доходы от участия в других организациях"_s);
        ClickButton(d, u"OK"_s);
    });
    ASSERT_TRUE(RowMenu(other, PlanRow(p, 22, 16, 4), u"Добавление статьи ..."_s));
    TKvorItem *dividendsIn = ChildNamed(other, u"Доходы от участия в других организациях"_s);
    ASSERT_NE(dividendsIn, nullptr);
    ASSERT_EQ(dividendsIn->GetParent(), PlanRow(p, 22, 16, 0)) << "among the other income";
    Type(other, dividendsIn, 1, 0, u"1000"_s);
    CopyAlongRow(other, dividendsIn, 1);
    for (int t = 1; t <= range; ++t)
        ASSERT_DOUBLE_EQ(Value(dividendsIn, t, 0), 1000000.0) << "income of month " << t;

    // ---- the property tax at 2.2 %, the profit tax at 20 %, typed in
    // January and along the rows of the taxes window ----
    TKvorItem *property = PlanRow(p, 23, 48, 9), *profitTax = PlanRow(p, 23, 64, 1);
    ASSERT_TRUE(property && profitTax);
    for (auto [tax, rate] : {std::pair<TKvorItem *, QString>{property, u"2,2"_s}, {profitTax, u"20"_s}}) {
        if (RowOf(taxes, tax) < 0) {
            QApplication::setActiveWindow(main);
            main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(taxes->parentWidget()));
            taxes->grItems->setFocus(Qt::MouseFocusReason);
            ClickExpandButton(taxes, tax->GetParent());
        }
        ASSERT_GE(RowOf(taxes, tax), 0) << tax->GetName().toStdString();
        Type(taxes, tax, 1, 0, rate);
        CopyAlongRow(taxes, tax, 1);
    }
    ExpectWholeRecalcAgrees(p, "the plan typed");
    // No term was typed: every payment row keeps the terms it started with.
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();

    // ---- by hand, in thousands. The property tax: the fixed assets stay at
    // 1 200, the average of each quarter and of the year too, so each
    // quarter's advance is 1 200 x 2.2 % / 4 = 6.6, and January settles the
    // year's 26.4 less the three advances: 6.6 again; it is accrued in the
    // months that close a quarter. The profit of a month: the income less the
    // wages, the contributions and the property tax; the profit tax is 20 %
    // of it, the year's profit being positive every month ----
    const auto propertyTax = [](int t) { return t > 0 && t % 3 == 0 ? 6.6 : 0.0; };
    const auto profit = [&](int t) { return 1000 - payroll - contributions - propertyTax(t); };
    const auto tax = [&](int t) { return profit(t) * 0.2; };
    ASSERT_DOUBLE_EQ(tax(1), 122.0);
    ASSERT_NEAR(tax(3), 120.68, 1e-9);
    // The default terms: the wages, the contributions and the profit tax of a
    // month are paid in the next month; the property tax of a quarter in the
    // month after it.
    const auto paidWages = [&](int t) { return t > 1 ? payroll : 0.0; };
    const auto paidContributions = [&](int t) { return t > 1 ? contributions : 0.0; };
    const auto paidTax = [&](int t) { return t > 1 ? tax(t - 1) : 0.0; };
    const auto paidProperty = [&](int t) { return propertyTax(t - 1); };

    TKvorItem *salaryTerms = PlanRow(p, 37, 0, 2);
    ASSERT_NE(salaryTerms, nullptr);
    for (int t = 1; t <= range; ++t) {
        SCOPED_TRACE("month " + std::to_string(t));
        EXPECT_NEAR(Value(property, t, 0), propertyTax(t) * 1000, 0.00005) << "property tax accrued";
        EXPECT_NEAR(Value(profitTax, t, 0), tax(t) * 1000, 0.00005) << "profit tax accrued";
        EXPECT_NEAR(Value(salaryTerms, t, 61), paidWages(t) * 1000, 0.00005) << "wages paid";
        EXPECT_NEAR(Value(contributed, t, 61), paidContributions(t) * 1000, 0.00005) << "contributions paid";
        EXPECT_NEAR(Value(property, t, 61), paidProperty(t) * 1000, 0.00005) << "property tax paid";
        EXPECT_NEAR(Value(profitTax, t, 61), paidTax(t) * 1000, 0.00005) << "profit tax paid";
    }

    // ---- the forecast balance in the months of a quarter's end, the month
    // after, December and January ----
    std::map<int, double> lines[25];
    for (int t : {3, 4, 12, 13}) {
        double cash = 1800, net = 0;
        for (int k = 1; k <= t; ++k) {
            cash += 1000 - paidWages(k) - paidContributions(k) - paidTax(k) - paidProperty(k);
            net += profit(k) - tax(k);
        }
        const double owed = payroll + contributions + tax(t) + propertyTax(t);
        lines[t] = {{1900, 1200},        {1220, 1200},        {2800, cash},        {2600, cash},
                    {2960, 1200 + cash}, {4100, 3000},        {4700, net},         {4000, net},
                    {4870, 3000 + net},  {6200, owed},        {6800, owed},        {7000, 3000 + net + owed}};
        EXPECT_NEAR(lines[t][2960], lines[t][7000], 0.0005) << "the hand figures balance in month " << t;
    }
    auto *forecast = Open<TBalancePlanForm>({u"План"_s, u"Аналитический прогнозный баланс"_s});
    ASSERT_NE(forecast, nullptr);
    for (int t : {3, 4, 12, 13})
        ExpectForecastLines(forecast, t, lines[t]);
    ExpectBalancedEveryPeriod(forecast, range);
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
}

} // namespace
