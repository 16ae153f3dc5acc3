// An agricultural plan of an enterprise that pays the unified agricultural
// tax, made by the wizard with «Плательщик ЕСХН» ticked and typed through its
// windows: a lathe held at the start whose costs the tax writes off in June
// and December, rent received every month, bank charges, the rate of the tax
// and the losses of past years typed in the window of its base with the
// totals from the start of the year on. The base, the tax accrued in the
// months that close June and December and paid in the months after the
// default terms name, and the forecast balance are read in four months
// against the figures worked out by hand. A plan switched off that tax and
// on again keeps a balanced forecast and no nameless payment row.
#include "ForecastSteps.h"

#include "assets/ui/FundsViews.h"
#include "assets/ui/OtherOperViews.h"
#include "assets/ui/PaymentTermsViews.h"
#include "assets/ui/TaxCorrectionViews.h"
#include "assets/ui/TaxesViews.h"
#include "assets/ui/WriteOffCostsViews.h"
#include "core/DateSerials.h"

#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

class AgroTaxJourney : public ForecastPlanJourney
{
protected:
    // Makes the row of the item shown in a tree window, its parents opened
    // by their tree buttons.
    template <class Form>
    void ShowRow(Form *F, TKvorItem *Item)
    {
        std::vector<TKvorItem *> path;
        for (TKvorItem *up = Item; up; up = up->GetParent())
            path.insert(path.begin(), up);
        QApplication::setActiveWindow(main);
        main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(F->parentWidget()));
        for (size_t k = 0; k + 1 < path.size(); ++k)
            if (RowOf(F, path[k]) >= 0 && RowOf(F, path[k + 1]) < 0) {
                F->grItems->setFocus(Qt::MouseFocusReason);
                ClickExpandButton(F, path[k]);
            }
        QStringList rows, up;
        for (int k = 0; k < F->ReflexCount(); ++k)
            rows << F->Reflectors(k)->Item()->GetName();
        for (TKvorItem *a : path)
            up << a->GetName();
        ASSERT_GE(RowOf(F, Item), 0) << Item->GetName().toStdString() << ": " << rows.join(u'|').toStdString() << " / "
                                     << up.join(u" > "_s).toStdString();
    }
    // The rent of Amount (thousands) typed in the first month of «Прочая
    // деятельность» and copied along its row.
    void TypeRent(TProject *P, const QString &Amount)
    {
        auto *other = Open<TIONonRealForm>({u"План"_s, u"Прочая деятельность"_s});
        ASSERT_NE(other, nullptr);
        TKvorItem *rent = PlanRow(P, 22, 16, 4);
        ASSERT_NE(rent, nullptr);
        Type(other, rent, 1, 0, Amount);
        CopyAlongRow(other, rent, 1);
        for (int t = 1; t <= P->GetRange(); ++t)
            ASSERT_DOUBLE_EQ(Value(rent, t, 0), Amount.toDouble() * 1000) << "rent of month " << t;
    }
    // "Вариант" / "Изменить ...": the wizard's second page with «Плательщик
    // ЕСХН» set to AgroTax; the variant the change leaves current.
    TProject *ChangeAgroTax(bool AgroTax)
    {
        pilot.Next(u"QDialog"_s, [=](QWidget *wizard) {
            ClickButton(wizard, u"Вперед >"_s);
            SetAgroTaxBox(wizard, AgroTax);
            ClickButton(wizard, u"OK"_s);
        });
        // The variant changed goes: the question whether to save it is answered no.
        pilot.Answer(u"Нет"_s);
        Choose({u"Вариант"_s, u"Изменить ..."_s});
        pilot.WaitDone();
        Idle();
        const QStringList asked = pilot.Messages();
        EXPECT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString();
        pilot.ClearSeen();
        return Current();
    }
    // The forecast balance window balances in every month, and its net
    // profit since the start is the rent less the tax accrued.
    void ExpectForecastOfRent(TProject *P, double Rent, double Tax, const char *After)
    {
        SCOPED_TRACE(After);
        auto *forecast = Open<TBalancePlanForm>({u"План"_s, u"Аналитический прогнозный баланс"_s});
        ASSERT_NE(forecast, nullptr);
        ExpectBalancedEveryPeriod(forecast, P->GetRange());
        for (int t : {5, 6, 7, 12}) {
            const double tax = t >= 6 ? Tax : 0;
            EXPECT_NEAR(ForecastShown(forecast, t)[4000], Rent * t - tax, 0.0005) << "net profit by month " << t;
        }
        forecast->close();
        Idle();
    }
    // The plan has the taxes of its regime and no other: with the unified
    // agricultural tax that tax alone, without it the profit tax and the
    // property tax. The tax page of the payment terms window names every row
    // it shows, the rows of those taxes among them and none of the others.
    void ExpectTaxesOfRegime(TProject *P, bool AgroTax)
    {
        EXPECT_EQ(P->SearchObject(23, 64, 2) != nullptr, AgroTax) << "the agricultural tax";
        EXPECT_EQ(P->SearchObject(23, 64, 1) != nullptr, !AgroTax) << "the profit tax";
        EXPECT_EQ(P->SearchObject(23, 48, 9) != nullptr, !AgroTax) << "the property tax";
        auto *terms = Open<TIOPrognosMoneyForm>({u"План"_s, u"Условия оплаты"_s});
        ASSERT_NE(terms, nullptr);
        auto *tabs = terms->PageControl->findChild<QTabBar *>();
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
        Idle();
        ASSERT_EQ(terms->PageControl->currentIndex(), 4);
        QStringList named;
        TQivDrawGrid *grid = terms->GetGrids(4);
        for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
            if (TReflector *r = terms->InternalGetReflex(4, row); r && r->Level() == 0)
                named << r->GetName();
        EXPECT_EQ(named.contains(u"Единый сельскохозяйственный налог"_s), AgroTax) << named.join(u'|').toStdString();
        EXPECT_EQ(named.contains(u"Налог на прибыль"_s), !AgroTax) << named.join(u'|').toStdString();
        EXPECT_FALSE(named.contains(QString())) << named.join(u'|').toStdString();
        terms->close();
        Idle();
    }
};

TEST_F(AgroTaxJourney, TheAgriculturalTaxOfAMonthlyPlanIsChargedHalfYearlyAndPaidByItsDefaultTerms)
{
    TProject *p = NewMonthlyPlan(u"Хозяйство"_s, u"Сельское хозяйство"_s, u"Нива"_s, 2, true);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_TRUE(p->GetAgroWithECXN());
    ASSERT_EQ(p->GetTimeType(), ttMONTH);
    ASSERT_EQ(p->GetRange(), 24);
    // Month 6 closes June, month 12 December (its date is 1 January).
    ASSERT_EQ(MonthOfDate(p->GetDate(6)), 7);
    ASSERT_EQ(MonthOfDate(p->GetDate(12)), 1);

    // ---- the opening balance, in thousands: the lathe's 1 000 and the cash
    // of 700 against the charter capital of 1 700 ----
    auto *opening = Open<TFinInputForm>({u"Данные"_s, u"Исходный баланс"_s});
    ASSERT_NE(opening, nullptr);
    TypeOpening(opening, 1220, u"1000"_s);
    TypeOpening(opening, 2600, u"700"_s);
    TypeOpening(opening, 4100, u"1700"_s);

    // ---- a lathe held at the start: cost 1 000, a life of 20 months, so
    // 5 % of its cost, 50 a month in months 1 to 20 ----
    TKvorItem *lathe = nullptr;
    TOldFundsForm *held = AddHeldLathe(lathe);
    ASSERT_NE(lathe, nullptr);
    Type(held, lathe, 0, 0, u"1000"_s);
    ASSERT_DOUBLE_EQ(Value(lathe, 1, 0), 50000.0) << "depreciation of a month";
    EXPECT_DOUBLE_EQ(Value(lathe, 21, 0), 0.0) << "worn out after month 20";

    // ---- its costs written off for the tax: 400 in June, 600 in December,
    // typed in the window the depreciation window opens ----
    auto *depreciation = Open<TDepreciationForm>({u"План"_s, u"Амортизационные отчисления"_s});
    ASSERT_NE(depreciation, nullptr);
    ASSERT_TRUE(depreciation->sbOSCostsToECXN->isVisible());
    QTest::mouseClick(depreciation->sbOSCostsToECXN, Qt::LeftButton);
    Idle();
    auto *writeOff = ActiveWindowOnceShown<TfmWriteOffCostsOS>();
    ASSERT_NE(writeOff, nullptr) << WindowTitles().join(u'|').toStdString();
    ShowRow(writeOff, lathe);
    Type(writeOff, lathe, 6, 0, u"400"_s);
    Type(writeOff, lathe, 12, 0, u"600"_s);
    EXPECT_DOUBLE_EQ(Value(lathe, 6, 23), 400000.0);
    EXPECT_DOUBLE_EQ(Value(lathe, 12, 23), 600000.0);
    ExpectWholeRecalcAgrees(p, "the write-offs typed");

    // ---- rent of 1 000 a month; bank charges of 100 in March and September ----
    TypeRent(p, u"1000"_s);
    auto *other = ActiveWindow<TIONonRealForm>();
    ASSERT_NE(other, nullptr);
    TKvorItem *bank = PlanRow(p, 22, 32, 19);
    ASSERT_NE(bank, nullptr);
    Type(other, bank, 3, 0, u"100"_s);
    Type(other, bank, 9, 0, u"100"_s);
    ExpectWholeRecalcAgrees(p, "the other income and expenses typed");

    // ---- the tax (the plan has no profit tax, no property tax): 6 % typed every month ----
    auto *taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    TKvorItem *agroTax = PlanRow(p, 23, 64, 2);
    ASSERT_NE(agroTax, nullptr);
    EXPECT_EQ(agroTax->GetName(), u"Единый сельскохозяйственный налог"_s);
    ShowRow(taxes, agroTax);
    for (int t = 1; t <= 24; ++t)
        Type(taxes, agroTax, t, 0, u"6"_s);
    EXPECT_DOUBLE_EQ(Value(agroTax, 12, 95), 0.06);
    ExpectWholeRecalcAgrees(p, "the rate of the tax typed");

    // ---- the window of the tax base, from the taxes window's button: the
    // losses of past years typed as totals from the start of the year, 120
    // by February and 200 by April (80 of them April's own) ----
    ASSERT_TRUE(taxes->sbNalProfit->isVisible());
    QTest::mouseClick(taxes->sbNalProfit, Qt::LeftButton);
    Idle();
    auto *base = ActiveWindowOnceShown<TECXNProfitForm>();
    ASSERT_NE(base, nullptr) << WindowTitles().join(u'|').toStdString();
    TKvorItem *byCalculation = PlanRow(p, 24, 128, 3), *written = PlanRow(p, 24, 128, 9), *losses = PlanRow(p, 24, 128, 10),
              *sumBase = PlanRow(p, 24, 128, 5), *sumTax = PlanRow(p, 24, 128, 6);
    ASSERT_TRUE(byCalculation && written && losses && sumBase && sumTax);
    ASSERT_TRUE(base->buYearTotal->isVisible());
    ASSERT_FALSE(base->buYearTotal->isChecked());
    QTest::mouseClick(base->buYearTotal, Qt::LeftButton);
    Idle();
    ASSERT_TRUE(base->buYearTotal->isChecked());
    EXPECT_TRUE(base->lbNI->isVisible());
    Type(base, losses, 2, 0, u"120"_s);
    Type(base, losses, 4, 0, u"200"_s);
    EXPECT_DOUBLE_EQ(Value(losses, 2, 0), 120000.0);
    EXPECT_DOUBLE_EQ(Value(losses, 3, 0), 0.0);
    EXPECT_DOUBLE_EQ(Value(losses, 4, 0), 80000.0);
    ExpectWholeRecalcAgrees(p, "the losses of past years typed");

    // ---- by hand, in thousands. The profit before tax of month t: the rent
    // less the lathe's depreciation and the bank charges. The base deducts
    // the write-offs and the losses typed; its total from the start of the
    // year is taxed at 6 % in June and December, December paying the year's
    // tax less June's. The default terms pay June's tax in July and
    // December's in March ----
    const auto profit = [](int t) { return 1000.0 - (t <= 20 ? 50 : 0) - (t == 3 || t == 9 ? 100 : 0); };
    const auto writtenOff = [](int t) { return t == 6 ? 400.0 : t == 12 ? 600.0 : 0.0; };
    const auto lost = [](int t) { return t == 2 ? 120.0 : t == 4 ? 80.0 : 0.0; };
    const auto firstOfYear = [](int t) { return t <= 12 ? 1 : 13; };
    const auto yearBase = [&](int t) {
        double sum = 0;
        for (int k = firstOfYear(t); k <= t; ++k)
            sum += profit(k) - writtenOff(k) - lost(k);
        return sum;
    };
    // June: (6 x 950 - 100) - 400 - 200 = 5 000; December: (12 x 950 - 200) - 1 000 - 200 = 10 000.
    ASSERT_DOUBLE_EQ(yearBase(6), 5000.0);
    ASSERT_DOUBLE_EQ(yearBase(12), 10000.0);
    const auto yearTax = [&](int t) { return t % 6 == 0 ? yearBase(t) * 0.06 : 0.0; };
    const auto accrued = [&](int t) { return t % 12 == 0 ? yearTax(t) - yearTax(t - 6) : yearTax(t); };
    const auto paid = [&](int t) { return t % 12 == 7 ? accrued(t - 1) : t % 12 == 3 && t > 12 ? accrued(t - 3) : 0.0; };
    ASSERT_DOUBLE_EQ(accrued(6), 300.0);
    ASSERT_DOUBLE_EQ(accrued(12), 300.0);

    // The window's rows, months 6, 7, 12 and 15, as the window shows them
    // with the totals from the start of the year, then without.
    const int months[] = {6, 7, 12, 15};
    for (int t : months) {
        double ownProfitSum = 0, lostSum = 0;
        for (int k = firstOfYear(t); k <= t; ++k) {
            ownProfitSum += profit(k);
            lostSum += lost(k);
        }
        EXPECT_DOUBLE_EQ(Shown(base, byCalculation, t, 0), ownProfitSum) << "base by calculation, month " << t;
        EXPECT_DOUBLE_EQ(Shown(base, losses, t, 0), lostSum) << "losses of past years, month " << t;
        EXPECT_DOUBLE_EQ(Shown(base, written, t, 0), writtenOff(t)) << "costs written off, month " << t;
        EXPECT_DOUBLE_EQ(Shown(base, sumBase, t, 0), yearBase(t)) << "base from the year's start, month " << t;
        EXPECT_DOUBLE_EQ(Shown(base, sumTax, t, 0), yearTax(t)) << "tax from the year's start, month " << t;
        EXPECT_DOUBLE_EQ(Shown(base, agroTax, t, 0), accrued(t)) << "tax to pay, month " << t;
    }
    QTest::mouseClick(base->buYearTotal, Qt::LeftButton);
    Idle();
    EXPECT_FALSE(base->lbNI->isVisible());
    for (int t : months) {
        EXPECT_DOUBLE_EQ(Shown(base, byCalculation, t, 0), profit(t)) << "base by calculation, month " << t;
        EXPECT_DOUBLE_EQ(Shown(base, losses, t, 0), lost(t)) << "losses of past years, month " << t;
        EXPECT_DOUBLE_EQ(Value(agroTax, t, 61), paid(t) * 1000) << "tax paid, month " << t;
    }
    EXPECT_DOUBLE_EQ(Value(agroTax, 15, 61), 300000.0) << "December's tax paid in March";
    // The computed rows take no figure.
    for (TKvorItem *row : {byCalculation, written, sumBase, sumTax, agroTax})
        EXPECT_FALSE(EditorOpensIn(base->grItems, ColOf(base, 6, 0), RowOf(base, row))) << row->GetName().toStdString();

    // ---- the taxes of the regime, and in the payment terms every tax row named ----
    ExpectTaxesOfRegime(p, true);

    // ---- the forecast balance ----
    std::map<int, double> lines[25];
    for (int t : months) {
        const double fixedAssets = 1000 - 50.0 * std::min(t, 20);
        double cash = 700, net = 0, owed = 0;
        for (int k = 1; k <= t; ++k) {
            cash += 1000 - (k == 3 || k == 9 ? 100 : 0) - paid(k);
            net += profit(k) - accrued(k);
            owed += accrued(k) - paid(k);
        }
        lines[t] = {{1900, fixedAssets}, {1220, fixedAssets}, {2800, cash},       {2600, cash},
                    {2960, fixedAssets + cash}, {4100, 1700}, {4700, net},       {4000, net},
                    {4870, 1700 + net},   {6200, owed},       {6800, owed},       {7000, 1700 + net + owed}};
        EXPECT_NEAR(lines[t][2960], lines[t][7000], 0.0005) << "the hand figures balance in month " << t;
    }
    auto *forecast = Open<TBalancePlanForm>({u"План"_s, u"Аналитический прогнозный баланс"_s});
    ASSERT_NE(forecast, nullptr);
    for (int t : months)
        ExpectForecastLines(forecast, t, lines[t]);
    ExpectBalancedEveryPeriod(forecast, p->GetRange());
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
}

// An agricultural plan switched off the unified agricultural tax in the
// variant's characteristics and on again: each time it has the taxes of its
// regime and their payment rows, every one named, and a balanced forecast.
TEST_F(AgroTaxJourney, APlanSwitchedOffTheAgriculturalTaxAndOnAgainStaysBalanced)
{
    TProject *p = NewMonthlyPlan(u"Смена налога"_s, u"Сельское хозяйство"_s, u"Колос"_s, 1, true);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(p->GetRange(), 12);
    TypeRent(p, u"1000"_s);
    auto *taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    TKvorItem *agroTax = PlanRow(p, 23, 64, 2);
    ASSERT_NE(agroTax, nullptr);
    ShowRow(taxes, agroTax);
    Type(taxes, agroTax, 6, 0, u"6"_s);
    // 6 000 of rent by June, 6 % of it.
    EXPECT_DOUBLE_EQ(Value(agroTax, 6, 0), 360000.0);
    EXPECT_DOUBLE_EQ(Value(agroTax, 7, 61), 360000.0);
    ExpectForecastOfRent(p, 1000, 360, "with the tax");
    taxes->close();
    Idle();

    // Off: the profit tax and the property tax are the plan's, the
    // agricultural tax is gone, and nothing is charged (no rate typed).
    p = ChangeAgroTax(false);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_FALSE(p->GetAgroWithECXN());
    ExpectTaxesOfRegime(p, false);
    ExpectWholeRecalcAgrees(p, "the tax switched off");
    ExpectForecastOfRent(p, 1000, 0, "without the tax");

    // On again: the tax's rows come back, without a rate, and its base window opens.
    p = ChangeAgroTax(true);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_TRUE(p->GetAgroWithECXN());
    ExpectTaxesOfRegime(p, true);
    agroTax = PlanRow(p, 23, 64, 2);
    ASSERT_NE(agroTax, nullptr);
    ExpectWholeRecalcAgrees(p, "the tax switched on again");
    ExpectForecastOfRent(p, 1000, 0, "with the tax again, no rate");
    taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    ShowRow(taxes, agroTax);
    Type(taxes, agroTax, 6, 0, u"6"_s);
    EXPECT_DOUBLE_EQ(Value(agroTax, 6, 0), 360000.0);
    ExpectForecastOfRent(p, 1000, 360, "with the tax and its rate again");
    ASSERT_TRUE(taxes->sbNalProfit->isVisible());
    QTest::mouseClick(taxes->sbNalProfit, Qt::LeftButton);
    Idle();
    EXPECT_NE(ActiveWindowOnceShown<TECXNProfitForm>(), nullptr) << WindowTitles().join(u'|').toStdString();
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
}

} // namespace
