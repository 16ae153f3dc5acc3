// The balance sheet window, driven as a user drives it.
#include "StatementWindowFixtures.h"

#include "views/QivInplaceEdit.h"

#include <QStatusBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

TEST_F(StatementWindowTest, TypingAValueStoresItAtTheScaleEvaluatesTheBalanceAndRefreshesTheWindows)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    m_variant->Set(104, 0, 1110, 1, 0, 1234.567);
    m_variant->Evaluate();
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TestViewForm *other = Open(m_manager.get(), 21);
    ASSERT_NE(other, nullptr);
    m_area->setActiveSubWindow(form);
    Flush();
    other->Received.clear();

    TQivDrawGrid *grid = form->grItems;
    const int row1110 = RowOf(form, 1110);
    ASSERT_GE(row1110, 0);
    EXPECT_EQ(Shown(form, grid->FixedCols(), row1110), u"1\u00A0234,567"_s);
    QString edited;
    grid->OnGetEditText(grid, grid->FixedCols(), row1110, edited);
    EXPECT_EQ(edited, u"1234,567"_s);

    // Double click the reporting-date value of 1150, type 1 235, Enter.
    const int row = RowOf(form, 1150);
    ASSERT_GE(row, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->FixedCols(), row).center());
    ASSERT_EQ(FocusedIn(grid), grid->InplaceEditor());
    for (char ch : QByteArray("1235"))
        QTest::keyClick(FocusedIn(grid), ch);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Return);
    Flush();

    EXPECT_FALSE(grid->EditorMode());
    EXPECT_DOUBLE_EQ(m_variant->Line(104, 0, 1150)->GetFinData(1, 0).ToDouble(), 1235000.0);
    // The family was evaluated: the section total and the assets total follow.
    EXPECT_DOUBLE_EQ(Thousands(1100, 1, 0), 1234.567 + 1235);
    EXPECT_DOUBLE_EQ(Thousands(1600, 1, 0), 1234.567 + 1235);
    EXPECT_EQ(form->StatusPanel->text(), u"А: 2\u00A0469,5670 П: 0,0000  А > П на 2\u00A0469,5670     "_s);
    EXPECT_GE(other->ReceivedCount(VmUpdateGrid), 1);
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(StatementWindowTest, ANegativeValueOnALineThatMustNotBeNegativeIsRefusedAndTheOldValueStays)
{
    m_world->Line(0, 1150)->LoadFlags(e1996, u"E+"_s);
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    m_variant->Set(104, 0, 1150, 1, 0, 7.0);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int row = RowOf(form, 1150);
    ASSERT_GE(row, 0);

    TypeInCell(grid, grid->FixedCols(), row, u"-5"_s);

    EXPECT_DOUBLE_EQ(Thousands(1150, 1, 0), 7.0);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Значение по данной строке не может быть отрицательным!"_s);

    // Another line takes a negative value.
    TypeInCell(grid, grid->FixedCols(), RowOf(form, 1110), u"-5"_s);
    EXPECT_DOUBLE_EQ(Thousands(1110, 1, 0), -5.0);
    EXPECT_EQ(m_messages.Count(), 1);
}

TEST_F(StatementWindowTest, TheValueColumnsFollowTheFormInForceAtTheDateOfThePeriod)
{
    struct Case {
        TTimeType TimeType;
        TDateTime From;
        QStringList Captions;
        std::vector<int> DataColumns;
    };
    // Before 2011 the year begin comes first, then the reporting date.
    const Case cases[] = {
        {ttYEAR, EncodeDate(2012, 1, 1),
         {u"На 31 декабря\r2011 г."_s, u"На 31 декабря\r2010 г."_s, u"На 31 декабря\r2009 г."_s}, {0, 1, 2}},
        {ttYEAR, EncodeDate(2011, 1, 1), {u"На начало года"_s, u"На конец периода"_s}, {1, 0}},
        {ttMONTH, EncodeDate(2011, 2, 1),
         {u"На 31 января\r2011 г."_s, u"На 31 декабря\r2010 г."_s, u"На 31 декабря\r2009 г."_s}, {0, 1, 2}},
    };
    for (const Case &c : cases) {
        OpenVariant({.TimeType = c.TimeType, .From = c.From, .To = c.From + 800});
        TBalanceForm *form = OpenBalance();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(ColumnCaptions(form), c.Captions) << qPrintable(KvorDateToStr(c.From));
        std::vector<int> columns;
        for (int col = form->grItems->FixedCols(); col < form->grItems->ColCount(); ++col)
            columns.push_back(form->GetSubColumn(col));
        EXPECT_EQ(columns, c.DataColumns) << qPrintable(KvorDateToStr(c.From));
    }
}

TEST_F(StatementWindowTest, TheStatusPanelComparesAssetsWithLiabilities)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    m_variant->Set(104, 0, 1110, 1, 0, 1000.0);
    m_variant->Set(104, 0, 1300, 1, 0, 600.0);
    m_variant->Set(104, 0, 1500, 1, 0, 400.0);
    m_variant->Evaluate();
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StatusPanel->text(), u"А: 1\u00A0000,0000 П: 1\u00A0000,0000     "_s);

    // Liabilities 200 above assets.
    TypeInCell(form->grItems, form->grItems->FixedCols(), RowOf(form, 1500), u"600"_s);
    EXPECT_EQ(form->StatusPanel->text(), u"А: 1\u00A0000,0000 П: 1\u00A0200,0000  П > А на 200,0000     "_s);
}

TEST_F(StatementWindowTest, SectionButtonsLeadToTheHeadsOfTheSectionsOfTheFormInForce)
{
    // The 2000 forms: five sections, III is the former IV.
    OpenVariant({.From = EncodeDate(2003, 1, 1), .To = EncodeDate(2005, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buP3->isHidden());
    QTest::mouseClick(form->buA3, Qt::LeftButton);
    EXPECT_EQ(form->grItems->Row(), RowOf(form, 4900));
    // The hidden totals: the assets total, then the liabilities total.
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(form->grItems->Row(), RowOf(form, 3000));
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_8, Qt::AltModifier);
    EXPECT_EQ(form->grItems->Row(), RowOf(form, 7000));
    EXPECT_EQ(m_messages.Count(), 0);

    // The older forms: six sections.
    m_world->AddLine({0, 3900, u"Итого по разделу III", "C", 390});
    OpenVariant({.From = EncodeDate(1999, 1, 1), .To = EncodeDate(2000, 1, 1)});
    form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->buP3->isHidden());
    QTest::mouseClick(form->buA3, Qt::LeftButton);
    EXPECT_EQ(form->grItems->Row(), RowOf(form, 3900));
}

} // namespace
