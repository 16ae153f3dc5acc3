// Journey 5: a monthly plan of three years typed through the windows with
// the fixed assets it holds, buys and sells, a share issue and dividends
// declared in one month and paid in a later one, and no payment term typed;
// its forecast balance read line by line in six months against the figures
// worked out by hand from what was typed. An
// asset held at the start wears out in the fourteenth month and leaves the
// books with its cost and wear together; a machine bought in the third month
// is sold in the twentieth: its price comes into the cash with its VAT, which
// is paid to the budget over the months of the next quarter, its residual
// value leaves the fixed assets and the difference is an other income.
#include "ForecastSteps.h"

#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/ui/FundsViews.h"
#include "assets/ui/InvestViews.h"
#include "assets/ui/OPFSaleViews.h"

#include <QLabel>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class ForecastJourney : public ForecastPlanJourney
{
};

TEST_F(ForecastJourney, AThreeYearPlanWithAssetsWornOutBoughtAndSoldReadsAsWorkedOutByHand)
{
    TProject *p = NewMonthlyPlan(u"Три года"_s, u"Производство"_s, u"Мастерская"_s, 3);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(p->GetTimeType(), ttMONTH);
    ASSERT_EQ(p->GetRange(), 36);

    // ---- the opening balance, in thousands: the fixed assets of 1 400 and
    // the cash of 1 000 against the charter capital of 2 000 and retained
    // earnings of 400 ----
    auto *opening = Open<TFinInputForm>({u"Данные"_s, u"Исходный баланс"_s});
    ASSERT_NE(opening, nullptr);
    // The check of the balance in the window's status bar, as it reads,
    // without the blanks between the digits: the assets against the
    // liabilities and what one exceeds the other by.
    QLabel *check = nullptr;
    for (QLabel *label : opening->findChildren<QLabel *>())
        if (label->isVisible() && label->text().startsWith(u"А:"_s))
            check = label;
    ASSERT_NE(check, nullptr) << "no check of the balance";
    const auto reads = [check] {
        QString text = check->text();
        text.remove(QRegularExpression(u"[\\s\\x{00A0}]"_s));
        EXPECT_GE(check->width(), check->fontMetrics().horizontalAdvance(check->text().trimmed()))
            << "the check is cut: " << check->text().toStdString();
        return text;
    };
    EXPECT_EQ(reads(), u"А:0,0000П:0,0000"_s);
    TypeOpening(opening, 1220, u"1400"_s);
    TypeOpening(opening, 2600, u"1000"_s);
    EXPECT_EQ(reads(), u"А:2400,0000П:0,0000А>Пна2400,0000"_s);
    TypeOpening(opening, 4100, u"2000"_s);
    EXPECT_EQ(reads(), u"А:2400,0000П:2000,0000А>Пна400,0000"_s);
    TypeOpening(opening, 4700, u"500"_s);
    EXPECT_EQ(reads(), u"А:2400,0000П:2500,0000П>Ана100,0000"_s);
    TypeOpening(opening, 4700, u"400"_s);
    EXPECT_EQ(reads(), u"А:2400,0000П:2400,0000"_s);
    for (auto [line, value] : {std::pair<qint16, double>{1220, 1400}, {2600, 1000}, {4100, 2000}, {4700, 400}})
        ASSERT_DOUBLE_EQ(Value(p->SearchObject(104, 0, line), 0, 0), value * 1000) << "opening line " << line;

    // ---- a lathe held at the start: cost 2 000, worn 600, a life of 20
    // months, so 5 % of its cost, 100 a month, until it is worn out at the
    // end of the fourteenth month ----
    TKvorItem *lathe = nullptr;
    TOldFundsForm *held = AddHeldLathe(lathe);
    ASSERT_NE(lathe, nullptr);
    // The life typed in the dialog gives the rate of every month.
    ASSERT_DOUBLE_EQ(Value(lathe, 1, 2), 5.0) << "rate of a month";
    Type(held, lathe, 0, 0, u"2000"_s);
    Type(held, lathe, 0, 1, u"600"_s);
    ASSERT_DOUBLE_EQ(Value(lathe, 0, 1), 2000000.0) << "cost of the lathe";
    ASSERT_DOUBLE_EQ(Value(lathe, 0, 3), 600000.0) << "wear of the lathe";
    EXPECT_DOUBLE_EQ(Value(lathe, 1, 0), 100000.0) << "depreciation of a month";
    EXPECT_DOUBLE_EQ(Value(lathe, 14, 3), 2000000.0) << "worn out in the fourteenth month";
    EXPECT_DOUBLE_EQ(Value(lathe, 15, 1), 0.0) << "gone in the fifteenth";

    // ---- a milling machine bought for 1 200 in the third month, put into
    // service in it, with a life of 20 months (60 a month) and for sale ----
    auto *invest = Open<TInvestForm>({u"План"_s, u"Приобретение основных средств"_s});
    ASSERT_NE(invest, nullptr);
    ASSERT_GE(invest->ReflexCount(), 2);
    // The machine stands in a group of its own, «Оборудование», which the
    // sale window lists closed.
    TKvorItem *equipment = AddFundsGroup(invest, invest->Reflectors(1)->Item(), u"Оборудование"_s);
    ASSERT_NE(equipment, nullptr);
    AnswerFundsDialog(u"TInsertNewFundsDlg"_s, u"Фрезерный станок"_s, 1, 8, true);
    RowMenu(invest, equipment, u"Добавление статьи ..."_s);
    TKvorItem *mill = ChildNamed(invest, u"Фрезерный станок"_s);
    ASSERT_NE(mill, nullptr);
    Type(invest, mill, 3, 0, u"1200"_s);
    PressOn(invest, mill, Qt::Key_Return, Qt::ControlModifier);
    QComboBox *dates = invest->cbDate->Combo();
    ASSERT_TRUE(dates->isVisible()) << "the date command is off";
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(dates, Qt::Key_Down);
    QTest::keyClick(dates, Qt::Key_Return);
    Idle();
    ASSERT_EQ(dynamic_cast<TNewFundsItem *>(mill)->InvestSt()->GetIDate(), 3);
    EXPECT_DOUBLE_EQ(Value(mill, 3, 1), 1200000.0) << "in service in the third month";
    EXPECT_DOUBLE_EQ(Value(mill, 3, 0), 60000.0) << "depreciated from the third month";

    // ---- sold in the twentieth month for 300: the window proposes selling
    // it whole, its cost of 1 200 and its wear of 17 months, 1 020 ----
    auto *sale = Open<TOPFSaleForm>({u"План"_s, u"Реализация основных средств"_s});
    ASSERT_NE(sale, nullptr);
    ASSERT_TRUE(dynamic_cast<TCustomFundsItem *>(mill)->Options().Contains(pioForSale));
    // The groups above the machine opened one by one, as a user opens them.
    std::vector<TKvorItem *> path;
    for (TKvorItem *up = mill->GetParent(); up; up = up->GetParent())
        path.insert(path.begin(), up);
    path.push_back(mill);
    QApplication::setActiveWindow(main);
    main->MdiArea()->setActiveSubWindow(sale);
    Idle();
    for (size_t k = 0; k + 1 < path.size(); ++k)
        if (RowOf(sale, path[k]) >= 0 && RowOf(sale, path[k + 1]) < 0) {
            sale->grItems->setFocus(Qt::MouseFocusReason);
            ClickExpandButton(sale, path[k]);
        }
    if (RowOf(sale, mill) < 0) {
        QStringList rows, up;
        for (int k = 0; k < sale->ReflexCount(); ++k)
            rows << sale->Reflectors(k)->Item()->GetName();
        for (TKvorItem *a : path)
            up << u"%1 (%2, %3) %4"_s.arg(a->GetName()).arg(a->GetGroupNo()).arg(a->GetIdentNo()).arg(a->GetFlags(), 0, 16);
        FAIL() << "the machine is not listed for sale: " << rows.join(u'|').toStdString() << " / "
               << up.join(u" > "_s).toStdString();
    }
    Type(sale, mill, 20, 0, u"300"_s);
    EXPECT_DOUBLE_EQ(Value(mill, 20, 6), 1200000.0) << "cost of what is sold";
    EXPECT_DOUBLE_EQ(Value(mill, 20, 7), 1020000.0) << "wear of what is sold";
    EXPECT_DOUBLE_EQ(Value(mill, 20, 1), 0.0) << "gone in the twentieth month";

    // ---- a share issue of 500 in the fifth month ----
    auto *flows = Open<TPrimaryGridForm>({u"План"_s, u"Прочие притоки и оттоки денежных средств"_s});
    ASSERT_NE(flows, nullptr);
    auto *shares = dynamic_cast<TKvorItem *>(p->SearchObject(31, 16, 1));
    ASSERT_NE(shares, nullptr);
    Type(flows, shares, 5, 0, u"500"_s);
    EXPECT_DOUBLE_EQ(Value(shares, 5, 0), 500000.0);

    // ---- dividends of 50 in the twenty-fourth month ----
    auto *useOfProfit = Open<TPrimaryGridForm>({u"План"_s, u"Использование прибыли"_s});
    ASSERT_NE(useOfProfit, nullptr);
    auto *dividends = dynamic_cast<TKvorItem *>(p->SearchObject(34, 96, 21));
    ASSERT_NE(dividends, nullptr);
    if (RowOf(useOfProfit, dividends) < 0) {
        // The distribution of the net profit, opened by its tree button.
        QApplication::setActiveWindow(main);
        main->MdiArea()->setActiveSubWindow(useOfProfit);
        useOfProfit->grItems->setFocus(Qt::MouseFocusReason);
        ClickExpandButton(useOfProfit, dividends->GetParent());
    }
    Type(useOfProfit, dividends, 24, 0, u"50"_s);
    EXPECT_DOUBLE_EQ(Value(dividends, 24, 0), 50000.0);

    // No tax is charged on what was typed: the plan has no tax rate typed
    // and its results are losses.
    for (auto [group, ident] : {std::pair<qint16, qint16>{48, 9}, {64, 1}})
        for (int t = 1; t <= 36; ++t)
            ASSERT_EQ(Value(p->SearchObject(23, group, ident), t, 0), 0.0) << "tax (" << group << ", " << ident
                                                                           << ") in month " << t;
    // ---- the dividends paid in the thirtieth month ----
    // Declared by the use of profit, owed until the other cash flows pay
    // them: the payment leaves the cash and pays off what is owed, it is not
    // a second use of the profit.
    auto *paidOut = dynamic_cast<TKvorItem *>(p->SearchObject(31, 32, 1));
    ASSERT_NE(paidOut, nullptr);
    QApplication::setActiveWindow(main);
    main->MdiArea()->setActiveSubWindow(flows);
    Type(flows, paidOut, 30, 0, u"50"_s);
    EXPECT_DOUBLE_EQ(Value(paidOut, 30, 0), 50000.0);

    ExpectWholeRecalcAgrees(p, "the plan typed");

    // ---- the forecast balance by hand, in thousands ----
    // The lathe: 100 a month of depreciation in months 1 to 14; then its cost
    // and wear leave together. The mill: 1 200 paid and put into service in
    // month 3, 60 a month in months 3 to 19, sold in month 20 for 300 with
    // a residual value of 1 200 - 1 020 = 180: an other income of 120. The
    // sale bears the VAT a new plan charges, the general rate of the sale's
    // year (the plan begins with the year after the wizard's today: 20 % to
    // 2025, 22 % from 2026): received with the price, owed to the budget and
    // paid a third a month in months 22 to 24 (the VAT of the third quarter
    // of the second year).
    int saleYear = 0, saleMonth = 0, saleDay = 0;
    DecodeDate(p->GetDate(19), saleYear, saleMonth, saleDay);
    const double vatRate = saleYear >= 2026 ? 0.22 : 0.20;
    const double saleVAT = 300 * vatRate;
    const auto latheDepreciated = [](int t) { return 100.0 * std::min(t, 14); };
    const auto millDepreciated = [](int t) { return t < 3 ? 0.0 : 60.0 * (std::min(t, 19) - 2); };
    std::map<int, double> lines[37];
    for (int t : {2, 14, 15, 21, 27, 36}) {
        const double fixedAssets = 1400 - latheDepreciated(t) + (t >= 3 && t < 20 ? 1200 - millDepreciated(t) : 0);
        const double vatReceived = t >= 20 ? saleVAT : 0, vatPaid = saleVAT / 3 * std::clamp(t - 21, 0, 3);
        const double vatOwed = vatReceived - vatPaid;
        const double cash = 1000 - (t >= 3 ? 1200 : 0) + (t >= 5 ? 500 : 0) + (t >= 20 ? 300 : 0) - (t >= 30 ? 50 : 0) +
                            vatReceived - vatPaid;
        const double profit = -latheDepreciated(t) - millDepreciated(t) + (t >= 20 ? 300 - (1200 - 1020) : 0);
        const double used = t >= 24 ? 50 : 0;
        const double dividendsOwed = t >= 24 && t < 30 ? 50 : 0;
        const double retained = 400 + profit - used;
        const double charter = 2000 + (t >= 5 ? 500 : 0);
        lines[t] = {{1900, fixedAssets},       {1220, fixedAssets},        {2800, cash},     {2600, cash},
                    {2960, fixedAssets + cash}, {4870, charter + retained}, {4100, charter}, {4700, retained},
                    {4650, 400},               {4000, profit},             {4750, used},
                    {6800, vatOwed + dividendsOwed},
                    {6200, vatOwed + dividendsOwed},
                    {7000, charter + retained + vatOwed + dividendsOwed}};
    }
    auto *forecast = Open<TBalancePlanForm>({u"План"_s, u"Аналитический прогнозный баланс"_s});
    ASSERT_NE(forecast, nullptr);
    for (int t : {2, 14, 15, 21, 27, 36}) {
        EXPECT_NEAR(lines[t][2960], lines[t][7000], 0.0005) << "the hand figures balance in month " << t;
        ExpectForecastLines(forecast, t, lines[t]);
    }
    // Every month: the assets total reads as the liabilities total.
    ExpectBalancedEveryPeriod(forecast, p->GetRange());
}

} // namespace
