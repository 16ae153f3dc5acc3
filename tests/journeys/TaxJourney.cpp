// Journey 5: the taxes of a production plan follow what the user types in
// other windows. Two land plots are added to the fixed assets at the start of
// planning with their cadastral values, a machine is bought and put into
// service, and the rates of the land tax and of the property tax are typed in
// the taxes window; the land tax, the property tax and the payment terms that
// receive them are compared with figures worked out here from what was typed.
#include "PlanJourneySteps.h"

#include "assets/FundsFamily.h"
#include "assets/FundsItems.h"
#include "assets/InvestItems.h"
#include "assets/ui/FundsDlgs.h"
#include "assets/ui/FundsViews.h"
#include "assets/ui/InvestViews.h"
#include "assets/ui/PaymentTermsViews.h"
#include "assets/ui/TaxesViews.h"
#include "core/DateSerials.h"
#include "views/NumInps.h"

#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace {

class TaxJourney : public PlanJourney
{
};

TEST_F(TaxJourney, TheLandTaxAndThePropertyTaxFollowThePlotsAndTheMachineTyped)
{
    TProject *p = NewPlanByWizard(u"Налоги"_s, u"Производство"_s, u"Завод"_s);
    ASSERT_NE(p, nullptr) << pilot.Messages().join(u'\n').toStdString();
    // The wizard's plan: the four quarters of a year. Periods 1 to 3 close
    // the first three quarters (April, July, October), period 4 the year.
    ASSERT_EQ(p->GetRange(), 4);
    int year = 0, month = 0, day = 0;
    DecodeDate(p->GetDate(0), year, month, day);
    ASSERT_EQ(month, 1);
    ASSERT_EQ(day, 1);
    ASSERT_EQ(p->GetDate(4), EncodeDate(year + 1, 1, 1));

    // ---- two land plots owned at the start, typed with their cadastral values ----
    auto *assets = Open<TIOFundsForm>({u"Данные"_s, u"Основные средства ..."_s});
    ASSERT_NE(assets, nullptr);
    auto *funds = dynamic_cast<TFundsFamily *>(p->GetFamilies(25));
    ASSERT_NE(funds, nullptr);
    TKvorItem *land = funds->LandItem();
    ASSERT_NE(land, nullptr);
    struct Plot {
        QString Name, Cost, Rate;
        double Value, Percent;
        TKvorItem *Tax = nullptr;
    };
    Plot plots[] = {{u"Участок у реки"_s, u"1200"_s, u"1,5"_s, 1200000.0, 1.5},
                    {u"Пустырь"_s, u"600"_s, u"0,3"_s, 600000.0, 0.3}};
    for (Plot &plot : plots) {
        pilot.Next(u"TInsertOldFundsDlg"_s, [&plot](QWidget *w) {
            auto *d = static_cast<TInsertOldFundsDlg *>(w);
            RetypeText(d->edName, plot.Name);
            d->edLand->setFocus();
            d->edLand->selectAll();
            TypeText(d->edLand, plot.Cost);
            ClickButton(d, u"OK"_s);
        });
        const int before = land->GetCount();
        ASSERT_TRUE(RowMenu(assets, land, u"Добавление статьи ..."_s));
        ASSERT_EQ(land->GetCount(), before + 1);
        auto *item = dynamic_cast<TFundsItem *>(land->GetItems(before));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetName(), plot.Name);
        EXPECT_EQ(item->GetLandCost().ToDouble(), plot.Value) << plot.Name.toStdString();
        plot.Tax = item->LandTaxItem();
        ASSERT_NE(plot.Tax, nullptr) << plot.Name.toStdString();
        ExpectWholeRecalcAgrees(p, "a land plot added");
    }

    // ---- a machine bought in the first quarter and put into service then ----
    auto *invest = Open<TInvestForm>({u"План"_s, u"Приобретение основных средств"_s});
    ASSERT_NE(invest, nullptr);
    TKvorItem *equipment = nullptr, *press = nullptr;
    AddPressInEquipment(invest, equipment, press);
    ASSERT_NE(press, nullptr);
    Type(invest, press, 1, 0, u"80"_s);
    ExpectWholeRecalcAgrees(p, "the cost of a machine typed");
    PressOn(invest, press, Qt::Key_Return, Qt::ControlModifier);
    QComboBox *dates = invest->cbDate->Combo();
    ASSERT_TRUE(dates->isVisible()) << "the date command is off";
    QTest::keyClick(dates, Qt::Key_Down);
    QTest::keyClick(dates, Qt::Key_Return);
    Idle();
    ASSERT_EQ(dynamic_cast<TNewFundsItem *>(press)->InvestSt()->GetIDate(), 1);
    ExpectWholeRecalcAgrees(p, "a machine put into service");
    // The two-year machine of 80 thousand loses an eighth of its cost a
    // quarter: its residual value at the end of period i.
    const double cost = 80000.0;
    const auto residual = [&](int I) { return I == 0 ? 0.0 : cost - cost / 8 * I; };

    // ---- the rates typed in the taxes window, quarter by quarter ----
    auto *taxes = Open<TTaxesForm>({u"План"_s, u"Налоги и начисления"_s});
    ASSERT_NE(taxes, nullptr);
    auto *landTax = dynamic_cast<TKvorItem *>(p->SearchObject(23, 48, 12));
    auto *propertyTax = dynamic_cast<TKvorItem *>(p->SearchObject(23, 48, 9));
    ASSERT_NE(landTax, nullptr);
    ASSERT_NE(propertyTax, nullptr);
    // The taxes in the cost price, then the land tax under them, opened by
    // their tree buttons.
    for (TKvorItem *row : {dynamic_cast<TKvorItem *>(p->SearchObject(23, 6, 35)), landTax}) {
        ASSERT_GE(RowOf(taxes, row), 0) << row->GetName().toStdString();
        ClickExpandButton(taxes, row);
    }
    for (const Plot &plot : plots)
        for (int t = 1; t <= 4; ++t) {
            Type(taxes, plot.Tax, t, 0, plot.Rate);
            ExpectWholeRecalcAgrees(p, "a rate of the land tax typed");
        }
    for (int t = 1; t <= 4; ++t) {
        Type(taxes, propertyTax, t, 0, u"2,2"_s);
        ExpectWholeRecalcAgrees(p, "a rate of the property tax typed");
    }

    // The land tax of a plot: a quarter of the year's tax on its cadastral
    // value in each quarter; the year's settlement in January is the year's
    // tax less the three quarters paid, a quarter again. The total is the
    // sum of the plots.
    double landTotal = 0;
    for (const Plot &plot : plots) {
        const double quarter = plot.Value * plot.Percent / 100 / 4;
        landTotal += quarter;
        for (int t = 1; t <= 4; ++t) {
            EXPECT_EQ(Value(plot.Tax, t, 1), plot.Value) << plot.Name.toStdString() << ", base of period " << t;
            EXPECT_EQ(Value(plot.Tax, t, 0), quarter) << plot.Name.toStdString() << ", tax of period " << t;
        }
    }
    ASSERT_EQ(landTotal, 4500.0 + 450.0);
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(Value(landTax, t, 0), landTotal) << "land tax of period " << t;
        EXPECT_EQ(Shown(taxes, landTax, t, 2), landTotal / 1000) << "land tax shown in period " << t;
    }

    // The property tax: its base is the average of the residual values from
    // the start of the year to the end of the period; each quarter pays a
    // quarter of the year's tax on that base, January settles the year less
    // the three quarters paid.
    double paid = 0;
    std::vector<double> property(5, 0.0);
    for (int t = 1; t <= 4; ++t) {
        double sum = 0;
        for (int k = 0; k <= t; ++k)
            sum += residual(k);
        const double base = sum / (t + 1);
        const double yearTax = base * 2.2 / 100;
        property[t] = t < 4 ? yearTax / 4 : yearTax - paid;
        paid += property[t];
        EXPECT_NEAR(Value(propertyTax, t, 1), base, 0.00005) << "property tax base of period " << t;
        EXPECT_NEAR(Value(propertyTax, t, 0), property[t], 0.0001) << "property tax of period " << t;
        EXPECT_NEAR(Shown(taxes, propertyTax, t, 2), property[t] / 1000, 0.0005) << "shown in period " << t;
    }
    // 35 000 at 2.2 % a quarter of the year in the first quarter; the year's
    // 968 on the average 44 000 less the 678.3333 paid in January.
    EXPECT_DOUBLE_EQ(property[1], 192.5);
    EXPECT_NEAR(property[4], 968.0 - (192.5 + 238.3333 + 247.5), 0.0001);

    // ---- the payment terms of the taxes receive the amounts accrued ----
    auto *terms = Open<TIOPrognosMoneyForm>({u"План"_s, u"Условия оплаты"_s});
    ASSERT_NE(terms, nullptr);
    // The page of the taxes, its tab clicked.
    auto *tabs = terms->PageControl->findChild<QTabBar *>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->tabText(4), u"Налоги и начисления"_s);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(4).center());
    Idle();
    ASSERT_EQ(terms->PageControl->currentIndex(), 4);
    TQivDrawGrid *taxGrid = terms->GetGrids(4);
    ASSERT_NE(taxGrid, nullptr);
    const auto shownAccrued = [&](TKvorItem *Row, int T) {
        for (int row = taxGrid->FixedRows(); row < taxGrid->RowCount(); ++row)
            if (TReflector *r = terms->InternalGetReflex(4, row); r && r->Item() == Row) {
                Currency value;
                r->GetData(value, T, 1);
                return value.ToDouble();
            }
        ADD_FAILURE() << "no payment row of " << Row->GetName().toStdString();
        return -1.0;
    };
    auto *landTerms = dynamic_cast<TKvorItem *>(p->SearchObject(37, 48, 12));
    auto *propertyTerms = dynamic_cast<TKvorItem *>(p->SearchObject(37, 48, 9));
    ASSERT_NE(landTerms, nullptr);
    ASSERT_NE(propertyTerms, nullptr);
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(Value(landTerms, t, 0), landTotal) << "land tax accrued, period " << t;
        EXPECT_NEAR(Value(propertyTerms, t, 0), property[t], 0.0001) << "property tax accrued, period " << t;
        EXPECT_EQ(shownAccrued(landTerms, t), landTotal / 1000) << "land tax in the payment terms, period " << t;
        EXPECT_NEAR(shownAccrued(propertyTerms, t), property[t] / 1000, 0.0005)
            << "property tax in the payment terms, period " << t;
    }
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
}

} // namespace
