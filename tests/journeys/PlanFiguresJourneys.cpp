// Journey 4: the figures a user types into a plan and reads back in the
// windows that follow them, each compared with what the test works out by
// hand from what it typed: the prices of a trade plan beside the quantities
// bought and sold, the tables sold split between a customer of the directory
// and the other customers with the revenue and the payment terms following
// each, and the interest of a loan in the other activities period by period.
#include "PlanJourneySteps.h"

#include "economics/ui/IOSaleViews.h"
#include "economics/ui/PlanProductViews.h"
#include "loans/LoanItems.h"
#include "loans/ui/AgreementForms.h"
#include "loans/ui/LeasingForms.h"
#include "partners/ui/CustomersViews.h"

#include <QMdiArea>

using namespace Qt::StringLiterals;

namespace {

class PlanFiguresJourney : public PlanJourney
{
protected:
    // The open window of class Form, whether active or not.
    template <class Form>
    Form *OpenWindowOf() const
    {
        for (QMdiSubWindow *w : main->MdiArea()->subWindowList())
            if (auto *form = dynamic_cast<Form *>(w))
                return form;
        return nullptr;
    }
};

TEST_F(PlanFiguresJourney, ATradePlansPricesKeepTheQuantitiesBoughtAndSold)
{
    TProject *trade = NewPlanByWizard(u"Торговля 2027"_s, u"Торговля"_s, u"Магазин"_s);
    ASSERT_NE(trade, nullptr) << pilot.Messages().join(u'\n').toStdString();
    ASSERT_EQ(trade->GetEntType(), etTRADE);
    auto *goods = Open<TPrimaryGridForm>({u"План"_s, u"Закупка и реализация товаров"_s});
    ASSERT_NE(goods, nullptr);
    // The kind of goods the template brings.
    ASSERT_GE(goods->ReflexCount(), 1);
    TKvorItem *tea = goods->Reflectors(0)->Item();
    ASSERT_EQ(tea->GetName(), u"Вид товаров"_s);
    Type(goods, tea, 1, 0, u"40"_s);
    Type(goods, tea, 1, 1, u"30"_s);
    auto *sales = Open<TPrimaryGridForm>({u"План"_s, u"Выручка от реализации товаров"_s});
    ASSERT_NE(sales, nullptr);
    // 2 thousand a unit in the first period; 3 thousand in the second, when
    // nothing is sold yet.
    Type(sales, tea, 1, 2, u"2"_s);
    Type(sales, tea, 2, 2, u"3"_s);

    const double bought = 40, sold = 30, price = 2 * 1000.0;
    EXPECT_EQ(Value(tea, 1, 5), bought) << "units bought";
    EXPECT_EQ(Value(tea, 1, 1), sold) << "units sold";
    EXPECT_EQ(Value(tea, 1, 2), price) << "price of a unit";
    EXPECT_EQ(Value(tea, 1, 0), sold * price) << "revenue";
    EXPECT_EQ(Value(tea, 2, 2), 3 * 1000.0) << "the price of the second period kept";
    EXPECT_EQ(Value(tea, 2, 0), 0.0) << "no revenue without sales";
    // What the windows read, money in thousands.
    EXPECT_EQ(Shown(goods, tea, 1, 0), bought);
    EXPECT_EQ(Shown(goods, tea, 1, 1), sold);
    EXPECT_EQ(Shown(sales, tea, 1, 0), sold * 2);
    EXPECT_EQ(Shown(sales, tea, 2, 2), 3.0);
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();
}

TEST_F(PlanFiguresJourney, TablesSoldAreSplitAmongCustomersAndTheLoanInterestIsCostOnceNothingIsBuilt)
{
    TProject *p = nullptr;
    FillProductionPlan(p);
    if (HasFatalFailure())
        return;
    // The plan as filled: 90 tables sold in the first period at 25 thousand,
    // all to the other customers; Альфа chosen in the directory, no figures.
    auto *products = OpenWindowOf<TPlanProductForm>();
    auto *quantities = OpenWindowOf<TProdCustomersForm>();
    ASSERT_NE(products, nullptr) << WindowTitles().join(u'|').toStdString();
    ASSERT_NE(quantities, nullptr) << WindowTitles().join(u'|').toStdString();
    TKvorItem *tables = products->Reflectors(0)->Item();
    ASSERT_EQ(tables->GetName(), u"Столы"_s);
    TKvorItem *alpha = nullptr;
    TKvorItem *others = nullptr;
    for (int k = 0; k < quantities->ReflexCount(); ++k) {
        TKvorItem *row = quantities->Reflectors(k)->Item();
        if (row->GetName() == u"Альфа"_s)
            alpha = row;
        else if (row->GetName() == u"Прочие покупатели"_s)
            others = row;
    }
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(others, nullptr);
    ASSERT_EQ(Value(tables, 1, 1), 90.0);

    // ---- 50 tables for Альфа: the 90 are split, 40 stay with the others ----
    QApplication::setActiveWindow(main);
    main->MdiArea()->setActiveSubWindow(quantities);
    Idle();
    Type(quantities, alpha, 1, 0, u"50"_s);
    EXPECT_EQ(Value(alpha, 1, 1), 50.0) << "tables for Альфа";
    EXPECT_EQ(Value(others, 1, 1), 90.0 - 50.0) << "tables for the others";
    EXPECT_EQ(Value(tables, 1, 1), 90.0) << "tables sold";
    EXPECT_EQ(Value(others, 1, 0), (90.0 - 50.0) * 25000.0) << "revenue from the others";

    // Альфа pays 30 thousand a table, typed in the revenue by customers
    // that the sales window's button opens.
    auto *sales = OpenWindowOf<TIOSaleForm>();
    ASSERT_NE(sales, nullptr);
    main->MdiArea()->setActiveSubWindow(sales);
    sales->grItems->SetRow(RowOf(sales, tables));
    Idle();
    QTest::mouseClick(sales->sbCustomers, Qt::LeftButton);
    Idle();
    auto *byCustomer = ActiveWindow<TIOCustomersSaleForm>();
    ASSERT_NE(byCustomer, nullptr) << WindowTitles().join(u'|').toStdString();
    Type(byCustomer, alpha, 1, 2, u"30"_s);
    const double fromAlpha = 50 * 30000.0, fromOthers = 40 * 25000.0;
    EXPECT_EQ(Value(alpha, 1, 0), fromAlpha) << "revenue from Альфа";
    EXPECT_EQ(Value(tables, 1, 0), fromAlpha + fromOthers) << "revenue from tables";

    // The payment terms read each customer's turnover from its partner row.
    auto *alphaTerms = dynamic_cast<TKvorItem *>(p->SearchObject(80, 12000, 21));
    auto *othersTerms = dynamic_cast<TKvorItem *>(p->SearchObject(80, 12000, 11));
    ASSERT_NE(alphaTerms, nullptr);
    ASSERT_NE(othersTerms, nullptr);
    auto *terms = Open<TPrimaryForm>({u"План"_s, u"Условия оплаты"_s});
    ASSERT_NE(terms, nullptr);
    EXPECT_EQ(Value(alphaTerms, 1, 0), fromAlpha) << "Альфа in the payment terms";
    EXPECT_EQ(Value(othersTerms, 1, 0), fromOthers) << "the others in the payment terms";

    // ---- the loan of 500 thousand taken in the first quarter at 16 % a year ----
    // The quarterly rate is 4 %: 20 thousand of interest a quarter on the
    // debt. The loan goes to investments (the dialog's default) and the
    // press is bought in the first quarter: that quarter's interest goes
    // into the cost of the press, the other quarters' into the other
    // expenses.
    auto *loans = OpenWindowOf<TfmLoanAggrements>();
    ASSERT_NE(loans, nullptr);
    TKvorItem *loan = loans->GetCurrentLoan();
    ASSERT_NE(loan, nullptr);
    auto *interest = dynamic_cast<TKvorItem *>(p->SearchObject(22, 32, 20));
    ASSERT_NE(interest, nullptr);
    auto *other = Open<TPrimaryGridForm>({u"План"_s, u"Прочая деятельность"_s});
    ASSERT_NE(other, nullptr);
    const double quarterly = 500000.0 * 16 / 100 / 4;
    for (int t = 1; t <= p->GetRange(); ++t) {
        EXPECT_DOUBLE_EQ(Value(loan, t, 3), quarterly) << "interest accrued in period " << t;
        EXPECT_DOUBLE_EQ(Value(interest, t, 0), t == 1 ? 0.0 : quarterly) << "interest cost of period " << t;
        EXPECT_DOUBLE_EQ(Shown(other, interest, t, 0), t == 1 ? 0.0 : 20.0) << "shown in thousands, period " << t;
    }

    // ---- the leasing payments copied again: the leasing window stays in front ----
    auto *leasing = OpenWindowOf<TfmLeasings>();
    ASSERT_NE(leasing, nullptr);
    main->MdiArea()->setActiveSubWindow(leasing);
    Idle();
    QTest::mouseClick(leasing->btnCopy, Qt::LeftButton, {}, QPoint(4, leasing->btnCopy->height() / 2));
    Idle();
    EXPECT_EQ(ActiveSubWindow(), leasing) << WindowTitles().join(u'|').toStdString();
    EXPECT_TRUE(pilot.Messages().isEmpty()) << pilot.Messages().join(u'\n').toStdString();

    // ---- saved, closed and opened again: every window within reach ----
    pilot.ClearSeen();
    SaveVariant();
    CloseVariant();
    ASSERT_NE(OpenVariant(u"Бизнес-план"_s), nullptr);
    const QRect room = main->MdiArea()->viewport()->rect();
    const QList<QMdiSubWindow *> windows = main->MdiArea()->subWindowList();
    EXPECT_GE(windows.size(), 2);
    for (QMdiSubWindow *w : windows) {
        const QRect at = w->geometry();
        EXPECT_TRUE(at.left() >= 0 && at.top() >= 0) << w->windowTitle().toStdString();
        EXPECT_TRUE(at.right() <= room.right() || at.left() == 0) << w->windowTitle().toStdString();
        EXPECT_TRUE(at.bottom() <= room.bottom() || at.top() == 0) << w->windowTitle().toStdString();
    }
}

} // namespace
