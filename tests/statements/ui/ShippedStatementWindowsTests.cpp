// The statement windows over the catalogue the program ships: every form
// date lays out its lines.
#include "StatementWindowFixtures.h"

#include "common/ProjectFixtures.h"
#include "common/ScriptedMessageService.h"
#include "loans/LoansClasses.h"
#include "reported/ReportedClasses.h"
#include "shell/ProjectCommands.h"
#include "shell/ReferenceFolders.h"
#include "shell/ShellClasses.h"
#include "statements/StatementClasses.h"
#include "statements/ui/BalanceForms.h"
#include "statements/ui/ReportForms.h"
#include "statements/ui/StatementsSubsystem.h"
#include "views/ViewTestSupport.h"

#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class ShippedStatementWindows : public ViewFixture
{
protected:
    void SetUp() override
    {
        RegisterStatementViews();
        ViewFixture::SetUp();
        RegisterStatementClasses();
        RegisterReportedClasses();
        RegisterEconomicsClasses();
        RegisterLoansClasses();
        RegisterAssetsClasses();
        RegisterShellClasses();
        SetTemplatesFolder(QStringLiteral(DRAVENT_TEMPLATES_DIR));
        LoadPrjManagerInfo(&Manager);
    }
    void TearDown() override
    {
        m_views.reset();
        Flush();
        SetTemplatesFolder(QString());
        ViewFixture::TearDown();
    }
    // A fact variant of years whose first period is dated From, with the two statements.
    void Open(TDateTime From)
    {
        m_views.reset();
        Flush();
        auto *project = new TProject(&Manager);
        TProjectCreateStruct record = MakeCreateRecord({.IsFact = true, .TimeType = ttYEAR, .From = From, .To = From + 800});
        project->CreateParam(&record);
        project->Init(nullptr);
        for (const char *name : {"TFinBalanceInputFamily", "TFinReportInputFamily"})
            project->CreateNewKvorObject(QString::fromLatin1(name));
        project->SortFamilies();
        project->ParseFamilies();
        m_views.reset(CreateViewManager(project));
    }
    template <class Form>
    Form *OpenView(quint16 Kind)
    {
        return dynamic_cast<Form *>(FormFromParam(m_views->Perform(VmOpenView, Kind, 0)));
    }
    // The income statement window of a variant opened as Open does, sized to show its rows.
    TReportForm *OpenReport(TDateTime From)
    {
        Open(From);
        auto *report = OpenView<TReportForm>(VkReport);
        if (report)
            report->grItems->resize(900, 600);
        return report;
    }
    // Selects a table of the income statement as the user does, by clicking its tab.
    void ClickTab(TReportForm *Form, int Index)
    {
        QTest::mouseClick(Form->TabSet, Qt::LeftButton, {}, Form->TabSet->tabRect(Index).center());
        Flush();
    }

    // The amount, in thousands, of a column of an income statement line at a period.
    double Thousands(qint16 Ident, int Period, int Column)
    {
        auto *line = dynamic_cast<TFinLocalInpItem *>(m_views->GetProject()->SearchObject(105, 1, Ident));
        return line ? line->GetFinData(Period, Column).ToDouble() / 1000.0 : -1.0;
    }

    TProjectManager Manager;
    std::unique_ptr<TViewManager> m_views;
};

// The breakdown rows of the forms of 1996 to 2010, by their profit lines;
// each loss line follows its profit line.
const std::vector<int> kBreakdownProfits = {3010, 3020, 3030, 3040, 3050, 3060};

TEST_F(ShippedStatementWindows, EveryFormDateLaysOutItsStatements)
{
    for (const TDateTime from : {EncodeDate(1999, 1, 1), EncodeDate(2001, 1, 1), EncodeDate(2005, 1, 1),
                                 EncodeDate(2008, 1, 1), EncodeDate(2012, 1, 1), EncodeDate(2015, 1, 1)}) {
        const QString when = KvorDateToStr(from);
        Open(from);
        auto *balance = OpenView<TBalanceForm>(VkBalance);
        ASSERT_NE(balance, nullptr) << qPrintable(when);
        EXPECT_GT(balance->ReflexCount(), 10) << qPrintable(when);
        auto *report = OpenView<TReportForm>(VkReport);
        ASSERT_NE(report, nullptr) << qPrintable(when);
        // The lines of one per row are the last table of a form of two.
        if (report->TabSet->count() >= 2)
            ClickTab(report, report->TabSet->count() - 1);
        EXPECT_GT(report->ReflexCount(), 5) << qPrintable(when);
        // The 2011 forms name the columns by the period; the older forms by
        // column-name lines of the catalogue.
        if (from >= EncodeDate(2011, 2, 1)) {
            EXPECT_EQ(ColumnCaptions(report).size(), 2) << qPrintable(when);
            EXPECT_EQ(ColumnCaptions(balance).size(), 3) << qPrintable(when);
        }
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

// Before February 2011 the income statement names its value columns by the
// table head of the catalogue; the form of 1996 has two tables, the profit
// and loss pairs first.
TEST_F(ShippedStatementWindows, TheIncomeStatementBefore2011NamesItsValueColumnsByItsTables)
{
    const QStringList current = {u"За отчетный период"_s, u"За аналогичный период предыдущего года"_s};
    const QStringList results1996 = {u"За отчетный период"_s, u"За аналогичный период прошлого года"_s};
    const QStringList pairs1996 = {u"Прибыль"_s, u"Убыток"_s};
    for (const TDateTime from : {EncodeDate(1997, 1, 1), EncodeDate(1999, 1, 1)}) {
        const QString when = KvorDateToStr(from);
        Open(from);
        auto *report = OpenView<TReportForm>(VkReport);
        ASSERT_NE(report, nullptr) << qPrintable(when);
        report->grab();
        ASSERT_EQ(report->TabSet->count(), 2) << qPrintable(when);
        EXPECT_FALSE(report->TabSetPanel->isHidden()) << qPrintable(when);
        EXPECT_EQ(report->TabSet->tabText(0), u"Расшифровка отдельных прибылей и убытков"_s);
        EXPECT_EQ(report->TabSet->tabText(1), u"Финансовые результаты"_s);
        EXPECT_EQ(ColumnCaptions(report), pairs1996) << qPrintable(when);
        ClickTab(report, 1);
        report->grab();
        EXPECT_EQ(ColumnCaptions(report), results1996) << qPrintable(when);
        EXPECT_GT(report->ReflexCount(), 5) << qPrintable(when);
    }
    for (const TDateTime from : {EncodeDate(2005, 1, 1), EncodeDate(2008, 1, 1)}) {
        const QString when = KvorDateToStr(from);
        Open(from);
        auto *report = OpenView<TReportForm>(VkReport);
        ASSERT_NE(report, nullptr) << qPrintable(when);
        report->grab();
        EXPECT_EQ(report->TabSet->currentIndex(), 0) << qPrintable(when);
        EXPECT_EQ(ColumnCaptions(report), current) << qPrintable(when);
        EXPECT_GT(report->ReflexCount(), 5) << qPrintable(when);
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

// The form of 1996 opens on the breakdown of particular profits and losses:
// a row per breakdown row, its profit and its loss side by side, each typed
// into its own line.
TEST_F(ShippedStatementWindows, TheIncomeStatementOf1996OpensOnTheProfitAndLossOfEachBreakdownRow)
{
    TReportForm *report = OpenReport(EncodeDate(1998, 1, 1));
    ASSERT_NE(report, nullptr);
    const int p = report->CurrentPeriod();
    ASSERT_LT(report->CurrentDate(), EncodeDate(2000, 4, 1));
    ASSERT_EQ(report->TabSet->currentIndex(), 0);
    EXPECT_EQ(RowIdents(report), kBreakdownProfits);

    TQivDrawGrid *grid = report->grItems;
    const int row = RowOf(report, 3040, 1);
    ASSERT_GE(row, 0);
    TypeInCell(grid, grid->FixedCols() + 1, row, u"4"_s);
    TypeInCell(grid, grid->FixedCols(), row, u"3"_s);
    EXPECT_DOUBLE_EQ(Thousands(3041, p, 0), 4.0);
    EXPECT_DOUBLE_EQ(Thousands(3040, p, 0), 3.0);
    EXPECT_DOUBLE_EQ(Thousands(3040, p, 1), 0.0);
    EXPECT_EQ(Shown(report, grid->FixedCols() + 1, row), u"4,000"_s);
    EXPECT_EQ(m_messages.Count(), 0);
}

// From 1 April 2000 to the annual report of 2010 the breakdown is the second
// table, one line per row with the reporting period and the year before; it
// ends the first table. The first period of a form follows a period of the
// older one, the next a period of its own form: all show it alike. The form
// of 2011 has a single table.
TEST_F(ShippedStatementWindows, From2000To2010TheBreakdownIsTheSecondTableOfTheIncomeStatement)
{
    struct Shown {
        TDateTime Date;
        bool Breakdown;
    };
    struct Case {
        TDateTime From;
        std::vector<Shown> Dates;
    };
    const Case cases[] = {
        {EncodeDate(2000, 1, 1), {{EncodeDate(2001, 1, 1), true}, {EncodeDate(2002, 1, 1), true}}},
        {EncodeDate(2003, 1, 1), {{EncodeDate(2004, 1, 1), true}, {EncodeDate(2005, 1, 1), true}}},
        {EncodeDate(2010, 1, 1), {{EncodeDate(2011, 1, 1), true}, {EncodeDate(2012, 1, 1), false}}},
    };
    const QStringList current = {u"За отчетный период"_s, u"За аналогичный период предыдущего года"_s};
    std::vector<int> breakdown;
    for (int ident : kBreakdownProfits)
        breakdown.insert(breakdown.end(), {ident, ident + 1});
    for (const Case &c : cases) {
        TReportForm *report = OpenReport(c.From);
        ASSERT_NE(report, nullptr);
        for (const Shown &shown : c.Dates) {
            const int p = m_views->GetProject()->IndexOfDate(shown.Date);
            ASSERT_GT(p, 0);
            report->ChangePeriod(p);
            Flush();
            ASSERT_EQ(report->CurrentDate(), shown.Date);
            const QString when = KvorDateToStr(shown.Date);
            if (!shown.Breakdown) {
                EXPECT_TRUE(report->TabSetPanel->isHidden()) << qPrintable(when);
                const std::vector<int> rows = RowIdents(report);
                EXPECT_EQ(std::find(rows.begin(), rows.end(), 3010), rows.end()) << qPrintable(when);
                continue;
            }
            ASSERT_EQ(report->TabSet->count(), 2) << qPrintable(when);
            EXPECT_FALSE(report->TabSetPanel->isHidden()) << qPrintable(when);
            EXPECT_EQ(report->TabSet->tabText(0), u"Отчет о прибылях и убытках"_s);
            EXPECT_EQ(report->TabSet->tabText(1), u"Расшифровка отдельных прибылей и убытков"_s);
            ClickTab(report, 0);
            const std::vector<int> main = RowIdents(report);
            EXPECT_NE(std::find(main.begin(), main.end(), 1900), main.end()) << qPrintable(when);
            EXPECT_EQ(std::find(main.begin(), main.end(), 3010), main.end()) << qPrintable(when);
            EXPECT_EQ(ColumnCaptions(report), current) << qPrintable(when);

            ClickTab(report, 1);
            EXPECT_EQ(RowIdents(report), breakdown) << qPrintable(when);
            EXPECT_EQ(ColumnCaptions(report), current) << qPrintable(when);
            TQivDrawGrid *grid = report->grItems;
            const int row = RowOf(report, 3021, 1);
            ASSERT_GE(row, 0);
            TypeInCell(grid, grid->FixedCols() + 1, row, QString::number(10 + p));
            EXPECT_DOUBLE_EQ(Thousands(3021, p, 1), 10.0 + p) << qPrintable(when);
            EXPECT_DOUBLE_EQ(Thousands(3021, p, 0), 0.0) << qPrintable(when);
        }
    }
    EXPECT_EQ(m_messages.Count(), 0);
}

// A user of a variant of 2005 types the rows of the breakdown: each amount
// lands on its line and column, the cell shows it and offers it back for
// editing, and an edit left with Escape changes nothing.
TEST_F(ShippedStatementWindows, AVariantOf2005TakesTheBreakdownRowsTypedByTheUser)
{
    TReportForm *report = OpenReport(EncodeDate(2005, 1, 1));
    ASSERT_NE(report, nullptr);
    const int p = report->CurrentPeriod();
    ASSERT_EQ(report->CurrentDate(), EncodeDate(2005, 1, 1));
    ASSERT_EQ(report->TabSet->count(), 2);
    ClickTab(report, 1);
    ASSERT_EQ(report->TabSet->currentIndex(), 1);

    TQivDrawGrid *grid = report->grItems;
    const int reserves = RowOf(report, 3050, 1), reservesLoss = RowOf(report, 3051, 1);
    const int exchangeLoss = RowOf(report, 3041, 1);
    ASSERT_GE(reserves, 0);
    ASSERT_EQ(reservesLoss, reserves + 1);
    ASSERT_GE(exchangeLoss, 0);
    const int now = grid->FixedCols(), yearBefore = grid->FixedCols() + 1;
    TypeInCell(grid, now, reserves, u"12"_s);
    TypeInCell(grid, yearBefore, reservesLoss, u"5"_s);
    TypeInCell(grid, now, exchangeLoss, u"7"_s);
    TypeInCell(grid, now, reserves, u"99"_s, /*Cancel=*/true);

    EXPECT_DOUBLE_EQ(Thousands(3050, p, 0), 12.0);
    EXPECT_DOUBLE_EQ(Thousands(3050, p, 1), 0.0);
    EXPECT_DOUBLE_EQ(Thousands(3051, p, 1), 5.0);
    EXPECT_DOUBLE_EQ(Thousands(3051, p, 0), 0.0);
    EXPECT_DOUBLE_EQ(Thousands(3041, p, 0), 7.0);
    EXPECT_DOUBLE_EQ(Thousands(3040, p, 0), 0.0);
    EXPECT_EQ(Shown(report, now, reserves), u"12,000"_s);
    EXPECT_EQ(EditorTextIn(grid, yearBefore, reservesLoss), u"5,000"_s);
    EXPECT_EQ(m_messages.Count(), 0);
}

} // namespace
