#include "core/DateManagers.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TDateTime D(int y, int m, int d) { return EncodeDate(y, m, d); }

template <class E>
QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &e) {
        return e.Message();
    }
    return "no error";
}

std::vector<qint32> Days(std::initializer_list<TDateTime> dates)
{
    std::vector<qint32> days;
    for (TDateTime d : dates)
        days.push_back(qint32(d));
    return days;
}

// A manager generated as the variant resets it.
struct Generated {
    TDateManager dm;
    Generated(TTimeType type, TDateTime from, TDateTime to) { dm.ResetDateManager(type, from, to); }
};

TEST(DateManager, GeneratesThePeriodDatesOfEachTimeType)
{
    struct Case {
        TTimeType type;
        TDateTime from, to;
        std::vector<qint32> dates;
        TDateTime singular;
    };
    const Case cases[] = {
        {ttMONTH, D(2012, 2, 15), D(2013, 1, 1),
         Days({D(2012, 1, 1), D(2012, 2, 1), D(2012, 3, 1), D(2012, 4, 1), D(2012, 5, 1), D(2012, 6, 1),
               D(2012, 7, 1), D(2012, 8, 1), D(2012, 9, 1), D(2012, 10, 1), D(2012, 11, 1), D(2012, 12, 1),
               D(2013, 1, 1)}),
         D(2011, 12, 1)},
        {ttYEAR, D(2012, 1, 1), D(2014, 12, 31), Days({D(2011, 1, 1), D(2012, 1, 1), D(2013, 1, 1), D(2014, 1, 1)}),
         D(2010, 1, 1)},
        {ttQUARTER, D(2012, 5, 20), D(2012, 10, 1),
         Days({D(2012, 1, 1), D(2012, 4, 1), D(2012, 7, 1), D(2012, 10, 1)}), D(2011, 10, 1)},
    };
    for (const Case &c : cases) {
        Generated g(c.type, c.from, c.to);
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(g.dm.Days(), c.dates);
        EXPECT_EQ(g.dm.TimeType(), c.type);
        EXPECT_TRUE(g.dm.Sorted());
        EXPECT_EQ(g.dm.Min(), c.dates[1]);
        EXPECT_EQ(g.dm.GetFirst(), c.dates[1]);
        EXPECT_EQ(g.dm.Max(), c.dates.back());
        EXPECT_EQ(g.dm.GetDate(-1), c.singular);
        EXPECT_EQ(g.dm.IndexOf(c.singular), -1);
        EXPECT_EQ(g.dm.IndexOf(c.dates[2]), 2);
        EXPECT_EQ(g.dm.IndexOf(c.dates[2] + 1), kDateNotFound);
    }
}

TEST(DateManager, TimeTypeChangesOnlyWhenSomethingCanBeGenerated)
{
    TDateManager empty;
    empty.SetTimeType(ttMONTH); // no dates, no bounds: nothing to generate from
    EXPECT_EQ(empty.TimeType(), ttNONE);
    EXPECT_EQ(empty.Count(), 0);

    Generated g(ttMONTH, D(2012, 1, 1), D(2012, 6, 1));
    const std::vector<qint32> before = g.dm.Days();
    g.dm.SetTimeType(ttMONTH); // the same type on a filled list: untouched
    EXPECT_EQ(g.dm.Days(), before);
    g.dm.SetTimeType(ttNONE); // no generation; the list stays
    EXPECT_EQ(g.dm.Days(), before);

    // A calendar has no fixed step: the generation ends, leaving an empty list.
    g.dm.SetTimeType(ttCALENDAR);
    EXPECT_EQ(g.dm.TimeType(), ttCALENDAR);
    EXPECT_EQ(g.dm.Count(), 0);
    Generated c(ttCALENDAR, D(2012, 1, 1), D(2012, 6, 1));
    EXPECT_EQ(c.dm.Count(), 0);

    // Unset bounds are taken from the dates already in the list.
    TDateManager listed;
    listed.Add(D(2012, 3, 10));
    listed.Add(D(2012, 1, 20));
    listed.SetTimeType(ttMONTH);
    EXPECT_EQ(listed.Days(), Days({D(2011, 12, 1), D(2012, 1, 1), D(2012, 2, 1), D(2012, 3, 1)}));
}

TEST(DateManager, BoundsRefuseDatesOutsideThemWithTheirOwnMessage)
{
    Generated g(ttMONTH, D(2012, 1, 1), D(2012, 6, 1)); // items 1 Dec 2011 .. 1 Jun 2012, Min 1 Jan
    // Item 0 lies before the minimum by design; item 1 does not.
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { g.dm.SetMin(D(2012, 1, 2)); }),
              "Невозможно установить новое значение минимума. \n"
              "В списке содержатся значения меньше, чем 02.01.2012 .");
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { g.dm.SetMax(D(2012, 5, 31)); }),
              "Невозможно установить новое значение максимума. \n"
              "В списке содержатся значения больше, чем 31.05.2012 .");
    EXPECT_EQ(g.dm.TimeType(), ttMONTH);

    g.dm.SetMin(D(2012, 1, 1) + 0.75); // the same day at another hour: nothing happens
    EXPECT_EQ(g.dm.TimeType(), ttMONTH);
    g.dm.SetMin(D(2011, 12, 15)); // accepted; the list is no longer a generated one
    EXPECT_EQ(g.dm.Min(), D(2011, 12, 15));
    EXPECT_EQ(g.dm.TimeType(), ttNONE);
    EXPECT_EQ(g.dm.Count(), 7);

    g.dm.SetMax(D(2012, 7, 1));
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { g.dm.Insert(0, D(2011, 12, 14)); }),
              "Значение должно лежать в диапазоне от 15.12.2011  до 01.07.2012 .");
    EXPECT_EQ(MessageOf<EDateOutOfRange>([&] { g.dm.SetDate(3, D(2012, 7, 2)); }),
              "Значение должно лежать в диапазоне от 15.12.2011  до 01.07.2012 .");
    g.dm.Insert(0, D(2012, 7, 1) + 0.5); // stored as the whole day
    EXPECT_EQ(g.dm.GetDate(0), D(2012, 7, 1));

    TDateManager free; // equal bounds accept anything
    free.Add(D(1990, 1, 1));
    free.Insert(0, D(2100, 1, 1));
    EXPECT_EQ(free.Count(), 2);
}

TEST(DateManager, IndexErrors)
{
    Generated g(ttYEAR, D(2012, 1, 1), D(2013, 1, 1));
    EXPECT_EQ(MessageOf<Exception>([&] { g.dm.GetDate(3); }), "Индекс даты 3 выходит за допустимый диапазон!");
    EXPECT_EQ(MessageOf<Exception>([&] { g.dm.GetDate(-2); }), "Индекс даты -2 выходит за допустимый диапазон!");
    EXPECT_THROW(g.dm.Delete(3), EListError);
    EXPECT_THROW(g.dm.Exchange(0, 3), EListError);
    EXPECT_THROW(g.dm.Move(-1, 0), EListError);
    EXPECT_THROW(g.dm.SetDate(3, D(2012, 1, 1)), EListError);
    TDateManager empty; // an empty list has no singular date
    EXPECT_THROW(empty.GetDate(-1), EListError);
    EXPECT_THROW(empty.IndexOf(D(2012, 1, 1)), EListError);
}

TEST(DateManager, FindDateAmongDuplicates)
{
    TDateManager dm;
    for (TDateTime d : {D(2012, 1, 1), D(2012, 2, 1), D(2012, 2, 1), D(2012, 2, 1), D(2012, 3, 1)})
        dm.Add(d);
    dm.SetSorted(true);
    int index = -1;
    dm.SetDuplicates(dupAccept);
    EXPECT_TRUE(dm.FindDate(index, D(2012, 2, 1) + 0.9));
    EXPECT_EQ(index, 1); // the first of the equal dates
    dm.SetDuplicates(dupIgnore);
    EXPECT_TRUE(dm.FindDate(index, D(2012, 2, 1)));
    EXPECT_EQ(index, 2); // where the halving met it
    EXPECT_FALSE(dm.FindDate(index, D(2012, 2, 15)));
    EXPECT_EQ(index, 4);
}

TEST(DateManager, AssignCopiesAGeneratedListExactly)
{
    Generated g(ttMONTH, D(2012, 2, 15), D(2013, 1, 1));
    g.dm.SetMax(D(2013, 2, 1)); // leaves a stale list of type ttNONE
    g.dm.SetDuplicates(dupAccept);
    TDateManager copy;
    copy.Add(D(1999, 1, 1));
    copy.Assign(&g.dm); // item 0 lies before Min, and must still be copied
    EXPECT_TRUE(copy.Equals(&g.dm));
    EXPECT_EQ(copy.Min(), g.dm.Min());
    EXPECT_EQ(copy.Max(), D(2013, 2, 1));
    EXPECT_EQ(copy.TimeType(), ttNONE);
    EXPECT_EQ(copy.Duplicates(), dupAccept);
    EXPECT_TRUE(copy.Sorted());
}

TEST(DateManager, StreamFormRoundTripsAndDamageChangesNothing)
{
    Generated g(ttYEAR, D(2012, 1, 1), D(2013, 1, 1));
    TMemoryStream s;
    g.dm.SaveToStream(s);
    const QByteArray expected = QByteArray::fromHex(
        "0400000000"                                                  // duplicates
        "04CD9F0000" "043BA10000"                                     // min, max
        "09" "0401000000"                                             // sorted, ttYEAR
        "01" "04609E0000" "04CD9F0000" "043BA10000" "00");            // dates
    EXPECT_EQ(s.Bytes().toHex(), expected.toHex());

    TDateManager back;
    s.SetPosition(0);
    back.LoadFromStream(s);
    EXPECT_TRUE(back.Equals(&g.dm));
    EXPECT_EQ(back.TimeType(), ttYEAR);
    EXPECT_EQ(back.Min(), D(2012, 1, 1));

    QByteArray bad = expected;
    bad[17] = 9; // a time type that does not exist
    TMemoryStream d(bad);
    EXPECT_THROW(back.LoadFromStream(d), EReadError);
    TMemoryStream cut(expected.left(expected.size() - 3));
    EXPECT_THROW(back.LoadFromStream(cut), EReadError);
    EXPECT_TRUE(back.Equals(&g.dm));
}

} // namespace
