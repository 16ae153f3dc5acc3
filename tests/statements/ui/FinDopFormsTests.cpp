// The additional data windows of the balance sheet and the income statement.
#include "StatementWindowFixtures.h"

#include "common/RecordingDocuments.h"
#include "common/RecordingSheets.h"
#include "statements/ui/FinDopForms.h"

#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Opens the additional data windows of the balance and of the report through the view manager and
// checks their rows, editors, stored values, exports and layout. Each test opens a variant first,
// then asks for a window, because the windows show the variant that is current at that time.
// Entries go in through the grid and are read back from the variant's families, so a test covers
// the way from the cell to the stored amount. Period 1 is the variant's From date and later
// periods follow it; the expected rows and editable cells depend on these dates.
class DopWindowTest : public StatementWindowTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the loop below already needs its m_world.
        StatementWindowTest::SetUp();
        for (qint16 ident : {9100, 9200, 9300, 9460, 9470, 9600, 9700, 9800, 9900})
            m_world->AddLine({4, ident, u"Справочно", "E", ident});
    }
    void OpenFact(TTimeType TimeType, TDateTime From, TDateTime To)
    {
        // All four families are loaded, as the two windows together read more than one: the tests
        // find most values in family 111 and the depreciation in family 106.
        OpenVariant({.TimeType = TimeType,
                     .From = From,
                     .To = To,
                     .Families = {u"TFinBalanceInputFamily"_s, u"TFinReportInputFamily"_s,
                                  u"TFinReportAddInputFamily"_s, u"TFinAddingInputFamily"_s}});
    }
    TFinInputDopForm *OpenDop(quint16 Kind)
    {
        // A view of another type gives null here, so callers assert the result before using it.
        // The fixed size and the flush settle the layout before rows and cells are looked up.
        auto *form = dynamic_cast<TFinInputDopForm *>(FormFromParam(m_manager->Perform(VmOpenView, Kind, 0)));
        if (form) {
            form->resize(1000, 600);
            Flush();
        }
        return form;
    }
};

TEST_F(DopWindowTest, TheBalancesAdditionalDataTakeTheDeferredIncomeAndItsPreviousValueAfterNovember2014)
{
    OpenFact(ttYEAR, EncodeDate(2013, 1, 1), EncodeDate(2014, 1, 1));
    TFinInputDopForm *form = OpenDop(VkBalanceDop);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(RowIdents(form), (std::vector<int>{9100, 9200, 9300, 9600, 9650}));
    EXPECT_EQ(ColumnCaptions(form), QStringList{u"На конец периода"_s});
    EXPECT_EQ(form->GetHelpContextID(), 702);

    // Quarters from October 2014: 1.10.2014, 1.1.2015, 1.4.2015.
    OpenFact(ttQUARTER, EncodeDate(2014, 10, 1), EncodeDate(2015, 4, 1));
    // The window is asked for again because OpenFact has replaced the variant behind the first
    // one.
    form = OpenDop(VkBalanceDop);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(RowIdents(form), (std::vector<int>{9100, 9200, 9300, 9600, 9650, 9680}));
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"На конец периода"_s, u"На конец предыдущего периода"_s}));
    TQivDrawGrid *grid = form->grItems;
    const int end = grid->FixedCols();
    const int previous = end + 1;
    struct Case {
        int Period;
        qint16 Ident;
        bool AtEnd, AtPrevious;
    };
    // Period 1 is 1.10.2014, before the change, so 9680 is closed in both columns. Period 2 is
    // 1.1.2015 and opens both. 9650 takes a value at the end of the period in either case, but no
    // previous value.
    const Case cases[] = {
        {1, 9680, false, false}, {1, 9650, true, false}, {2, 9680, true, true}, {2, 9650, true, false}};
    for (const Case &c : cases) {
        // The grid shows one period at a time, so the period is switched before the row is looked
        // up and the editors are tried.
        form->ChangePeriod(c.Period);
        const int row = RowOf(form, c.Ident, 4);
        EXPECT_EQ(EditorOpensIn(grid, end, row), c.AtEnd) << c.Period << " " << c.Ident;
        EXPECT_EQ(EditorOpensIn(grid, previous, row), c.AtPrevious) << c.Period << " " << c.Ident;
    }
    // The loop has left the window on period 2. The 7 must land in data column 1 of that period
    // and leave column 0, the end of the period, at zero.
    TypeInCell(grid, previous, RowOf(form, 9680, 4), u"7"_s);
    EXPECT_DOUBLE_EQ(Thousands(9680, 2, 1, 111, 4), 7.0);
    EXPECT_DOUBLE_EQ(Thousands(9680, 2, 0, 111, 4), 0.0);
}

TEST_F(DopWindowTest, TheDepreciationRowIsEditedInPeriodZeroAndElsewhereOnlyWhenThePlanDoesNotSupplyIt)
{
    // Quarters from July 2014: period 0 (1.4.2014) is shown.
    OpenFact(ttQUARTER, EncodeDate(2014, 7, 1), EncodeDate(2015, 1, 1));
    // The cast passes a null from OpenDop on as null, so the one assertion below covers both a
    // missing window and one of the wrong type.
    auto *form = dynamic_cast<TReportDopForm *>(OpenDop(VkReportDop));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(RowIdents(form), (std::vector<int>{9460, 9470, 9480, 9700, 9800, 9900, 8000}));
    EXPECT_TRUE(form->buImportDepreciation->isChecked());
    EXPECT_FALSE(form->miCopyTo->isVisible());
    TQivDrawGrid *grid = form->grItems;
    const int col = grid->FixedCols();
    // The depreciation, ident 8000, is the last row. It is addressed by its place and not through
    // RowOf with group 4, because it is stored in group 2 of family 106.
    const int depreciation = grid->RowCount() - 1;
    EXPECT_EQ(form->RowReflector(depreciation)->GetName(), u"Амортизационные отчисления нарастающим итогом с начала года"_s);

    // With the automatic option on, the two rows swap roles: period 0 takes the depreciation but
    // not 9480, period 1 takes 9480 but not the depreciation.
    form->ChangePeriod(0);
    EXPECT_EQ(form->CurrentPeriod(), 0);
    EXPECT_TRUE(EditorOpensIn(grid, col, depreciation));
    EXPECT_FALSE(EditorOpensIn(grid, col, RowOf(form, 9480, 4)));
    form->ChangePeriod(1);
    EXPECT_FALSE(EditorOpensIn(grid, col, depreciation));
    EXPECT_TRUE(EditorOpensIn(grid, col, RowOf(form, 9480, 4)));

    // Entered by hand: the option goes off in the family and the row takes values.
    QTest::mouseClick(form->buImportDepreciation, Qt::LeftButton);
    // Starts as true so that a GetInfo which wrote nothing would fail the check.
    bool automatic = true;
    m_variant->Family(106)->GetInfo(&automatic, 908, 1, 0);
    EXPECT_FALSE(automatic);
    TypeInCell(grid, col, depreciation, u"12"_s);
    EXPECT_DOUBLE_EQ(Thousands(8000, 1, 0, 106, 2), 12.0);

    // No to the period delete keeps everything; Yes clears the period.
    m_variant->Set(111, 4, 9480, 1, 0, 30);
    // Clearing the count here lets the numbers below refer to the two delete commands alone. Each
    // answer is set before its command, since the question is asked while the command runs.
    m_messages.Clear();
    m_messages.Answer(mrNo);
    ChooseMenuItem(form, form->miDelPeriod);
    EXPECT_EQ(m_messages.Count(), 1);
    EXPECT_DOUBLE_EQ(Thousands(8000, 1, 0, 106, 2), 12.0);
    EXPECT_DOUBLE_EQ(Thousands(9480, 1, 0, 111, 4), 30.0);
    m_messages.Answer(mrYes);
    ChooseMenuItem(form, form->miDelPeriod);
    // One question for the depreciation and the rest together.
    EXPECT_EQ(m_messages.Count(), 2);
    // The two values lie in different families, 106 and 111, and the single Yes has to clear both.
    EXPECT_DOUBLE_EQ(Thousands(8000, 1, 0, 106, 2), 0.0);
    EXPECT_DOUBLE_EQ(Thousands(9480, 1, 0, 111, 4), 0.0);
    EXPECT_EQ(m_messages.Last().Text, u"Удалить данные по текущему периоду?"_s);
}

TEST_F(DopWindowTest, AnExportNamesThePeriodByBalanceDateOrFromTheStartOfTheYear)
{
    m_world->AddLine({4, 9680, u"Доходы будущих периодов", "E", 9680});
    m_world->AddLine({4, 9480, u"Справочно", "E", 9480});
    m_world->AddLine({2, 8000, u"Амортизация", "E", 8000});
    OpenFact(ttQUARTER, EncodeDate(2014, 10, 1), EncodeDate(2015, 7, 1));
    m_variant->Set(111, 4, 9680, 2, 0, 3);
    m_variant->Set(111, 4, 9680, 2, 1, 2);
    TFinInputDopForm *balance = OpenDop(VkBalanceDop);
    ASSERT_NE(balance, nullptr);
    // Period 2 is 1.1.2015, so its balance date is the day before, 31.12.2014. Period 3 of the
    // report is 1.4.2015, which closes the first quarter of 2015.
    balance->ChangePeriod(2);
    TFinInputDopForm *report = OpenDop(VkReportDop);
    ASSERT_NE(report, nullptr);
    report->ChangePeriod(3);

    RecExporter document;
    ASSERT_TRUE(balance->ExportToWord(&document));
    ASSERT_TRUE(report->ExportToWord(&document));
    const RecTable *table = document.Doc(0)->LastTable();
    ASSERT_TRUE(table);
    // One period of two columns: the table names the columns as the grid does.
    EXPECT_EQ(table->RowText(0), u"Наименование показателя|На конец периода|На конец предыдущего периода"_s);
    // Turns a grid row into a table row: the grid's own header rows are taken off and the table's
    // are added, as the two headers may differ in height.
    const int deferred = table->FixedRowCount + RowOf(balance, 9680, 4) - balance->grItems->FixedRows();
    EXPECT_EQ(table->RowText(deferred).section(u'|', 1), u"3,000|2,000"_s);
    // Both exports went into the same exporter, so the report is its second document.
    table = document.Doc(1)->LastTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->RowText(0), u"Наименование показателя|За 1-й квартал\n 2015\u00A0г."_s);
    EXPECT_EQ(table->RowText(table->RowCount() - 1),
              u"Амортизационные отчисления нарастающим итогом с начала года|0,000"_s);

    // A sheet heads the two columns with the balance date.
    RecordingSheetExporter sheets;
    ASSERT_TRUE(balance->ExportToExcel(&sheets));
    ASSERT_EQ(sheets.SheetCount(), 1);
    EXPECT_EQ(sheets.SheetAt(0)->Text(1, 2), u"31.12.2014\u00A0г."_s);
}

TEST_F(DopWindowTest, TheValueColumnsKeepTheirWidthAndTheNameTakesTheRestUntilTheyNoLongerFit)
{
    OpenFact(ttQUARTER, EncodeDate(2014, 10, 1), EncodeDate(2015, 4, 1));
    TFinInputDopForm *form = OpenDop(VkBalanceDop);
    ASSERT_NE(form, nullptr);
    TQivDrawGrid *grid = form->grItems;
    ASSERT_EQ(grid->ColCount(), 3);
    const int T = QFontMetrics(grid->font()).horizontalAdvance(form->TestString()) + grid->Margins();
    const int L = grid->GridLineWidth();
    // The width the columns can share: the viewport without the indicator, if shown, and without
    // one pixel.
    auto clientWidth = [&] {
        return grid->viewport()->width() - (grid->ShowIndicator() ? grid->IndicatorWidth() : 0) - 1;
    };
    EXPECT_EQ(grid->ColWidths(1), T);
    EXPECT_EQ(grid->ColWidths(2), T);
    // With T = 100, L = 1 and a client width of 800, the name gets 800 - 200 - 2 = 598.
    EXPECT_EQ(grid->ColWidths(0), clientWidth() - 2 * T - 2 * L);

    // Too narrow for both values (a window narrower than it opens by default):
    // they share the width, the name is hidden.
    form->setMinimumWidth(0);
    // Adding the difference between window and viewport makes the viewport itself 2 * T - 40 wide,
    // 40 pixels short of two value columns.
    form->resize(2 * T - 40 + (form->width() - grid->viewport()->width()), form->height());
    Flush();
    // Makes sure that the window really became too narrow; otherwise the widths below would test
    // the ordinary layout.
    ASSERT_LT(clientWidth() + 2 * L, 2 * T + L);
    EXPECT_EQ(grid->ColWidths(0), 0);
    // With T = 100, L = 1 and no indicator the viewport is 160 and the client width 159, so each
    // value column gets (2 + 159) / 2 = 80.
    EXPECT_EQ(grid->ColWidths(1), (2 * L + clientWidth()) / 2);
    EXPECT_EQ(grid->ColWidths(2), grid->ColWidths(1));
}

TEST_F(DopWindowTest, InDynamicDisplayThePeriodsHaveAHeaderAndTheReportsIsTaller)
{
    // Set before the variant and the windows are opened, so that they are built for the dynamic
    // display.
    m_world->Manager->SetFinByDynamic(true);
    OpenFact(ttQUARTER, EncodeDate(2014, 4, 1), EncodeDate(2014, 10, 1));
    // OpenDop is not used here: it resizes every window to 1000 by 600, which would wipe out the
    // difference in height checked below.
    auto *balance = dynamic_cast<TFinInputDopForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkBalanceDop, 0)));
    ASSERT_NE(balance, nullptr);
    auto *report = dynamic_cast<TFinInputDopForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkReportDop, 0)));
    ASSERT_NE(report, nullptr);
    Flush();
    // The report's window makes room for the row of its button.
    EXPECT_EQ(report->height(), balance->height() + report->grItems->DefaultRowHeight() + 1);
    const int h = QFontMetrics(balance->grItems->font()).height();
    ASSERT_TRUE(balance->ShowPeriods());
    EXPECT_EQ(balance->grItems->FixedRows(), 0);
    EXPECT_EQ(balance->grItems->HeaderHeight(), 2 * h);
    EXPECT_EQ(report->grItems->FixedRows(), 0);
    EXPECT_EQ(report->grItems->HeaderHeight(), 2 * h + 4);
    // Without a caption row the first line keeps the height of a line.
    EXPECT_EQ(balance->grItems->RowHeights(0), balance->grItems->DefaultRowHeight());
    // The name column and one column for each quarter date: 1.4, 1.7 and 1.10.2014.
    EXPECT_EQ(balance->grItems->ColCount(), 1 + 3);
}

} // namespace
