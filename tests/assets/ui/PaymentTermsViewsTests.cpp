// The payment terms window (view 70) on plans made from the shipped
// templates, driven as a user drives it: opened through the view manager,
// pages chosen by their tabs, percentages typed into the focused page grid
// with Enter, a tax row opened by its expand button, the automatic forecast
// run from its button.
#include "TaxWindowFixtures.h"

#include "assets/ui/PaymentTermsViews.h"
#include "assets/ui/TaxCorrectionViews.h"
#include "economics/ui/ProductPlanFixtures.h"
#include "partners/PartnerItems.h"

#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Checks the payment terms by what the window shows and by what lands in the plan's rows. A test
// makes its plan first, opens the window with OpenTerms, brings a page to the front by its tab and
// only then types into that page's grid. Pages count from 0. RowNamed and ColOf find cells by
// reflector name, period and sub-column, so the tests do not depend on fixed grid positions. Typed
// percentages are read back with Kind from the row behind the reflector.
class PaymentTermsWindow : public PlanWindowFixture
{
protected:
    TIOPrognosMoneyForm *OpenTerms()
    {
        auto *form = OpenKind<TIOPrognosMoneyForm>(VkPrognosMoney);
        // A fatal assertion cannot stand in a function that returns a value, so a missing window
        // is only reported here and the callers assert the pointer again.
        EXPECT_NE(form, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
        if (form)
            form->show();
        Flush();
        return form;
    }
    // The grid row of page Page whose reflector is named Name; -1 when none.
    static int RowNamed(TIOPrognosMoneyForm *F, int Page, const QString &Name)
    {
        // The search skips the heading rows and rows without a reflector, and the first match
        // wins.
        TQivDrawGrid *grid = F->GetGrids(Page);
        for (int row = grid->FixedRows(); row < grid->RowCount(); ++row)
            if (TReflector *r = F->InternalGetReflex(Page, row); r && r->GetName() == Name)
                return row;
        return -1;
    }
    // Finds the column of period P and sub-column S by asking the form about each column after the
    // fixed ones; -1 when none fits.
    static int ColOf(TIOPrognosMoneyForm *F, int Page, int P, int S)
    {
        TQivDrawGrid *grid = F->GetGrids(Page);
        for (int col = grid->FixedCols(); col < grid->ColCount(); ++col)
            if (F->GetGridDateIndex(grid, col) == P && F->GetGridSubColumn(grid, col) == S)
                return col;
        return -1;
    }
    static void ClickExpandButton(TIOPrognosMoneyForm *F, int Page, int ARow)
    {
        TQivDrawGrid *grid = F->GetGrids(Page);
        const int level = F->InternalGetReflex(Page, ARow)->Level();
        const QRect cell = grid->CellRect(0, ARow);
        // The button shifts right with the level of the row. The division is in whole numbers and
        // comes after the multiplication: level 1 gives 7 + 7 = 14 pixels past the boundary, level
        // 2 gives 15 + 7 = 22.
        const int x = grid->Layout().IndicatorBoundary + level * 15 / 2 + 7;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(x, cell.center().y()));
        Flush();
    }
    // Counts the rows without the headings, so it grows by exactly the lines that an expand button
    // opens.
    static int PageRows(TIOPrognosMoneyForm *F, int Page)
    {
        TQivDrawGrid *grid = F->GetGrids(Page);
        return grid->RowCount() - grid->FixedRows();
    }
};

TEST_F(PaymentTermsWindow, ATradePlanShowsItsSuppliersFirstAndTheCustomersSecondWithTheirOwnHelp)
{
    ASSERT_NE(MakePlan({.Kind = etTRADE}), nullptr);
    TIOPrognosMoneyForm *form = OpenTerms();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->PageControl->tabText(0), u"Приобретение товаров"_s);
    EXPECT_EQ(form->PageControl->tabText(1), u"Реализация товаров"_s);
    EXPECT_EQ(form->Grid1->property("tag").toInt(), 18000);
    EXPECT_EQ(form->Grid2->property("tag").toInt(), 12000);
    // The help number follows the active page: it is read once on the first page and again after
    // the second tab is chosen.
    EXPECT_EQ(form->GetHelpContextID(), 80118);
    ClickTab(form->PageControl, form->TabSheet2);
    EXPECT_EQ(form->GetActivePageNo(), 1);
    EXPECT_EQ(form->GetHelpContextID(), 94869);
    // The customers' page has the two rows of receivables in its footer.
    EXPECT_EQ(form->Grid2->FooterRowCount(), 2);
    EXPECT_EQ(form->Grid1->FooterRowCount(), 1);
    EXPECT_EQ(form->Grid3->FooterRowCount(), 1);
}

TEST_F(PaymentTermsWindow, APercentageAbove100OrBelow0IsRefusedAnd100IsTaken)
{
    ASSERT_NE(MakePlan(), nullptr);
    TIOPrognosMoneyForm *form = OpenTerms();
    ASSERT_NE(form, nullptr);
    // In this plan the customers are on the first page, so the tag 12000 and the footer of two
    // rows belong to Grid1. In a trade plan Grid2 has them.
    EXPECT_EQ(form->Grid1->property("tag").toInt(), 12000);
    EXPECT_EQ(form->Grid1->FooterRowCount(), 2);
    EXPECT_EQ(form->Grid2->FooterRowCount(), 1);
    ClickTab(form->PageControl, form->FZPTabSheet);
    ASSERT_EQ(form->GetActivePageNo(), 3);
    // The salary page shows its heading and the six lines of the salary.
    EXPECT_EQ(PageRows(form, 3), 7);
    const int row = RowNamed(form, 3, u"- начислено и выплачено"_s);
    const int col = ColOf(form, 3, 2, 0);
    // Both searches return -1 when they find nothing, which stops the test before it types into a
    // wrong cell.
    ASSERT_GT(row, 0);
    ASSERT_GT(col, 0);
    TKvorItem *salary = form->FZPItem();
    // Kept so that a refused entry can be shown to leave the old percentage in place, not just to
    // give a message.
    const Currency before = Kind(salary, 2, 75);
    struct Case {
        const char16_t *Typed;
        const char16_t *Message;
    };
    // One value just over the upper limit and one under the lower. Both limits have their own
    // message, and 100 itself is accepted further down.
    for (const Case &c : {Case{u"100.01", u"Значение в процентах не может быть больше 100!"},
                          Case{u"-5", u"Значение в процентах не может быть меньше 0!"}}) {
        // Cleared for each case, so that the message found afterwards comes from this entry and
        // not from the previous one.
        m_messages.Clear();
        TypeInCell(form->FZPGrid, col, row, QString::fromUtf16(c.Typed));
        Flush();
        ASSERT_GE(m_messages.Count(), 1) << QString::fromUtf16(c.Typed).toStdString();
        EXPECT_EQ(m_messages.Last().Text, QString::fromUtf16(c.Message));
        EXPECT_EQ(Kind(salary, 2, 75), before);
    }
    m_messages.Clear();
    TypeInCell(form->FZPGrid, col, row, u"100"_s);
    Flush();
    EXPECT_EQ(m_messages.Count(), 0) << qPrintable(m_messages.Last().Text);
    EXPECT_EQ(Kind(salary, 2, 75), Currency::FromInt(100));
}

TEST_F(PaymentTermsWindow, ATaxRowOpensIntoItsSixLinesAndTheForecastRefillsTheTerms)
{
    ASSERT_NE(MakePlan(), nullptr);
    TIOPrognosMoneyForm *form = OpenTerms();
    ASSERT_NE(form, nullptr);
    ClickTab(form->PageControl, form->TaxTabSheet);
    ASSERT_EQ(form->GetActivePageNo(), 4);
    const int collapsed = PageRows(form, 4);
    ASSERT_GT(collapsed, 0);
    const int first = form->TaxGrid->FixedRows();
    // The item is the plan's own row. It is taken before the row is opened and is used at the end
    // to read the stored share.
    TKvorItem *tax = form->InternalGetReflex(4, first)->Item();
    ClickExpandButton(form, 4, first);
    // The six lines follow directly under the tax row, at first + 1 to first + 6; the names of the
    // outer two are checked.
    EXPECT_EQ(PageRows(form, 4), collapsed + 6);
    EXPECT_EQ(form->InternalGetReflex(4, first + 1)->GetName(), u"Начислено, всего"_s);
    EXPECT_EQ(form->InternalGetReflex(4, first + 6)->GetName(), u"Погашение кредиторской задолженности"_s);

    // A share typed by hand goes when the forecast fills the terms anew.
    const int row = first + 2;
    // The share goes into the second opened line, period 2, and is stored in the tax row itself
    // under kind 75.
    const int col = ColOf(form, 4, 2, 0);
    TypeInCell(form->TaxGrid, col, row, u"37"_s);
    Flush();
    ASSERT_EQ(Kind(tax, 2, 75), Currency::FromInt(37));
    m_messages.Clear();
    // The answer has to be waiting before the click, because the question is asked while the click
    // is being handled.
    m_messages.Answer(mrOk);
    QTest::mouseClick(form->sbAuto, Qt::LeftButton);
    Flush();
    ASSERT_GE(m_messages.Count(), 1);
    // The warning is the first message; any that follow it are allowed, hence front() and a count
    // of at least 1.
    EXPECT_EQ(m_messages.Messages().front().Text, u"Все данные, занесенные ранее пользователем, будут потеряны."_s);
    // Only the loss of the typed 37 is checked, not the share that the forecast puts in its place.
    EXPECT_NE(Kind(tax, 2, 75), Currency::FromInt(37));
}

TEST_F(PaymentTermsWindow, TheExciseCommandSwitchesACustomerToTypedExciseAndBackAndTheVatCommandOpensItsCorrection)
{
    // Two products under excise with different VAT rates, sold to the
    // catch-all customer.
    ASSERT_NE(MakePlan(), nullptr);
    TPlanProductItem *tables = AddPlanProduct(v->GetFamilies(20), Row(20, 1, 0), 301, u"Столы"_s);
    TPlanProductItem *chairs = AddPlanProduct(v->GetFamilies(20), Row(20, 1, 0), 302, u"Стулья"_s);
    // Excise is switched on for the tables alone, and the rate of 10 is set for the chairs alone;
    // the tables keep the rate they were made with.
    tables->SetHasExcise(true);
    chairs->SetNDSRate(Currency::FromInt(10));
    TIOPrognosMoneyForm *form = OpenTerms();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->Grid1->HeaderPeriod(), 4);
    const int row = RowNamed(form, 0, u"Прочие покупатели"_s);
    ASSERT_GT(row, 0);
    auto *customers = dynamic_cast<TPartnerItem *>(form->InternalGetReflex(0, row)->Item());
    ASSERT_NE(customers, nullptr);
    // The commands work on the customer of the current row, so the row is clicked first and the
    // cursor checked.
    QTest::mouseClick(form->Grid1->viewport(), Qt::LeftButton, {}, form->Grid1->CellRect(0, row).center());
    Flush();
    ASSERT_EQ(form->Grid1->Row(), row);

    // A widget counts as visible only when its window is shown, which OpenTerms has seen to.
    ASSERT_TRUE(form->sbExcisePrc->isVisible());
    ASSERT_TRUE(form->actExcisePrc->isEnabled());
    EXPECT_FALSE(form->sbExcisePrc->isChecked());
    EXPECT_EQ(form->actExcisePrc->toolTip(), u"Расчет акцизов через %"_s);
    // The first click turns typed excise on and the second turns it off. The option pioExciseNoPrc
    // records typed entry, so IsCalcExciseByPrc has to be its opposite both times, and the button
    // and its hint follow. The customer ends as it began.
    for (bool typed : {true, false}) {
        QTest::mouseClick(form->sbExcisePrc, Qt::LeftButton);
        Flush();
        EXPECT_EQ(customers->GetOptions().Contains(pioExciseNoPrc), typed);
        EXPECT_EQ(customers->IsCalcExciseByPrc(), !typed);
        EXPECT_EQ(form->sbExcisePrc->isChecked(), typed);
        EXPECT_EQ(form->actExcisePrc->toolTip(), typed ? u"Ввод акцизов вручную"_s : u"Расчет акцизов через %"_s);
    }

    // The VAT correction of the customer opens for it.
    ASSERT_TRUE(form->actEditNDS->isEnabled());
    QTest::mouseClick(form->sbEditNDS, Qt::LeftButton);
    Flush();
    auto *correction = dynamic_cast<TfmAdjustNDS *>(m_manager->GetCurrentView());
    ASSERT_NE(correction, nullptr) << (m_messages.Count() ? qPrintable(m_messages.Last().Text) : "");
    // The correction must be rooted in the very partner object of the selected row, not merely
    // open.
    EXPECT_EQ(correction->RootSt(), customers);

    // A page of three columns per period has no excise command.
    ClickTab(form->PageControl, form->TabSheet3);
    EXPECT_FALSE(form->sbExcisePrc->isVisible());
}

} // namespace
