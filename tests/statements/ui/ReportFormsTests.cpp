// The income statement window, driven as a user drives it.
#include "StatementWindowFixtures.h"
#include "common/LoggedWarnings.h"
#include "common/PaintedTexts.h"

#include "core/ExportSettings.h"
#include "views/QivNavigators.h"

#include <QTabBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Drives the income statement window through clicks and keystrokes and checks what it shows,
// stores and exports. Catalogue lines are added or changed first, then a variant with these two
// families is opened, and the window built from it is read by line number and column. The form in
// force at the reporting date decides the tables, column captions and export manager, so many
// tests differ mainly in their dates. Amounts are set and read in thousands.
const QStringList kStatements = {u"TFinBalanceInputFamily"_s, u"TFinReportInputFamily"_s};

// Adds two helpers to the shared fixture: one opens a variant with both statements, the other
// extends the catalogue. The catalogue helper is called before the variant is opened.
class ReportWindowTest : public StatementWindowTest
{
protected:
    // IsFact also selects the project type, so a test cannot ask for a fact variant of plan type
    // by mistake.
    void OpenStatements(TTimeType TimeType, TDateTime From, TDateTime To, bool IsFact = true)
    {
        OpenVariant({.IsFact = IsFact,
                     .TimeType = TimeType,
                     .From = From,
                     .To = To,
                     .ProjectType = IsFact ? ptFact : ptPlan,
                     .Families = kStatements});
    }
    // The two tables of the form before 2000: profit and loss side by side,
    // then one line per row. Column captions come from hidden lines after
    // each table's head.
    void AddOldTwoTableForm()
    {
        for (const CatalogueLine &l : std::initializer_list<CatalogueLine>{
                 {1, 1, u"Прибыли и убытки", "N2", 0, e1996, e1996},
                 {1, 2, u"Прибыль", "H", 0, e1996, e1996},
                 {1, 3, u"Убыток", "H", 0, e1996, e1996},
                 {1, 10, u"Продажа", "2E", 10, e1996, e1996},
                 {1, 11, u"Продажа (убыток)", "E", 11, e1996, e1996},
                 {1, 1001, u"Финансовые результаты", "N2", 0, e1996, e1996},
                 {1, 1002, u"За отчетный период", "H", 0, e1996, e1996},
                 {1, 1003, u"За прошлый год", "H", 0, e1996, e1996},
                 {1, 1010, u"Проценты", "E", 1010, e1996, e1996},
             })
            m_world->AddLine(l);
    }
};

TEST(ReportPeriodCaptionTest, NamesThePartOfTheYearUpToTheReportingDate)
{
    // Column counts years back from the reporting period; Mode 1 gives a caption in lower case and
    // on one line, without the carriage return.
    struct Case {
        TDateTime Date;
        int Column;
        int Mode;
        QString Caption;
    };
    // The date is the day after the period ends: 1.4.2012 closes the first quarter of 2012, and
    // 1.1.2012 closes the whole of 2011. A full year has no part name, which leaves two spaces in
    // the caption. Three and six months read as a quarter and a half-year, and the other counts
    // need the Russian plural: 1 месяц, 2 месяца, 5 месяцев.
    const Case cases[] = {
        {EncodeDate(2012, 4, 1), 0, 0, u"За 1-й квартал\r 2012 г."_s},
        {EncodeDate(2012, 4, 1), 1, 0, u"За 1-й квартал\r 2011 г."_s},
        {EncodeDate(2012, 1, 1), 0, 0, u"За  2011 г."_s},
        {EncodeDate(2012, 2, 1), 0, 0, u"За 1-й месяц\r 2012 г."_s},
        {EncodeDate(2012, 3, 1), 0, 0, u"За 2 месяца\r 2012 г."_s},
        {EncodeDate(2012, 5, 1), 0, 0, u"За 4 месяца\r 2012 г."_s},
        {EncodeDate(2012, 6, 1), 0, 0, u"За 5 месяцев\r 2012 г."_s},
        {EncodeDate(2012, 7, 1), 0, 0, u"За 1-е полугодие\r 2012 г."_s},
        {EncodeDate(2012, 12, 1), 0, 0, u"За 11 месяцев\r 2012 г."_s},
        {EncodeDate(2012, 4, 1), -1, 1, u"за 1-й квартал 2012 г."_s},
        {EncodeDate(2013, 1, 1), -1, 1, u"за  2012 г."_s},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReportPeriodCaption(c.Date, c.Column, c.Mode), c.Caption) << qPrintable(KvorDateToStr(c.Date));
}

TEST_F(ReportWindowTest, TypingAValueStoresItAtTheScaleEvaluatesTheReportAndRefreshesTheWindows)
{
    // Replaces the flags of 2120 with ones that make it refuse negative amounts, which the last
    // part of the test relies on.
    m_world->Line(1, 2120)->LoadFlags(e1996, u"E+"_s);
    OpenStatements(ttYEAR, EncodeDate(2013, 1, 1), EncodeDate(2015, 1, 1));
    // Gives 2120 a known amount, so that the total 2100 can be checked as 1235 - 300 = 935 after
    // typing.
    m_variant->Set(105, 1, 2120, 1, 0, 300.0);
    m_variant->Evaluate();
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle().contains(u"Отчет (форма №2)"_s), true) << qPrintable(form->windowTitle());
    EXPECT_TRUE(form->TabSetPanel->isHidden());
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"За  2012 г."_s, u"За  2011 г."_s}));
    // A second window of the same manager, there only to record the messages that reach it when
    // the report changes.
    TestViewForm *other = Open(m_manager.get(), 21);
    ASSERT_NE(other, nullptr);
    // The report has to be the active window again before it is typed into, since another one was
    // opened after it.
    m_area->setActiveSubWindow(form);
    form->resize(900, 700);
    Flush();
    // Messages received while the windows were opening are dropped, so the later count reflects
    // the typing alone.
    other->Received.clear();

    TQivDrawGrid *grid = form->grItems;
    const int row = RowOf(form, 2110, 1);
    ASSERT_GE(row, 0);
    // The first value column is the reporting period, the second the year before.
    EXPECT_EQ(form->GetSubColumn(grid->FixedCols()), 0);
    EXPECT_EQ(form->GetSubColumn(grid->FixedCols() + 1), 1);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(grid->FixedCols(), row).center());
    // A double click must open the in-place editor and give it the focus; otherwise the digits
    // would go elsewhere.
    ASSERT_EQ(FocusedIn(grid), grid->InplaceEditor());
    // The focused widget is looked up for each key, as focus may move while the value is being
    // typed.
    for (char ch : QByteArray("1235"))
        QTest::keyClick(FocusedIn(grid), ch);
    QTest::keyClick(FocusedIn(grid), Qt::Key_Return);
    Flush();

    EXPECT_DOUBLE_EQ(Thousands(2110, 1, 0, 105, 1), 1235.0);
    // The total has followed the typed value with no call to Evaluate from the test, so committing
    // the cell must recalculate the report.
    EXPECT_DOUBLE_EQ(Thousands(2100, 1, 0, 105, 1), 1235.0 - 300.0);
    EXPECT_EQ(Shown(form, grid->FixedCols(), RowOf(form, 2100, 1)), u"935,000"_s);
    // At least one update is required, not exactly one: how often the grid is told to refresh is
    // left open.
    EXPECT_GE(other->ReceivedCount(VmUpdateGrid), 1);
    EXPECT_EQ(m_messages.Count(), 0);

    // A line that takes no negative value refuses one and keeps its value.
    TypeInCell(grid, grid->FixedCols(), RowOf(form, 2120, 1), u"-5"_s);
    EXPECT_DOUBLE_EQ(Thousands(2120, 1, 0, 105, 1), 300.0);
    // The count was zero just before, so this single message belongs to the refused value.
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Значение по данной строке не может быть отрицательным!"_s);
}

TEST_F(ReportWindowTest, TheColumnCaptionsFollowThePartOfTheYear)
{
    // Quarters from 1.1.2012: the periods end in March, June, September, December.
    OpenStatements(ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2013, 1, 1));
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    // Period 1 is dated 1.4.2012, so period 2 is dated 1.7.2012 and covers the first half-year.
    // Period 4 is dated 1.1.2013 and covers all of 2012.
    form->ChangePeriod(2);
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"За 1-е полугодие\r 2012 г."_s, u"За 1-е полугодие\r 2011 г."_s}));
    form->ChangePeriod(4);
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"За  2012 г."_s, u"За  2011 г."_s}));
}

TEST_F(ReportWindowTest, AVariantStartingInsideTheYearShowsItsPeriodZeroAsTheAdditionalReport)
{
    // Quarters from July: period 0 is the quarter up to 1 July.
    OpenStatements(ttQUARTER, EncodeDate(2012, 10, 1), EncodeDate(2013, 7, 1));
    // Period 1 is dated 1.10.2012, which puts period 0 at 1.7.2012. The amount set there is what
    // the additional report must show after stepping back.
    m_variant->Set(105, 1, 2110, 0, 0, 50.0);
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StoredCaption(), u"Отчет (форма №2)"_s);
    // Period 0 is reached with the navigator, as it is not the period the window opens on.
    QTest::mouseClick(form->Navigator->Button(nb_Prev), Qt::LeftButton);
    Flush();
    EXPECT_EQ(form->CurrentPeriod(), 0);
    EXPECT_EQ(form->StoredCaption(), u"Дополнительный отчет (форма №2)"_s);
    EXPECT_EQ(Shown(form, form->grItems->FixedCols(), RowOf(form, 2110, 1)), u"50,000"_s);
    QTest::mouseClick(form->Navigator->Button(nb_Next), Qt::LeftButton);
    EXPECT_EQ(form->CurrentPeriod(), 1);
    EXPECT_EQ(form->StoredCaption(), u"Отчет (форма №2)"_s);

    // A variant of years, or one that starts in January, begins at period 1.
    OpenStatements(ttQUARTER, EncodeDate(2012, 4, 1), EncodeDate(2013, 1, 1));
    form = OpenReport();
    ASSERT_NE(form, nullptr);
    // With the first period dated 1.4.2012, the year begins inside period 1, so there is nothing
    // earlier to step back to.
    EXPECT_EQ(form->LookUpStartIndex(), 1);
    EXPECT_FALSE(form->Navigator->Button(nb_Prev)->isEnabled());
}

TEST_F(ReportWindowTest, TheOldFormShowsProfitAndLossSideBySideInItsFirstTable)
{
    // The lines must be in the catalogue before the variant is opened and its window built.
    AddOldTwoTableForm();
    OpenStatements(ttYEAR, EncodeDate(1999, 1, 1), EncodeDate(2000, 1, 1));
    // Profit and loss belong to two different lines, 10 and 11, both set in column 0; the window
    // brings them together in one row.
    m_variant->Set(105, 1, 10, 1, 0, 70.0);
    m_variant->Set(105, 1, 11, 1, 0, 20.0);
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->TabSetPanel->isHidden());
    ASSERT_EQ(form->TabSet->count(), 2);
    EXPECT_EQ(form->TabSet->tabText(0), u"Прибыли и убытки"_s);
    EXPECT_EQ(form->TabSet->tabText(1), u"Финансовые результаты"_s);
    EXPECT_EQ(RowIdents(form), std::vector<int>{10});
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"Прибыль"_s, u"Убыток"_s}));
    TQivDrawGrid *grid = form->grItems;
    const int row = RowOf(form, 10, 1);
    EXPECT_EQ(Shown(form, grid->FixedCols(), row), u"70,000"_s);
    EXPECT_EQ(Shown(form, grid->FixedCols() + 1, row), u"20,000"_s);

    // The loss column goes into the loss line's reporting period.
    TypeInCell(grid, grid->FixedCols() + 1, row, u"25"_s);
    EXPECT_DOUBLE_EQ(Thousands(11, 1, 0, 105, 1), 25.0);
    EXPECT_DOUBLE_EQ(Thousands(10, 1, 0, 105, 1), 70.0);
    EXPECT_DOUBLE_EQ(Thousands(10, 1, 1, 105, 1), 0.0);

    // The second table: one line per row, its own column captions.
    QTest::mouseClick(form->TabSet, Qt::LeftButton, {}, form->TabSet->tabRect(1).center());
    Flush();
    // The lines of the first table must be gone, so the check counts single line numbers and does
    // not depend on what else the catalogue puts in the second table.
    const std::vector<int> rows = RowIdents(form);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 10), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 11), 0);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), 1010), 1);
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"За отчетный период"_s, u"За прошлый год"_s}));
    EXPECT_EQ(m_messages.Count(), 0);
}

TEST_F(ReportWindowTest, TheSecondTableOfThe2000FormsEndsWithTheListWithoutLinesOfFourValues)
{
    // From 2000: the main table, then a second table whose lines are the
    // lines of four values further on.
    for (const CatalogueLine &l : std::initializer_list<CatalogueLine>{
             {1, 3, u"Основная таблица", "N2", 0, e2004, e2004},
             {1, 4, u"За отчетный период", "H", 0, e2004, e2004},
             {1, 5, u"За аналогичный период", "H", 0, e2004, e2004},
             {1, 6, u"Доход", "E", 6, e2004, e2004},
             {1, 7, u"Расшифровка", "N2", 0, e2004, e2004},
             {1, 8, u"Прибыль", "H", 0, e2004, e2004},
             {1, 9, u"Убыток", "H", 0, e2004, e2004},
         })
        m_world->AddLine(l);
    // The added lines hold for the e2004 edition, so the variant's dates are chosen to fall under
    // that form.
    OpenStatements(ttYEAR, EncodeDate(2005, 1, 1), EncodeDate(2006, 1, 1));
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->TabSet->count(), 2);
    EXPECT_EQ(RowOf(form, 6, 1), form->grItems->FixedRows());
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"За отчетный период"_s, u"За аналогичный период"_s}));

    // No line of four values follows: the second table is empty.
    QTest::mouseClick(form->TabSet, Qt::LeftButton, {}, form->TabSet->tabRect(1).center());
    Flush();
    EXPECT_EQ(form->ReflexCount(), 0);
    EXPECT_EQ(m_messages.Count(), 0);

    // With one, the second table begins there.
    m_world->AddLine({1, 50, u"Штрафы", "4E", 50, e2004, e2004});
    OpenStatements(ttYEAR, EncodeDate(2005, 1, 1), EncodeDate(2006, 1, 1));
    form = OpenReport();
    ASSERT_NE(form, nullptr);
    // RowOf gives -1 for a line without a row, so 50 must be absent from the first table and,
    // further down, 6 from the second.
    EXPECT_EQ(RowOf(form, 50, 1), -1);
    QTest::mouseClick(form->TabSet, Qt::LeftButton, {}, form->TabSet->tabRect(1).center());
    Flush();
    EXPECT_EQ(RowOf(form, 50, 1), form->grItems->FixedRows());
    EXPECT_EQ(RowOf(form, 6, 1), -1);
}

TEST_F(ReportWindowTest, AnOldFormTableWithoutColumnNamesNamesItsColumnsByTheirPlaceAndPaintsThem)
{
    // The window's columns are named as the export names them, before the
    // rows are built and wherever the form has no names for a table: a form
    // of 2004 without a head, then the second table of one whose head
    // names none.
    const QStringList byPlace{u"За отчетный период"_s, u"За аналогичный период"_s};
    // Collects the texts actually painted in the first grid row. Pieces are joined with spaces
    // because a caption may be drawn in several parts; the checks therefore look for one word and
    // not for the full caption.
    const auto painted = [](TReportForm *Form) {
        TQivDrawGrid *grid = Form->grItems;
        return PaintedTextsIn(grid->viewport(), QRect(0, 0, grid->viewport()->width(), grid->RowHeights(0)))
            .join(u' ');
    };
    // Created before the first window so that warnings from building, painting and switching
    // tables are all in the log checked at the end.
    LogWarnings log;
    OpenStatements(ttYEAR, EncodeDate(2005, 1, 1), EncodeDate(2006, 1, 1));
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ColumnCaptions(form), byPlace);
    EXPECT_TRUE(painted(form).contains(u"аналогичный"_s)) << painted(form).toStdString();

    m_world->AddLine({1, 7, u"Расшифровка", "N2", 0, e2004, e2004});
    m_world->AddLine({1, 3, u"Основная таблица", "N2", 0, e2004, e2004});
    m_world->AddLine({1, 4, u"За год", "H", 0, e2004, e2004});
    m_world->AddLine({1, 5, u"За прошлый год", "H", 0, e2004, e2004});
    OpenStatements(ttYEAR, EncodeDate(2005, 1, 1), EncodeDate(2006, 1, 1));
    form = OpenReport();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(ColumnCaptions(form), (QStringList{u"За год"_s, u"За прошлый год"_s}));
    ASSERT_EQ(form->TabSet->count(), 2);
    QTest::mouseClick(form->TabSet, Qt::LeftButton, {}, form->TabSet->tabRect(1).center());
    Flush();
    // The names of the first table must not carry over to the second, which falls back to naming
    // its columns by place.
    EXPECT_EQ(ColumnCaptions(form), byPlace);
    EXPECT_TRUE(painted(form).contains(u"отчетный"_s)) << painted(form).toStdString();
    EXPECT_TRUE(log.Lines.filter(u"Assertion failed"_s).isEmpty()) << log.Lines.join(u'\n').toStdString();
}

TEST_F(ReportWindowTest, ALineOfCrossedOutCellsShowsX)
{
    m_world->AddLine({1, 2130, u"Коммерческие расходы", "EX", 2130});
    OpenStatements(ttYEAR, EncodeDate(2013, 1, 1), EncodeDate(2014, 1, 1));
    // A real amount is stored so that the X is shown to hide a value and not merely to fill an
    // empty cell.
    m_variant->Set(105, 1, 2130, 1, 0, 10.0);
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    const int row = RowOf(form, 2130, 1);
    ASSERT_GE(row, 0);
    // Runs over the value columns only, since the fixed ones hold the line's name and number.
    for (int col = form->grItems->FixedCols(); col < form->grItems->ColCount(); ++col)
        EXPECT_EQ(Shown(form, col, row), u"X"_s) << col;
}

TEST_F(ReportWindowTest, APlanShowsItsOpeningReport)
{
    OpenStatements(ttQUARTER, EncodeDate(2012, 10, 1), EncodeDate(2013, 7, 1), false);
    TReportForm *form = OpenReport();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->StoredCaption(), u"Исходный отчет о финансовых результатах"_s);
    // The first value column of a plan stands for period 0, the opening period, where a fact
    // variant opened at period 1.
    EXPECT_EQ(form->GetDateIndex(form->grItems->FixedCols()), 0);
    EXPECT_FALSE(form->buDopData->isHidden());

    // A plan of years has no additional data for a part of a year.
    OpenStatements(ttYEAR, EncodeDate(2013, 1, 1), EncodeDate(2015, 1, 1), false);
    form = OpenReport();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->buDopData->isHidden());
}

TEST_F(ReportWindowTest, TheReportExportsThroughTheStatutoryFormOfItsDate)
{
    // Entry is the first record expected in the export log: the manager created and the date it is
    // created for.
    struct Case {
        TDateTime From;
        QString Entry;
    };
    // One date for each statutory form, newest first. The date in Entry is the variant's first
    // period, which is the one the window opens on.
    const Case cases[] = {
        {EncodeDate(2013, 1, 1), u"statement.create TFactReportManager_2011 01.01.2013"_s},
        {EncodeDate(2011, 1, 1), u"statement.create TFactReportManager_2007 01.01.2011"_s},
        {EncodeDate(2006, 1, 1), u"statement.create TFactReportManager_2004 01.01.2006"_s},
        {EncodeDate(2003, 1, 1), u"statement.create TFactReportManager 01.01.2003"_s},
        {EncodeDate(2000, 1, 1), u"statement.create TFinAncientExportManager 01.01.2000"_s},
    };
    for (const Case &c : cases) {
        // Dates count in days, so 800 days reach a little past two years: from 1.1.2013 the end
        // falls in March 2015.
        OpenStatements(ttYEAR, c.From, c.From + 800);
        TReportForm *form = OpenReport();
        ASSERT_NE(form, nullptr);
        // A fresh recorder for each case keeps the first log entry from being one left by the case
        // before.
        RecordingExportServices exports;
        EXPECT_TRUE(form->ExportToWord(&exports.Document));
        ASSERT_FALSE(exports.Log.isEmpty());
        EXPECT_EQ(exports.Log.first(), c.Entry) << qPrintable(exports.Log.first());
    }
}

// A user report writes the statement of every period of the variant; shown
// in dynamics, every financial period once, the first one included.
TEST_F(ReportWindowTest, AUserReportWritesEachFinancialPeriodOnceTheFirstIncluded)
{
    // Written is the number of statements the export must create for the variant.
    struct Case {
        TFinExportType Type;
        TDateTime From;
        TDateTime To;
        int Written;
    };
    // Dynamics write one statement for each interval of the calendar touched, while fePeriod
    // writes one for each period. The same three years from 1.1.2000 to 1.1.2002 therefore give 2
    // and 3.
    const Case cases[] = {
        // Three years of the first interval of the finance calendar (before 1.4.2000).
        {feDynamic, EncodeDate(1998, 1, 1), EncodeDate(2000, 1, 1), 1},
        // 1.1.2000 in the first interval, 1.1.2001 and 1.1.2002 in the second.
        {feDynamic, EncodeDate(2000, 1, 1), EncodeDate(2002, 1, 1), 2},
        {fePeriod, EncodeDate(2000, 1, 1), EncodeDate(2002, 1, 1), 3},
    };
    // The cases span forms on both sides of 2000, so the catalogue needs the heads of the old form
    // as well as those added next.
    AddOldTwoTableForm();
    // The column captions of the 2000 forms.
    for (const CatalogueLine &l : std::initializer_list<CatalogueLine>{
             {1, 3, u"Доходы и расходы", "N2", 0, e2000, e2007},
             {1, 4, u"За отчетный период", "H", 0, e2000, e2007},
             {1, 5, u"За аналогичный период", "H", 0, e2000, e2007},
         })
        m_world->AddLine(l);
    // The export settings are shared beyond this test, so the user's choice is kept here and put
    // back after the loop.
    const TFinExportType saved = ExportSettings().UserRepFinExportType;
    for (const Case &c : cases) {
        ExportSettings().UserRepFinExportType = c.Type;
        OpenStatements(ttYEAR, c.From, c.To);
        m_manager->SetUserReportMode(true);
        TReportForm *form = OpenReport();
        ASSERT_NE(form, nullptr);
        // Confirms that the setting reached the window before the number of statements is judged
        // by it.
        EXPECT_EQ(form->IsFinByDynamic(), c.Type == feDynamic);
        RecordingExportServices exports;
        EXPECT_TRUE(form->ExportToWord(&exports.Document));
        // Each statement leaves one create entry in the log, so counting those ignores the other
        // records of the export.
        EXPECT_EQ(int(exports.Log.filter(u".create"_s).size()), c.Written) << qPrintable(exports.Log.join(u'|'));
        m_manager->SetUserReportMode(false);
    }
    ExportSettings().UserRepFinExportType = saved;
}

} // namespace
