/*
 * Checks a calendar that turns a sorted list of start dates into periods, each with an identifier:
 * adding and looking up dates, an empty calendar, streaming, copying and the two events. The
 * Calendar fixture adds three dates and checks the index returned for each. Identifiers do not
 * pass through a stream, which carries the dates alone, while Assign copies both.
 */
#include "core/Exceptions.h"
#include "core/FinCalendars.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

namespace {

TDateTime DateOf(int y, int m, int d) { return EncodeDate(y, m, d); }

// Dates 1 January, 1 April and 1 July 2012 with ids 10, 20, 30, added out of order.
struct Calendar {
    TFinCalendar cal;
    Calendar()
    {
        // AddDate returns the index the date takes in sorted order. April goes in first at 0,
        // January then takes 0 and moves April to 1, and July lands at 2. The half day added to
        // April must be dropped.
        EXPECT_EQ(cal.AddDate(DateOf(2012, 4, 1) + 0.5, 20), 0);
        EXPECT_EQ(cal.AddDate(DateOf(2012, 1, 1), 10), 0);
        EXPECT_EQ(cal.AddDate(DateOf(2012, 7, 1), 30), 2);
    }
};

TEST(FinCalendar, PeriodsStartAtTheLastDateOnOrBefore)
{
    Calendar c;
    EXPECT_EQ(c.cal.Range(), 3);
    EXPECT_EQ(c.cal.StartDate(), DateOf(2012, 1, 1));
    EXPECT_EQ(c.cal.GetDate(1), DateOf(2012, 4, 1)); // stored as the whole day
    struct CalendarCase {
        TDateTime date;
        int index;
        TDateTime begin;
        qint32 id;
    };
    // A period runs up to, but not including, the next start: 31 March plus 0.99 of a day still
    // belongs to January, while 1 April opens the next period. The last period has no end.
    const CalendarCase cases[] = {
        {DateOf(2012, 5, 15), 1, DateOf(2012, 4, 1), 20},
        {DateOf(2012, 4, 1), 1, DateOf(2012, 4, 1), 20},
        {DateOf(2012, 3, 31) + 0.99, 0, DateOf(2012, 1, 1), 10},
        {DateOf(2012, 12, 31), 2, DateOf(2012, 7, 1), 30},
        {DateOf(2011, 12, 31), -1, 0, kNoCalendarId},
    };
    for (const CalendarCase &k : cases) {
        EXPECT_EQ(c.cal.IndexOfDate(k.date), k.index) << k.date;
        EXPECT_EQ(c.cal.BeginDate(k.date), k.begin) << k.date;
        EXPECT_EQ(c.cal.GetID(k.date), k.id) << k.date;
    }
    // A date already present keeps its identifier.
    EXPECT_EQ(c.cal.AddDate(DateOf(2012, 4, 1), 99), 1);
    EXPECT_EQ(c.cal.GetID(DateOf(2012, 4, 1)), 20);
    // Periods may share an identifier.
    EXPECT_EQ(c.cal.AddDate(DateOf(2012, 10, 1), 30), 3);
    EXPECT_EQ(c.cal.GetID(DateOf(2012, 11, 1)), 30);
    EXPECT_EQ(c.cal.IDList().Count(), 4);

    // Four dates have indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_THROW(c.cal.GetDate(4), EAssertionFailed);
    EXPECT_THROW(c.cal.GetDate(-1), EAssertionFailed);
}

TEST(FinCalendar, EmptyCalendarAnswersWithoutFailing)
{
    TFinCalendar cal;
    EXPECT_EQ(cal.Range(), 0);
    EXPECT_EQ(cal.StartDate(), 0);
    EXPECT_EQ(cal.IndexOfDate(DateOf(2012, 1, 1)), -1);
    EXPECT_EQ(cal.BeginDate(DateOf(2012, 1, 1)), 0);
    EXPECT_EQ(cal.GetID(DateOf(2012, 1, 1)), kNoCalendarId);
    cal.Load(); // no events: nothing happens
    cal.Store();
}

TEST(FinCalendar, StreamKeepsDatesAndDropsIdentifiers)
{
    Calendar c;
    TMemoryStream s;
    c.cal.SaveToStream(s);
    EXPECT_EQ(s.Bytes().toHex(),
              QByteArray("0400000000" "0400000000" "0400000000" "08" // the integer-list settings
                         "01" "04cd9f0000" "0428a00000" "0483a00000" "00"));

    TFinCalendar back;
    back.AddDate(DateOf(2000, 1, 1), 5); // replaced by what is read
    // Saving leaves the position behind the last byte, so it must be rewound before reading.
    s.SetPosition(0);
    back.LoadFromStream(s);
    EXPECT_TRUE(back.DateList().Equals(&c.cal.DateList()));
    EXPECT_EQ(back.GetID(DateOf(2012, 5, 1)), kNoCalendarId);
    // Dates added afterwards keep their identifiers beside the loaded ones.
    EXPECT_EQ(back.AddDate(DateOf(2012, 2, 1), 7), 1);
    EXPECT_EQ(back.GetID(DateOf(2012, 2, 15)), 7);
    EXPECT_EQ(back.GetID(DateOf(2012, 4, 15)), kNoCalendarId);

    // Dates out of order are a damaged file; the calendar stays as it was.
    TMemoryStream bad(QByteArray::fromHex("0400000000040000000004000000000801" "0483a00000" "04cd9f0000" "00"));
    EXPECT_THROW(back.LoadFromStream(bad), EReadError);
    // Three loaded dates plus 1 February: the two dates of the refused stream have replaced
    // nothing.
    EXPECT_EQ(back.Range(), 4);

    TFinCalendar copy;
    copy.Assign(&c.cal);
    EXPECT_EQ(copy.GetID(DateOf(2012, 8, 1)), 30);
}

TEST(FinCalendar, LoadAndStoreCallTheirEvents)
{
    TFinCalendar cal;
    // Both handlers append here, so calls[0] comes from Load and calls[1] from Store.
    std::vector<std::pair<TFinCalendar *, void *>> calls;
    cal.SetOnLoad([&](TFinCalendar *c, void *arg) { calls.emplace_back(c, arg); });
    cal.SetOnStore([&](TFinCalendar *c, void *arg) { calls.emplace_back(c, arg); });
    cal.Load();
    cal.Store();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, &cal);
    EXPECT_EQ(calls[1].second, nullptr);
}

} // namespace
