/*
 * Checks how periods are worded in Russian messages and how the list behind that wording keeps its
 * entries. GetPeriodTitle names a single date, and DoErrorDateText turns a TPeriodList of numbered
 * dates into one phrase. The wording rules are mostly pinned by tables of input and expected text.
 */
#include "core/Exceptions.h"
#include "statements/PeriodLists.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Case selects the month's grammatical form: 0 gives май, 1 gives мае, and 2 as well as the
// out-of-range -7 give мая.
struct TitleCase {
    TTimeType TimeType;
    bool WithYear;
    qint16 Case;
    const char16_t *Expected;
};

// May falls in quarter 2, and December checks the upper end, quarter 4. Without the year, year and
// quarter titles keep a trailing space, but month titles do not.
TEST(GetPeriodTitle, NamesTheYearQuarterOrMonthOfTheDate)
{
    const TDateTime may15 = EncodeDate(2010, 5, 15);
    const TitleCase cases[] = {
        {ttYEAR, false, 1, u"2010 "},       {ttYEAR, true, 1, u"2010 г."},
        {ttQUARTER, false, 1, u"2 кв. "},    {ttQUARTER, true, 1, u"2 кв. 2010 г."},
        {ttMONTH, false, 1, u"мае"},        {ttMONTH, true, 1, u"мае 2010 г."},
        {ttMONTH, true, 0, u"май 2010 г."}, {ttMONTH, true, 2, u"мая 2010 г."},
        {ttMONTH, true, -7, u"мая 2010 г."},
    };
    for (const TitleCase &c : cases) {
        QString text;
        GetPeriodTitle(c.TimeType, c.WithYear, c.Case, text, may15);
        EXPECT_EQ(text, QString::fromUtf16(c.Expected)) << int(c.TimeType) << ' ' << c.WithYear << ' ' << c.Case;
    }
    QString december;
    GetPeriodTitle(ttQUARTER, true, 1, december, EncodeDate(2010, 12, 1));
    EXPECT_EQ(december, u"4 кв. 2010 г.");
}

// The text is not even cleared for these types, so a caller has to give it a sensible value
// beforehand.
TEST(GetPeriodTitle, OtherTimeTypesLeaveTheTextAsItWas)
{
    for (TTimeType t : {ttNONE, ttCALENDAR}) {
        QString text = QStringLiteral("прежний");
        GetPeriodTitle(t, true, 1, text, EncodeDate(2010, 5, 15));
        EXPECT_EQ(text, u"прежний");
    }
}

struct RunCase {
    std::vector<std::pair<int, TDateTime>> Periods;
    const char16_t *Expected;
};

TDateTime M(int Year, int Month) { return EncodeDate(Year, Month, 1); }

TEST(DoErrorDateText, CollapsesRunsOfConsecutivePeriods)
{
    // Three or more consecutive numbers shrink to the first and last, while two are listed with a
    // comma. Titles of one year share a single year at the end, as in 3, 4, 5, 7; the run 11, 12,
    // 13 crosses into 2010, so both its ends show their year.
    const RunCase cases[] = {
        {{{3, M(2010, 3)}, {4, M(2010, 4)}, {5, M(2010, 5)}, {7, M(2010, 7)}}, u"марте - мае, июле 2010 г."},
        {{{3, M(2010, 3)}, {5, M(2010, 5)}}, u"марте, мае 2010 г."},
        {{{3, M(2010, 3)}, {4, M(2010, 4)}}, u"марте, апреле 2010 г."},
        {{{3, M(2010, 3)}, {5, M(2010, 5)}, {6, M(2010, 6)}, {7, M(2010, 7)}}, u"марте, мае - июле 2010 г."},
        {{{12, M(2009, 12)}, {13, M(2010, 1)}}, u"декабре 2009 г., январе 2010 г."},
        {{{11, M(2009, 11)}, {12, M(2009, 12)}, {13, M(2010, 1)}}, u"ноябре 2009 г. - январе 2010 г."},
        // A lone period whose year differs from the next title's shows its year.
        {{{3, M(2009, 3)}, {15, M(2010, 3)}}, u"марте 2009 г., марте 2010 г."},
        {{{3, M(2009, 3)}, {15, M(2010, 3)}, {16, M(2010, 4)}}, u"марте 2009 г., марте, апреле 2010 г."},
        {{{3, M(2009, 3)}, {5, M(2009, 5)}, {15, M(2010, 3)}}, u"марте, мае 2009 г., марте 2010 г."},
        // A predecessor numbered 0 does not close the run before it.
        {{{0, M(2010, 1)}, {5, M(2010, 6)}}, u"январе, июне 2010 г."},
        {{{2, M(2010, 2)}}, u"феврале 2010 г."},
    };
    for (const RunCase &c : cases) {
        TPeriodList list;
        for (const auto &[num, date] : c.Periods)
            list.AddDate(num, date);
        // Starting from junk proves that the text is replaced, not appended to.
        QString text = QStringLiteral("мусор");
        DoErrorDateText(&list, ttMONTH, text);
        EXPECT_EQ(text, QString::fromUtf16(c.Expected));
    }
}

TEST(DoErrorDateText, QuartersEmptyListsAndAMissingList)
{
    TPeriodList list;
    QString text = QStringLiteral("мусор");
    DoErrorDateText(&list, ttMONTH, text);
    EXPECT_TRUE(text.isEmpty());
    list.AddDate(2, EncodeDate(2010, 5, 1));
    DoErrorDateText(&list, ttQUARTER, text);
    EXPECT_EQ(text, u"2 кв. 2010 г.");
    list.AddDate(3, EncodeDate(2010, 8, 1));
    list.AddDate(4, EncodeDate(2010, 11, 1));
    DoErrorDateText(&list, ttQUARTER, text);
    // The title without a year brings its own trailing space and the dash adds another, hence two
    // spaces.
    EXPECT_EQ(text, u"2 кв.  - 4 кв. 2010 г.");
    EXPECT_THROW(DoErrorDateText(nullptr, ttMONTH, text), EAssertionFailed);
}

TEST(TPeriodList, OwnsItsEntriesAndChecksIndexes)
{
    TPeriodList list;
    EXPECT_EQ(list.AddDate(7, 100), 0);
    auto desc = std::make_unique<TPeriodDesc>();
    desc->Num = 5;
    // Pushes entry 7 to index 1, where SetDateItems then overwrites it with 9. The list takes over
    // the pointer, so desc must not be used afterwards.
    list.Insert(0, std::move(desc));
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetDateItems(0)->Num, 5);
    list.SetDateItems(1, TPeriodDesc{9, 200});
    EXPECT_EQ(list.GetDateItems(1)->Num, 9);
    EXPECT_EQ(list.GetDateItems(1)->Date, 200);
    // With two entries, index 2 is already out of range. The refused calls change nothing, so
    // Delete(0) then removes 5 and 9 moves down to index 0.
    EXPECT_THROW(list.GetDateItems(2), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    list.Delete(0);
    EXPECT_EQ(list.GetDateItems(0)->Num, 9);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

} // namespace
