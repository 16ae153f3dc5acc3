// What every statement window does: the rows of the user's own lines, the
// period keys at the grid's edges, the view types of the balance, the
// columns' share of the width, and where an entry may be made.
#include "StatementWindowFixtures.h"

#include "statements/FinOutFamilies.h"

#include "statements/FinGlobalItems.h"
#include "views/QivNavigators.h"

#include <QScrollBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

class FinInputFormTest : public StatementWindowTest
{
protected:
    // A line of the variant under Parent for a new catalogue user line named
    // Name in every edition.
    TFinLocalInpItem *AddUserLine(TFinLocalInpItem *Parent, const QString &Name)
    {
        TFinGlobalInpItem *catalogue = GetNewGlobalUserInpItem(Parent->InpMaster(), Name);
        for (int e = e1996; e < kEditionCount; ++e)
            catalogue->XSetName(e, Name);
        auto *line = dynamic_cast<TFinLocalInpItem *>(
            m_variant->Family(104)->CreateNewKvorObject(u"TFinLocalInpItem"_s));
        line->SetMaster(catalogue);
        line->SetParent(Parent);
        return line;
    }
    QString CodeOf(TFinInputForm *Form, int Row)
    {
        auto *r = dynamic_cast<TFinInputReflector *>(Form->RowReflector(Row));
        return r ? r->CodeText() : u"<none>"_s;
    }
};

TEST_F(FinInputFormTest, UserLinesStandBelowTheirParentNumberedByTheirPlace)
{
    m_world->AddLine({0, 1160, u"Доходные вложения", "E", 5});
    OpenVariant({.From = EncodeDate(2005, 1, 1), .To = EncodeDate(2006, 1, 1)});
    TFinLocalInpItem *parent = m_variant->Line(104, 0, 1160);
    for (const QString &name : {u"Первая"_s, u"Вторая"_s, u"Третья"_s})
        AddUserLine(parent, name);
    parent->SetExpandedIn(VkBalance, true);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, 1160);
    ASSERT_GE(row, 0);
    EXPECT_EQ(CodeOf(form, row), u"5"_s);
    EXPECT_EQ(form->RowReflector(row + 1)->GetName(), u"Первая"_s);
    EXPECT_EQ(CodeOf(form, row + 1), u"05.1"_s);
    EXPECT_EQ(form->RowReflector(row + 3)->GetName(), u"Третья"_s);
    EXPECT_EQ(CodeOf(form, row + 3), u"05.3"_s);
    // The line after the parent's children is the next line of the form.
    EXPECT_GT(form->RowReflector(row + 4)->GetIdentNo(), 1160);
}

TEST_F(FinInputFormTest, TheLinesUnder1500TakeCodesOfTheirOwnInTheExtendedViewsOf2011)
{
    OpenVariant({.From = EncodeDate(2013, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TFinLocalInpItem *parent = m_variant->Line(104, 0, 1500);
    AddUserLine(parent, u"Займы"_s);
    AddUserLine(parent, u"Кредиторы"_s);
    m_variant->Project->SetBalanceViewType(balFull);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, 1500);
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->RowReflector(row + 1)->GetName(), u"Займы"_s);
    EXPECT_EQ(CodeOf(form, row + 1), u"1192"_s);
    EXPECT_EQ(form->RowReflector(row + 2)->GetName(), u"Кредиторы"_s);
    EXPECT_EQ(CodeOf(form, row + 2), u"1193"_s);
    EXPECT_GT(form->RowReflector(row + 3)->GetIdentNo(), 1500);
    EXPECT_LT(form->RowReflector(row + 3)->GetIdentNo(), 20000);

    // In the standard view they are not shown.
    QTest::mouseClick(form->buStdOnly, Qt::LeftButton);
    EXPECT_EQ(m_variant->Project->GetBalanceViewType(), balStdOnly);
    EXPECT_GT(form->RowReflector(RowOf(form, 1500) + 1)->GetIdentNo(), 1500);
    EXPECT_LT(form->RowReflector(RowOf(form, 1500) + 1)->GetIdentNo(), 20000);
}

TEST_F(FinInputFormTest, TheViewButtonsShowTheLinesOfTheirViewType)
{
    m_world->AddLine({0, 1170, u"Дополнительная статья", "Ef", 1170});
    m_world->AddLine({0, 1180, u"Статья 2011 года", "E1", 1180});
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2013, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buStdOnly->isChecked());
    EXPECT_FALSE(form->buFull2011->isHidden());
    EXPECT_EQ(RowOf(form, 1170), -1);
    EXPECT_EQ(RowOf(form, 1180), -1);

    QTest::mouseClick(form->buFull, Qt::LeftButton);
    EXPECT_EQ(m_variant->Project->GetBalanceViewType(), balFull);
    EXPECT_GE(RowOf(form, 1170), 0);
    EXPECT_EQ(RowOf(form, 1180), -1);

    QTest::mouseClick(form->buFull2011, Qt::LeftButton);
    EXPECT_EQ(m_variant->Project->GetBalanceViewType(), balFull2011);
    EXPECT_GE(RowOf(form, 1170), 0);
    EXPECT_GE(RowOf(form, 1180), 0);

    // Before 2004 there are no view types to choose.
    OpenVariant({.From = EncodeDate(2003, 1, 1), .To = EncodeDate(2004, 1, 1)});
    form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buStdOnly->isHidden());
    EXPECT_TRUE(form->buFull2011->isHidden());
}

TEST_F(FinInputFormTest, ArrowsAtTheGridsEdgesStepThePeriod)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    grid->SetRow(RowOf(form, 1150));
    grid->SetCol(grid->FixedCols());
    grid->setFocus();
    // Within the period the arrows move between its columns.
    QTest::keyClick(FocusedIn(grid), Qt::Key_Right);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Right);
    EXPECT_EQ(grid->Col(), grid->ColCount() - 1);
    EXPECT_EQ(form->CurrentPeriod(), 1);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Right);
    EXPECT_EQ(form->CurrentPeriod(), 2);
    EXPECT_EQ(form->Navigator->Current().LookupValue, 2);

    grid->SetCol(grid->FixedCols());
    QTest::keyClick(FocusedIn(grid), Qt::Key_Left);
    EXPECT_EQ(form->CurrentPeriod(), 1);
    // At the first period there is nowhere to go back to.
    grid->SetCol(grid->FixedCols());
    QTest::keyClick(FocusedIn(grid), Qt::Key_Left);
    EXPECT_EQ(form->CurrentPeriod(), 1);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(FinInputFormTest, CtrlAltF7OpensTheForecastBalance)
{
    // The forecast balance shows the balance output family and its catalogue.
    new TFinGlobalOutFactFamily(m_world->Manager->GetFamilyManager());
    OpenVariant({.From = EncodeDate(2012, 1, 1),
                 .To = EncodeDate(2014, 1, 1),
                 .Families = {u"TFinBalanceInputFamily"_s, u"TFinLocalBalanceFactFamily"_s}});
    TProjectManager *manager = m_world->Manager.get();
    const int entry = manager->IndexOfProject(m_variant->Project);
    ASSERT_GE(entry, 0);
    manager->SetViewManagers(entry, m_manager.get());
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_F7, Qt::ControlModifier | Qt::AltModifier);
    Flush();
    const std::vector<int> kinds = Kinds(m_manager.get());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), 600), kinds.end());
    manager->SetViewManagers(entry, nullptr);
}

TEST_F(FinInputFormTest, TheValueColumnsLeaveRoomForTheScrollBar)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    // The scroll bar appears once the window is shown with more rows than it holds.
    form->showMaximized();
    Flush();
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_LE(grid->CellRect(grid->ColCount() - 1, grid->FixedRows()).right(), grid->viewport()->width());
    form->resize(700, 250);
    Flush();
    EXPECT_LE(grid->CellRect(grid->ColCount() - 1, grid->FixedRows()).right(), grid->viewport()->width());
    EXPECT_GT(grid->ColWidths(0), 0);
}

TEST_F(FinInputFormTest, AStrategicVariantTakesTheStatementOfThePeriodBeforeItsFirstPlanPeriod)
{
    OpenVariant({.IsFact = false, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1),
                 .ProjectType = ptStrategic});
    // Period 1 is the first plan period: the statement before it is the opening one.
    ASSERT_EQ(m_variant->Project->GetFirstPlanDateIndex(), 1);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int row = RowOf(form, 1150);
    ASSERT_GE(row, 0);
    EXPECT_EQ(form->GetDateIndex(grid->FixedCols()), 0);
    // The opening statement of 2011 has the form of its year: the value at
    // the start of the year, then the value at the end of the period, the
    // opening state that the plan goes on from (data column 0).
    QString caption;
    form->GetColCaption(grid->FixedCols(), caption);
    EXPECT_EQ(caption, u"На начало года"_s);
    form->GetColCaption(grid->FixedCols() + 1, caption);
    EXPECT_EQ(caption, u"На конец периода"_s);
    TypeInCell(grid, grid->FixedCols(), row, u"25"_s);
    TypeInCell(grid, grid->FixedCols() + 1, row, u"40"_s);
    EXPECT_DOUBLE_EQ(Thousands(1150, 0, 1), 25.0);
    EXPECT_DOUBLE_EQ(Thousands(1150, 0, 0), 40.0);
}

TEST_F(FinInputFormTest, AStrategicVariantOfTheFormsOf2011TakesItsOpeningStateInTheFirstColumn)
{
    OpenVariant({.IsFact = false, .From = EncodeDate(2013, 1, 1), .To = EncodeDate(2015, 1, 1),
                 .ProjectType = ptStrategic});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int row = RowOf(form, 1150);
    ASSERT_GE(row, 0);
    ASSERT_EQ(form->GetDateIndex(grid->FixedCols()), 0);
    TypeInCell(grid, grid->FixedCols(), row, u"40"_s);
    EXPECT_DOUBLE_EQ(Thousands(1150, 0, 0), 40.0);
}

TEST_F(FinInputFormTest, AnEntryInAPlansOpeningBalanceRecalculatesEveryPlanPeriod)
{
    OpenVariant({.IsFact = false, .ProjectType = ptPlan});
    const int range = m_variant->Project->GetRange();
    ASSERT_GE(range, 2);
    // A value of the last period that no evaluation has taken in yet.
    m_variant->Line(104, 0, 1110)->SetFinData(range, 0, Currency::FromDouble(5000.0));
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TypeInCell(form->grItems, form->grItems->FixedCols(), RowOf(form, 1150), u"25"_s);
    EXPECT_DOUBLE_EQ(Thousands(1100, 0, 0), 25.0);
    EXPECT_DOUBLE_EQ(Thousands(1100, range, 0), 5.0);
}

} // namespace
