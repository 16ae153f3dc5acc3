// The shares window and the addition to the income statement, which only a
// variant's stored window list opens.
#include "StatementWindowFixtures.h"

#include "common/RecordingDocuments.h"
#include "core/AppConfig.h"
#include "core/IniFiles.h"
#include "statements/ui/FinAddForms.h"
#include "views/QivNavigators.h"

#include <QToolButton>
#include "views/ViewMgrs.h"

using namespace Qt::StringLiterals;

namespace {

// Adds to the window fixture a way to open a variant with the input families these windows need,
// and to bring the windows up from the stored list.
class AddWindowTest : public StatementWindowTest
{
protected:
    // The dates and the time unit decide whether the variant contains a 1 January, on which the
    // shares window depends.
    void OpenFact(TTimeType TimeType, TDateTime From, TDateTime To)
    {
        OpenVariant({.TimeType = TimeType,
                     .From = From,
                     .To = To,
                     .Families = {u"TFinBalanceInputFamily"_s, u"TFinReportAddInputFamily"_s,
                                  u"TFinStocksInputFamily"_s}});
    }
    // The windows the variant's stored list names, reopened as opening the variant does it.
    void Reopen(const QString &Kinds)
    {
        // The list is written to the projects ini file first and CreateFirstView is called
        // afterwards, so the windows come from the stored text and not from a direct request.
        TIniFile *ini = GetConfigIniFile(kProjectsIni);
        const QString section = u"Project_%1"_s.arg(m_variant->Project->GetVarNum());
        ini->WriteString(section, u"VarType"_s, VarTypeIniName(true, false));
        // Kinds is a comma-separated list of window kinds. The key carries the entity type modulo
        // 128, so types 128 apart share one key.
        ini->WriteString(section, u"OpenViews_%1"_s.arg(int(m_variant->Project->GetEntType()) % 128), Kinds);
        m_manager->CreateFirstView();
        Flush();
    }
    // Returns the first window in the manager's list that is a T or derived from it, and null when
    // there is none, so callers check the result before using it.
    template <class T>
    T *Window()
    {
        for (TPrimaryForm *form : m_manager->ViewList())
            if (auto *found = dynamic_cast<T *>(form))
                return found;
        return nullptr;
    }
};

// The shares window steps over the variant's year ends only. Of the eight quarters, periods 4 and
// 8 are dated 1 January, which gives a start of 4, a step of 4 and a range of 2.
TEST_F(AddWindowTest, TheSharesWindowTakesTheYearEndsAndCopiesFromOneToTheLaterOnes)
{
    // Quarters of 2011 and 2012: periods 1..8 dated 1.4.2011 .. 1.1.2013.
    OpenFact(ttQUARTER, EncodeDate(2011, 4, 1), EncodeDate(2013, 1, 1));
    Reopen(u"9,8"_s);
    EXPECT_EQ(Kinds(m_manager.get()), (std::vector<int>{9, 8}));
    auto *stocks = Window<TStocksForm>();
    ASSERT_NE(stocks, nullptr);
    EXPECT_EQ(stocks->LookUpStartIndex(), 4);
    EXPECT_EQ(stocks->LookUpStep(), 4);
    EXPECT_EQ(stocks->Range(), 2);
    EXPECT_EQ(stocks->CurrentDate(), EncodeDate(2012, 1, 1));
    EXPECT_EQ(stocks->PeriodDate(stocks->LookUpStopIndex()), EncodeDate(2013, 1, 1));
    EXPECT_EQ(ColumnCaptions(stocks), QStringList{u"На конец периода"_s});

    m_variant->Set(107, 5, 100, 4, 0, 7);
    m_area->setActiveSubWindow(stocks);
    stocks->grItems->SetRow(RowOf(stocks, 100, 5));
    ChooseMenuItem(stocks, stocks->miCopyStr);
    Flush();
    // The copy from period 4 follows the same steps, so it reaches period 8 and leaves the
    // quarters 5 to 7 at zero.
    for (int p = 5; p <= 8; ++p)
        EXPECT_DOUBLE_EQ(Thousands(100, p, 0, 107, 5), p == 8 ? 7.0 : 0.0) << p;

    auto *addition = Window<TReportAddForm>();
    ASSERT_NE(addition, nullptr);
    EXPECT_EQ(ColumnCaptions(addition), QStringList{u"На конец отчетного периода"_s});
    EXPECT_EQ(RowIdents(addition), (std::vector<int>{8000, 8010}));
    EXPECT_EQ(m_messages.Count(), 0);
}

// A direct request is refused with a message and a result of 0, while a stored list just leaves
// the window out and opens the rest.
TEST_F(AddWindowTest, AVariantWithoutAYearEndCannotShowTheSharesWindow)
{
    // Months from February to November 2012: no 1 January.
    OpenFact(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2012, 11, 1));
    EXPECT_EQ(m_manager->Perform(VmOpenView, VkStocks, 0), 0);
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Ввод сведений об акциях производится на конец года,\n"
                                      u"но этот вариант анализа не содержит таких данных."_s);
    EXPECT_EQ(m_manager->Count(), 0);
    // A stored list passes over it silently.
    Reopen(u"9,8"_s);
    EXPECT_EQ(Kinds(m_manager.get()), (std::vector<int>{8}));
    // Still the one message from the direct request, so the stored list added none.
    EXPECT_EQ(m_messages.Count(), 1);
}

// The shares window stands on 1.1.2012 and its export names the year that this date closes, 2011.
// The addition stands on period 1 and writes that period's own date, 1.04.2011.
TEST_F(AddWindowTest, AnExportNamesTheYearAYearEndClosesAndTheAdditionsOwnDate)
{
    OpenFact(ttQUARTER, EncodeDate(2011, 4, 1), EncodeDate(2013, 1, 1));
    Reopen(u"9,8"_s);
    auto *stocks = Window<TStocksForm>();
    ASSERT_NE(stocks, nullptr);
    auto *addition = Window<TReportAddForm>();
    ASSERT_NE(addition, nullptr);
    RecExporter document;
    ASSERT_TRUE(stocks->ExportToWord(&document));
    ASSERT_TRUE(addition->ExportToWord(&document));
    ASSERT_EQ(document.Docs.size(), 2u);
    EXPECT_EQ(document.Doc(0)->LastTable()->RowText(0), u"Наименование показателя|за 2011\u00A0г."_s);
    // The section runs from the third cell to the end of the row, so the match also proves that no
    // further column follows.
    EXPECT_EQ(document.Doc(1)->LastTable()->RowText(0).section(u'|', 2), u"на 1.04.2011\u00A0г."_s);
}

// Two year ends lie in the variant, so the window can move once. Cutting the variant short
// afterwards takes both away.
TEST_F(AddWindowTest, TheSharesWindowSharesItsWidthAgainOnEveryYearEndAndClosesWhenNoneIsLeft)
{
    // Months from February 2012 to February 2014: the year ends 1.1.2013 and 1.1.2014.
    OpenFact(ttMONTH, EncodeDate(2012, 2, 1), EncodeDate(2014, 3, 1));
    auto *stocks = dynamic_cast<TStocksForm *>(FormFromParam(m_manager->Perform(VmOpenView, VkStocks, 0)));
    ASSERT_NE(stocks, nullptr);
    stocks->resize(700, 400);
    Flush();
    TQivDrawGrid *grid = stocks->grItems;
    // The value column is as wide as the test string and the name column takes the rest less one
    // grid line. With W = 600, T = 120 and a line of 1, column 0 is 479 wide.
    auto widthsFollowTheTestString = [&] {
        const int W = grid->viewport()->width() - (grid->ShowIndicator() ? grid->IndicatorWidth() : 0) - 1;
        const int T = QFontMetrics(grid->font()).horizontalAdvance(stocks->TestString());
        return grid->ColWidths(1) == T && grid->ColWidths(0) == W - T - grid->GridLineWidth();
    };
    EXPECT_EQ(stocks->CurrentDate(), EncodeDate(2013, 1, 1));
    EXPECT_TRUE(widthsFollowTheTestString());
    // The division is spoilt on purpose, so that the widths found after the move can only come
    // from a new calculation.
    grid->SetColWidths(0, 40);
    QTest::mouseClick(stocks->Navigator->Button(nb_Next), Qt::LeftButton);
    EXPECT_EQ(stocks->CurrentDate(), EncodeDate(2014, 1, 1));
    EXPECT_TRUE(widthsFollowTheTestString());

    // The variant loses its year end: re-initialised, the window says so and closes.
    m_variant->Project->DoSetToTime(EncodeDate(2012, 12, 1));
    ASSERT_EQ(stocks->Range(), 0);
    stocks->Perform(VmReinitColumns, 0, 0);
    // Closing is completed while events are handled, so the window count is read only afterwards
    // and the form pointer is not used again.
    Flush();
    ASSERT_EQ(m_messages.Count(), 1);
    EXPECT_EQ(m_messages.Last().Text, u"Ввод сведений об акциях производится на конец года,\n"
                                      u"но этот вариант анализа не содержит таких данных."_s);
    EXPECT_EQ(m_manager->Count(), 0);
}

} // namespace
