// The balance sheet window, driven as a user drives it.
#include "StatementWindowFixtures.h"

#include "views/QivInplaceEdit.h"

#include <QStatusBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The balance window is driven by mouse and keys while a second window records messages. The
// project scale is 1000, so 1235 typed into the cell is stored as 1235000 and read back in
// thousands as 1235.
TEST_F(StatementWindowTest, TypingAValueStoresItAtTheScaleEvaluatesTheBalanceAndRefreshesTheWindows)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    m_variant->Set(104, 0, 1110, 1, 0, 1234.567);
    m_variant->Evaluate();
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    // This window only listens. Its record is cleared below once both windows have settled, so
    // whatever it holds at the end was caused by the entry.
    TestViewForm *other = Open(m_manager.get(), 21);
    ASSERT_NE(other, nullptr);
    // Opening the second window came last, so the balance is made the active window again before
    // anything is typed.
    m_area->setActiveSubWindow(form);
    Flush();
    other->Received.clear();

    TQivDrawGrid *grid = form->grItems;
    const int row1110 = RowOf(form, 1110);
    ASSERT_GE(row1110, 0);
    EXPECT_EQ(Shown(form, grid->FixedCols(), row1110), u"1\u00A0234,567"_s);
    // The cell groups thousands with a no-break space, while the editor offers the same number
    // without grouping, so the two texts differ on purpose.
    const QString edited = EditorTextIn(grid, grid->FixedCols(), row1110);
    EXPECT_EQ(edited, u"1234,567"_s);

    // Double click the reporting-date value of 1150, type 1 235, Enter.
    const int row = RowOf(form, 1150);
    ASSERT_GE(row, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->FixedCols(), row).center());
    // Keys go to whatever has the focus, so the double click must have put it into the cell editor
    // before typing starts.
    ASSERT_EQ(FocusedIn(grid), grid->InplaceEditor());
    for (char ch : QByteArray("1235"))
        QTest::keyClick(FocusedIn(grid), ch);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Return);
    Flush();

    EXPECT_FALSE(grid->EditorMode());
    // The raw figure is read here, past the scale: 1235 * 1000.
    EXPECT_DOUBLE_EQ(m_variant->Line(104, 0, 1150)->GetFinData(1, 0).ToDouble(), 1235000.0);
    // The family was evaluated: the section total and the assets total follow.
    EXPECT_DOUBLE_EQ(Thousands(1100, 1, 0), 1234.567 + 1235);
    EXPECT_DOUBLE_EQ(Thousands(1600, 1, 0), 1234.567 + 1235);
    EXPECT_EQ(form->StatusPanel->text(), u"А: 2\u00A0469,5670 П: 0,0000  А > П на 2\u00A0469,5670     "_s);
    // A lower bound is enough, as the number of refreshes an entry sends is not part of the rule.
    EXPECT_GE(other->ReceivedCount(VmUpdateGrid), 1);
    EXPECT_EQ(m_messages.Count(), 0);
}

// The same cell is filled three times, once in each state of the two buttons, and the cursor
// position after each entry tells which direction was in force.
TEST_F(StatementWindowTest, TheEditModeButtonsExcludeEachOtherAndSendTheCursorAlongThePeriodOrDownTheColumn)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols();
    const int row = RowOf(form, 1150);
    ASSERT_TRUE(form->buEditDown->isChecked());
    TypeInCell(grid, col, row, u"1"_s);
    EXPECT_EQ(grid->Col(), col);
    // Only the direction is fixed, not the distance, so the next row that the cursor stops at need
    // not be the adjacent one.
    EXPECT_GT(grid->Row(), row);

    // By period: on along the columns of the period; the column mode goes up.
    QTest::mouseClick(form->buEditZ, Qt::LeftButton);
    EXPECT_FALSE(form->buEditDown->isChecked());
    TypeInCell(grid, col, row, u"2"_s);
    EXPECT_EQ(grid->Row(), row);
    EXPECT_EQ(grid->Col(), col + 1);

    // Both up: the cursor stays.
    QTest::mouseClick(form->buEditZ, Qt::LeftButton);
    EXPECT_FALSE(form->buEditZ->isChecked());
    EXPECT_FALSE(form->buEditDown->isChecked());
    TypeInCell(grid, col, row, u"3"_s);
    EXPECT_EQ(grid->Row(), row);
    EXPECT_EQ(grid->Col(), col);
    // The entries 1, 2 and 3 all went to this cell, so the last one remains.
    EXPECT_DOUBLE_EQ(Thousands(1150, 1, 0), 3.0);
}

TEST_F(StatementWindowTest, ANegativeValueOnALineThatMustNotBeNegativeIsRefusedAndTheOldValueStays)
{
    // The + added to the flags is what forbids negative values on 1150. It is set in the catalogue
    // before the variant opens, because the variant's families take their lines from there.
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
    // The count must be exactly one, since the later check that it is still one shows that 1110
    // took its -5 without a message.
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Значение по данной строке не может быть отрицательным!"_s);

    // Another line takes a negative value.
    TypeInCell(grid, grid->FixedCols(), RowOf(form, 1110), u"-5"_s);
    EXPECT_DOUBLE_EQ(Thousands(1110, 1, 0), -5.0);
    EXPECT_EQ(m_messages.Count(), 1);
}

// The first period's date selects the form. 1.1.2011 still falls under the edition of 2007 and
// gives two columns, while 1.2.2011 is the first day of the 2011 edition and gives three.
TEST_F(StatementWindowTest, TheValueColumnsFollowTheFormInForceAtTheDateOfThePeriod)
{
    // DataColumns names the data column behind each value column from left to right. {1, 0}
    // therefore means that the year begin, data column 1, stands before the reporting date, data
    // column 0.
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
        // The end lies 800 days after the start, more than two years, so a yearly variant also has
        // later periods.
        OpenVariant({.TimeType = c.TimeType, .From = c.From, .To = c.From + 800});
        TBalanceForm *form = OpenBalance();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(ColumnCaptions(form), c.Captions) << qPrintable(KvorDateToStr(c.From));
        std::vector<int> columns;
        // Counting starts after the fixed columns, which carry no values of the statement.
        for (int col = form->grItems->FixedCols(); col < form->grItems->ColCount(); ++col)
            columns.push_back(form->GetSubColumn(col));
        EXPECT_EQ(columns, c.DataColumns) << qPrintable(KvorDateToStr(c.From));
    }
}

// The panel names the larger side and the difference, and leaves that part out when both are
// equal, as with 1000 against 600 + 400.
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

    // The panel reads the column of the current cell: the year before holds nothing.
    m_variant->Set(104, 0, 1110, 1, 1, 300.0);
    m_variant->Evaluate();
    // The cursor is first put on the reporting date, so that one press of Right lands on the year
    // before, where only 1110 holds a value.
    form->grItems->SetCol(form->grItems->FixedCols());
    form->grItems->setFocus();
    QTest::keyClick(FocusedIn(form->grItems), Qt::Key_Right);
    EXPECT_EQ(form->StatusPanel->text(), u"А: 300,0000 П: 0,0000  А > П на 300,0000     "_s);
}

// The same button must lead to different lines depending on the edition: 4900 under the forms of
// 2000 and 3900 under those of 1996.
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
    // The window belongs to the variant it was opened for, so it is fetched anew after the variant
    // is replaced.
    form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->buP3->isHidden());
    QTest::mouseClick(form->buA3, Qt::LeftButton);
    EXPECT_EQ(form->grItems->Row(), RowOf(form, 3900));
}

} // namespace

namespace {

// A code below three digits is padded, 20 to 020, a five-digit one gets a point before its last
// digit, 12345 to 1234.5, and a four-digit one stays as it is.
TEST_F(StatementWindowTest, CodesAndValuesAreWrittenAsTheStatutoryFormWritesThem)
{
    // The - in the flags marks an expense line, whose brackets work the other way round from those
    // of 1240 and 1150.
    m_world->AddLine({0, 1230, u"Расходы будущих периодов", "E-", 20});
    m_world->AddLine({0, 1240, u"Отложенные налоги", "E", 12345});
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    m_variant->Set(104, 0, 1230, 1, 0, 500.0);
    m_variant->Set(104, 0, 1240, 1, 0, -500.0);
    m_variant->Set(104, 0, 1150, 1, 0, -500.0);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    auto code = [&](qint16 Ident) {
        return dynamic_cast<TFinInputReflector *>(form->RowReflector(RowOf(form, Ident)))->CodeText();
    };
    EXPECT_EQ(code(1230), u"020"_s);
    EXPECT_EQ(code(1240), u"1234.5"_s);
    EXPECT_EQ(code(1150), u"1150"_s);
    const int col = form->grItems->FixedCols();
    // An expense line brackets what it spends and writes a refund plainly.
    EXPECT_EQ(Shown(form, col, RowOf(form, 1230)), u"(500,000)"_s);
    EXPECT_EQ(Shown(form, col, RowOf(form, 1240)), u"(500,000)"_s);
    EXPECT_EQ(Shown(form, col, RowOf(form, 1150)), u"(500,000)"_s);
    // Turning the sign on the expense line removes the brackets: 500 is written (500,000) and -500
    // is written 500,000.
    m_variant->Set(104, 0, 1230, 1, 0, -500.0);
    EXPECT_EQ(Shown(form, col, RowOf(form, 1230)), u"500,000"_s);
}

TEST_F(StatementWindowTest, CopyingARowFillsTheLaterPeriodsButDoesNothingAtTheLastPeriod)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    const int range = m_variant->Project->GetRange();
    // Without a period after the first, the loop at the end would run zero times and prove
    // nothing.
    ASSERT_GE(range, 2);
    m_variant->Set(104, 0, 1150, 1, 0, 40.0);
    // The last period gets a value of its own: it must survive the copy made there and be
    // overwritten by the copy from period 1.
    m_variant->Set(104, 0, 1150, range, 0, 9.0);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;

    // At the last period: nothing to copy to.
    form->ChangePeriod(range);
    grid->SetRow(RowOf(form, 1150));
    grid->SetCol(grid->FixedCols());
    grid->setFocus();
    // Storing the values above may have marked the project as changed. The mark is cleared so that
    // the check after Ctrl+K sees only what the key did.
    m_variant->Project->SetDirty(false);
    QTest::keyClick(FocusedIn(grid), Qt::Key_K, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(Thousands(1150, range, 0), 9.0);
    EXPECT_FALSE(m_variant->Project->GetDirty());

    // From period 1 every later period takes the value; the totals follow.
    form->ChangePeriod(1);
    grid->SetRow(RowOf(form, 1150));
    grid->SetCol(grid->FixedCols());
    QTest::keyClick(FocusedIn(grid), Qt::Key_K, Qt::ControlModifier);
    for (int p = 2; p <= range; ++p) {
        EXPECT_DOUBLE_EQ(Thousands(1150, p, 0), 40.0) << p;
        // 1110 is empty, so the total of each later period equals the copied value, 0 + 40, once
        // it has been recalculated.
        EXPECT_DOUBLE_EQ(Thousands(1100, p, 0), 40.0) << p;
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

// The reporting-date value of 1 January 2012 is copied into data column 1, the year begin, of the
// periods whose year opened on that date.
TEST_F(StatementWindowTest, TheYearBeginCopyRunsToTheNextFirstOfJanuary)
{
    // Quarters from 1.1.2012: the periods dated 1.4, 1.7, 1.10.2012 and 1.1.2013 take it.
    OpenVariant({.TimeType = ttQUARTER, .From = EncodeDate(2012, 1, 1), .To = EncodeDate(2013, 7, 1)});
    m_variant->Set(104, 0, 1150, 1, 0, 70.0);
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    grid->SetRow(RowOf(form, 1150));
    grid->SetCol(grid->FixedCols());
    ChooseMenuItem(form, form->miCopyBeginYear);

    // Period 5 is dated 1.1.2013 and still closes the year begun on 1.1.2012, so it takes the
    // value. Period 6 is dated 1.4.2013, has a different year begin and stays at zero.
    for (int p = 2; p <= 5; ++p)
        EXPECT_DOUBLE_EQ(Thousands(1150, p, 1), 70.0) << p;
    EXPECT_DOUBLE_EQ(Thousands(1150, 6, 1), 0.0);
    EXPECT_DOUBLE_EQ(Thousands(1100, 3, 1), 70.0);

    // On the year-begin column of a period inside the year the item is not offered.
    grid->SetCol(grid->FixedCols());
    // Period 2 is dated 1.4.2012. The copy starts from a 1 January, so the menu opened here must
    // hide the item.
    form->ChangePeriod(2);
    grid->SetCol(grid->FixedCols());
    grid->setFocus();
    QTest::keyClick(FocusedIn(grid), Qt::Key_F10, Qt::AltModifier);
    EXPECT_FALSE(form->miCopyBeginYear->isVisible());
    form->PopupMenu->close();
}

// Each date falls under another form and must choose its own export manager. The first entry of
// the recorded log names the class, the date and, for the three later forms, the report number.
TEST_F(StatementWindowTest, TheBalanceExportsThroughTheStatutoryFormOfItsDate)
{
    struct Case {
        TDateTime From;
        QString Entry;
    };
    const Case cases[] = {
        {EncodeDate(2012, 1, 1), u"statement.create TFactBalanceExportManager_2011Y 01.01.2012 report=0"_s},
        {EncodeDate(2013, 1, 1), u"statement.create TFactBalanceExportManager_2012 01.01.2013 report=0"_s},
        {EncodeDate(2011, 1, 1), u"statement.create TFactBalanceExportManager_2004 01.01.2011 report=0"_s},
        {EncodeDate(2003, 1, 1), u"statement.create TFactBalanceExportManager 01.01.2003"_s},
        {EncodeDate(1999, 1, 1), u"statement.create TFinAncientExportManager 01.01.1999"_s},
    };
    for (const Case &c : cases) {
        OpenVariant({.From = c.From, .To = c.From + 800});
        TBalanceForm *form = OpenBalance();
        ASSERT_NE(form, nullptr);
        // A new recorder for each case keeps the first log entry from belonging to the case
        // before.
        RecordingExportServices exports;
        EXPECT_TRUE(form->ExportToWord(&exports.Document));
        ASSERT_FALSE(exports.Log.isEmpty());
        EXPECT_EQ(exports.Log.first(), c.Entry);
    }
}

// The figures balance, 1234.567 + 800 = 1500 + 534.567 = 2034.567, so the picture shows a
// consistent sheet. The image is saved for viewing and not compared with anything.
TEST_F(StatementWindowTest, AScreenshotOfTheBalanceWindowWithData)
{
    OpenVariant({.From = EncodeDate(2012, 1, 1), .To = EncodeDate(2014, 1, 1)});
    m_variant->Set(104, 0, 1110, 1, 0, 1234.567);
    m_variant->Set(104, 0, 1150, 1, 0, 800.0);
    m_variant->Set(104, 0, 1110, 1, 1, 1000.0);
    m_variant->Set(104, 0, 1300, 1, 0, 1500.0);
    m_variant->Set(104, 0, 1500, 1, 0, 534.567);
    m_variant->Evaluate();
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    form->showMaximized();
    // Pending events are handled first, so that the maximized layout is in place when the window
    // is grabbed.
    Flush();
    const QImage shot = form->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(DRAVENT_SCREENSHOT_DIR "/balance-window.png")));
}

} // namespace

namespace {

// A plan's window works on period 0 instead of period 1, and a change there has to be carried
// through to the last period.
TEST_F(StatementWindowTest, APlanShowsItsOpeningBalanceAndRecalculatesEveryPlanPeriodAfterAnEntry)
{
    OpenVariant({.IsFact = false, .ProjectType = ptPlan});
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StoredCaption(), u"Исходный баланс"_s);
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 0);
    // Recalculation after a change in period 0 stops at the project's last period, not at the
    // period shown.
    EXPECT_EQ(form->GetRecalcStopIndex(0), m_variant->Project->GetRange());
    EXPECT_FALSE(form->miCopyStr->isVisible());

    TypeInCell(form->grItems, form->grItems->FixedCols(), RowOf(form, 1150), u"25"_s);
    EXPECT_DOUBLE_EQ(Thousands(1150, 0, 0), 25.0);
    EXPECT_DOUBLE_EQ(Thousands(1100, 0, 0), 25.0);
}

// The opening balance of a plan is its period 0: its check reads that
// period, whatever the plan's first period holds.
TEST_F(StatementWindowTest, APlansOpeningBalanceChecksTheOpeningItShows)
{
    OpenVariant({.IsFact = false, .ProjectType = ptPlan});
    // Period 1 gets a figure that differs from the opening, so a panel reading the wrong period
    // would show other assets than 1000.
    m_variant->Set(104, 0, 1150, 1, 0, 229.9999);
    m_variant->Evaluate();
    TBalanceForm *form = OpenBalance();
    ASSERT_NE(form, nullptr);
    TypeInCell(form->grItems, form->grItems->FixedCols(), RowOf(form, 1150), u"1000"_s);
    TypeInCell(form->grItems, form->grItems->FixedCols(), RowOf(form, 1500), u"1000"_s);
    // Both periods are checked before the panel is read: the typing reached period 0 and left
    // period 1 alone.
    ASSERT_DOUBLE_EQ(Thousands(1150, 0, 0), 1000.0);
    ASSERT_DOUBLE_EQ(Thousands(1150, 1, 0), 229.9999);
    EXPECT_EQ(form->StatusPanel->text(), u"А: 1\u00A0000,0000 П: 1\u00A0000,0000     "_s);
    TypeInCell(form->grItems, form->grItems->FixedCols(), RowOf(form, 1500), u"1200"_s);
    EXPECT_EQ(form->StatusPanel->text(), u"А: 1\u00A0000,0000 П: 1\u00A0200,0000  П > А на 200,0000     "_s);
}

} // namespace
