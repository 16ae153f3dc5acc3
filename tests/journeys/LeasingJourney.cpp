// Journey 6: a leasing agreement of a quarterly plan typed through the
// leasing window, and the forecast balance read line by line against the
// figures worked out by hand. A machine of 1 200 is leased over the first
// four quarters of two years: the lessor's depreciation, a quarter of the
// cost, is copied into the payments to pay; the VAT rate typed after the
// payments charges the accrued VAT, and the VAT is copied once into the VAT
// to pay. The VAT leaves the cash with the payment and is a VAT on purchases
// the budget pays back.
#include "ForecastSteps.h"

#include "loans/LeasingItems.h"
#include "loans/ui/LeasingDlgs.h"
#include "loans/ui/LeasingForms.h"

#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace {

class LeasingJourney : public ForecastPlanJourney
{
protected:
    // Types a figure into the agreement's line Ident, period P, of the leasing window.
    void TypeLine(TfmLeasings *F, qint16 Ident, int P, const QString &Text)
    {
        TCustomLeasingItem *line = F->CurrentLeasing()->FindSubItem(Ident);
        const int row = RowOf(F, line);
        ASSERT_GE(row, 0) << "line " << Ident << " is not shown";
        QApplication::setActiveWindow(main);
        TypeFigure(F->grItems, F->ColumnOfLeasingPeriod(P), row, Text);
        Idle();
    }
    // What the window's row of line Ident reads in period P (in the plan's thousands).
    static double ShownLine(TfmLeasings *F, qint16 Ident, int P)
    {
        return Shown(F, F->CurrentLeasing()->FindSubItem(Ident), P, 0);
    }
};

TEST_F(LeasingJourney, ALeasedMachinesVatLeavesTheCashWithItsPaymentsAndComesBackFromTheBudget)
{
    // ---- a quarterly production plan of two years, counted in thousands ----
    TProject *p = NewPlanByWizard(u"Лизинг станка"_s, u"Производство"_s, u"Завод"_s, [](QWidget *Wizard) {
        ChooseInCombo(Wizard->findChild<QComboBox *>(u"comboInterval"_s), u"Квартал"_s);
        KeyInto(Wizard->findChild<QWidget *>(u"EUpDown"_s), Qt::Key_Up);
    });
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(p->GetTimeType(), ttQUARTER);
    ASSERT_EQ(p->GetRange(), 8);

    // ---- the opening balance: cash of 2 000 against the charter capital ----
    auto *opening = Open<TFinInputForm>({u"Данные"_s, u"Исходный баланс"_s});
    ASSERT_NE(opening, nullptr);
    TypeOpening(opening, 2600, u"2000"_s);
    TypeOpening(opening, 4100, u"2000"_s);

    // ---- the agreement: a machine of 1 200 over the first four quarters ----
    auto *leasing = Open<TfmLeasings>({u"План"_s, u"Лизинг"_s});
    ASSERT_NE(leasing, nullptr);
    pilot.Next(u"TfmAddOneLeasing"_s, [](QWidget *w) {
        auto *d = static_cast<TfmOneLeasing *>(w);
        for (auto [edit, text] : {std::pair{d->edName, u"Станок"_s}, std::pair{d->edCreditor, u"Лизинг-Центр"_s},
                                  std::pair{d->edObject, u"Станок"_s}, std::pair{d->edCost, u"1200"_s}})
            RetypeText(edit, text);
        // The last period: the fourth quarter, the fourth entry of the list.
        d->cbStopLookUp->setFocus();
        QTest::keyClick(d->cbStopLookUp, Qt::Key_Home);
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(d->cbStopLookUp, Qt::Key_Down);
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(leasing->buAdd, Qt::LeftButton);
    Idle();
    TLeasingItem *agreement = leasing->CurrentLeasing();
    ASSERT_NE(agreement, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(agreement->BeginDateIndex(), 1);
    ASSERT_EQ(agreement->EndDateIndex(), 4);
    // The norm is spread over the four quarters: a quarter of the cost
    // accrues to the lessor each quarter; nothing else is typed.
    for (int t = 1; t <= 4; ++t)
        ASSERT_DOUBLE_EQ(ShownLine(leasing, llCountedPayments, t), 300) << "accrued, quarter " << t;

    // ---- the accrued payments copied into the payments to pay ----
    QTest::mouseClick(leasing->btnCopy, Qt::LeftButton, {}, QPoint(4, leasing->btnCopy->height() / 2));
    Idle();
    auto *expense = dynamic_cast<TKvorItem *>(p->SearchObject(21, 4, 55));
    ASSERT_NE(expense, nullptr);
    for (int t = 1; t <= 8; ++t) {
        if (t <= 4)
            EXPECT_DOUBLE_EQ(ShownLine(leasing, llPaymentsToPay, t), 300) << "to pay, quarter " << t;
        EXPECT_DOUBLE_EQ(Value(expense, t, 0), t <= 4 ? 300000 : 0) << "costs, quarter " << t;
    }
    ExpectWholeRecalcAgrees(p, "the payments copied");

    // ---- the VAT copied while no rate is typed: no VAT to pay ----
    QTest::mouseClick(leasing->btnNDS, Qt::LeftButton);
    Idle();
    for (int t = 1; t <= 4; ++t)
        EXPECT_DOUBLE_EQ(ShownLine(leasing, llPayValue, t), 0) << "VAT to pay, quarter " << t;

    // ---- the VAT rate of 20 % typed after the payments: the accrued VAT
    // follows, the VAT to pay stays as it was until it is copied ----
    TypeLine(leasing, llTaxRate, 1, u"20"_s);
    for (int t = 1; t <= 4; ++t) {
        EXPECT_DOUBLE_EQ(ShownLine(leasing, llTaxRate, t), 20) << "rate, quarter " << t;
        EXPECT_DOUBLE_EQ(ShownLine(leasing, llTaxValue, t), 60) << "accrued VAT, quarter " << t;
        EXPECT_DOUBLE_EQ(ShownLine(leasing, llPayValue, t), 0) << "VAT to pay, quarter " << t;
    }
    ExpectWholeRecalcAgrees(p, "the VAT rate typed");

    // The forecast balance without VAT to pay: the cash pays the payments alone.
    auto *forecast = Open<TBalancePlanForm>({u"План"_s, u"Аналитический прогнозный баланс"_s});
    ASSERT_NE(forecast, nullptr);
    for (int ident : {2200, 2600, 2960, 4700, 7000})
        ASSERT_TRUE(ForecastShown(forecast, 1).count(ident)) << "line " << ident << " is not shown";
    for (int t : {1, 4, 5}) {
        SCOPED_TRACE("no VAT to pay");
        const double cash = 2000 - 300.0 * std::min(t, 4), retained = -300.0 * std::min(t, 4);
        ExpectForecastLines(forecast, t,
                            {{2800, cash}, {2600, cash}, {2960, cash}, {4870, 2000 + retained}, {4100, 2000},
                             {4700, retained}, {4000, retained}, {7000, 2000 + retained}});
    }

    // ---- the VAT copied once into the VAT to pay ----
    main->MdiArea()->setActiveSubWindow(leasing);
    Idle();
    QTest::mouseClick(leasing->btnNDS, Qt::LeftButton);
    Idle();
    for (int t = 1; t <= 8; ++t) {
        if (t <= 4)
            EXPECT_DOUBLE_EQ(ShownLine(leasing, llPayValue, t), 60) << "VAT to pay, quarter " << t;
        EXPECT_DOUBLE_EQ(Value(expense, t, 0), t <= 4 ? 300000 : 0) << "costs, quarter " << t;
    }
    ExpectWholeRecalcAgrees(p, "the VAT copied");

    // ---- the forecast balance by hand, in thousands ----
    // Each of the first four quarters pays the lessor 300 and its VAT of 60
    // (20 % of 300); the costs are the 300. The VAT is a VAT on purchases:
    // with no VAT charged on sales, the budget owes the plan each quarter's
    // 60, which a quarterly plan settles in the next quarter (quarters 2 to
    // 5). Until it is paid back it stands on the VAT line. No tax is charged:
    // the plan has a loss and no rates typed.
    //   cash       2 000 - 360 x min(t, 4) + 60 x min(t - 1, 4)
    //   VAT        60 in quarters 1 to 4, 0 after
    //   retained   -300 x min(t, 4), the losses so far
    auto *taxesTotal = dynamic_cast<TKvorItem *>(p->SearchObject(23, 0, 1));
    ASSERT_NE(taxesTotal, nullptr);
    for (int t = 1; t <= 8; ++t) {
        EXPECT_DOUBLE_EQ(Value(taxesTotal, t, 0), t <= 4 ? -60000 : 0) << "VAT to the budget, quarter " << t;
        EXPECT_DOUBLE_EQ(Value(taxesTotal, t, 61), t >= 2 && t <= 5 ? -60000 : 0) << "VAT paid back, quarter " << t;
    }
    main->MdiArea()->setActiveSubWindow(forecast);
    Idle();
    for (int t : {1, 2, 4, 5, 8}) {
        const double cash = 2000 - 360.0 * std::min(t, 4) + 60.0 * std::clamp(t - 1, 0, 4);
        const double vat = t <= 4 ? 60 : 0;
        const double retained = -300.0 * std::min(t, 4);
        EXPECT_NEAR(cash + vat, 2000 + retained, 0.0005) << "the hand figures balance in quarter " << t;
        ExpectForecastLines(forecast, t,
                            {{2800, cash + vat}, {2200, vat}, {2600, cash}, {2960, cash + vat},
                             {4870, 2000 + retained}, {4100, 2000}, {4700, retained}, {4000, retained},
                             {7000, 2000 + retained}});
    }
    ExpectBalancedEveryPeriod(forecast, p->GetRange());
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
    p->SetDirty(false);
    CloseVariant();
}

} // namespace
