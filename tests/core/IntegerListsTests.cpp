/*
 * Tests a list of 32-bit integers with an optional range, three ways of treating duplicates, a
 * sorted mode, a text form and a binary stream form. Settings and contents act on each other: a
 * bound is refused when stored values break it, and the duplicate and sorted settings change which
 * index a search returns. The stream test saves a list, loads it into another and then feeds
 * hand-written byte sequences, good and damaged, to the loader.
 */
#include "core/Exceptions.h"
#include "core/IntegerLists.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// EXPECT_EQ is a macro and cannot take a braced list, whose commas would split its arguments. The
// parentheses of this call hold them together.
std::vector<qint32> V(std::initializer_list<qint32> v) { return v; }

// Returns the message of an E raised by the call, or "no error" if nothing was raised, which then
// fails the comparison. An exception of an unrelated type passes through and fails the test.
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

TEST(IntegerList, RangeRules)
{
    TIntegerList l;
    l.Add(-7); // a new list takes anything
    l.Add(1000000);
    // The list has to be emptied first, because SetMin refuses a minimum that stored values are
    // below, and -7 is below 5.
    l.Clear();

    l.SetMin(5); // raising Min over Max lifts both: still unrestricted
    EXPECT_EQ(l.Max(), 5);
    l.Add(-1);
    l.Clear();

    l.SetMin(1);
    l.SetMax(10);
    l.Add(1);
    l.Add(10);
    EXPECT_EQ(MessageOf<EOutOfRange>([&] { l.Add(11); }), "Value must be within 1..10");
    EXPECT_EQ(MessageOf<EOutOfRange>([&] { l.Insert(0, 0); }), "Value must be within 1..10");
    EXPECT_EQ(MessageOf<EOutOfRange>([&] { l.SetItem(0, 42); }), "Value must be within 1..10");
    EXPECT_EQ(l.Values(), V({1, 10}));

    // A refused bound changes nothing: the range is still 1..10 afterwards, just as the refused
    // values above left the list at 1, 10.
    EXPECT_EQ(MessageOf<EOutOfRange>([&] { l.SetMin(2); }),
              "Unable to set new minimum value.\rList contains values below 2");
    EXPECT_EQ(MessageOf<EOutOfRange>([&] { l.SetMax(9); }),
              "Unable to set new maximum value.\rList contains values above 9");
    EXPECT_EQ(l.Min(), 1);
    EXPECT_EQ(l.Max(), 10);
    l.SetMax(20);
    EXPECT_EQ(l.Max(), 20);
    // Lowering Max under Min pulls Min down with it.
    TIntegerList m;
    m.SetMin(3);
    m.SetMax(8);
    m.SetMax(-2);
    EXPECT_EQ(m.Min(), -2);
    EXPECT_EQ(m.Max(), -2);
}

TEST(IntegerList, DuplicateRules)
{
    // No mode is set here, so this also shows that a new list ignores duplicates. Insert follows
    // the same rule as Add.
    TIntegerList ignore;
    ignore.Add(9);
    EXPECT_EQ(ignore.Add(3), 1);
    EXPECT_EQ(ignore.Add(3), 1); // ignored: the index of the value already there
    ignore.Insert(0, 9);
    EXPECT_EQ(ignore.Values(), V({9, 3}));

    TIntegerList error;
    error.SetDuplicates(dupError);
    error.Add(4);
    EXPECT_EQ(MessageOf<EListError>([&] { error.Add(4); }), "Повторение значения 4");
    error.SetItem(0, 5); // SetItem checks no duplicates
    EXPECT_EQ(error.Count(), 1);

    TIntegerList accept;
    accept.SetDuplicates(dupAccept);
    for (qint32 v : {4, 7, 4})
        accept.Add(v);
    EXPECT_EQ(accept.IndexOf(4), 2); // unsorted search answers the last match
    // Remove takes out one match, the one at index 2 that IndexOf answers, so the first 4 stays.
    accept.Remove(4);
    EXPECT_EQ(accept.Values(), V({4, 7}));
    accept.Remove(100);
    EXPECT_EQ(accept.IndexOf(100), -1);
}

TEST(IntegerList, SortedSearch)
{
    TIntegerList l;
    l.SetDuplicates(dupAccept);
    for (qint32 v : {5, -3, 5, 2, 5, 9})
        l.Add(v);
    l.SetSorted(true);
    EXPECT_EQ(l.Values(), V({-3, 2, 5, 5, 5, 9}));
    int index = -1;
    EXPECT_TRUE(l.FindValue(5, index));
    EXPECT_EQ(index, 2); // with dupAccept the first of equal values
    // 4 belongs after -3 and 2, so the index is 2. A value above the rest gives the count, 6, and
    // one below them gives 0.
    EXPECT_FALSE(l.FindValue(4, index));
    EXPECT_EQ(index, 2); // the insertion point
    EXPECT_FALSE(l.FindValue(100, index));
    EXPECT_EQ(index, 6);
    EXPECT_FALSE(l.FindValue(INT32_MIN, index));
    EXPECT_EQ(index, 0);

    // Adding keeps no order: a smaller value at the end may be missed.
    l.Add(-10);
    // The list still counts as sorted while it ends in 9, -10, so the search looks for -10 near
    // the front and misses it. Turning sorting off brings back the plain scan, which finds it at
    // 6.
    EXPECT_EQ(l.IndexOf(-10), -1);
    l.SetSorted(false);
    EXPECT_EQ(l.IndexOf(-10), 6);
}

TEST(IntegerList, TextForm)
{
    TIntegerList l;
    EXPECT_EQ(l.AsString(), "");
    for (qint32 v : {1, 20, 300})
        l.Add(v);
    EXPECT_EQ(l.AsString(), "1, 20, 300");
    l.SetAsString("-5;x12 7");
    EXPECT_EQ(l.Values(), V({5, 12, 7})); // minus signs only separate
    l.SetAsString("");
    EXPECT_EQ(l.Count(), 0);
    l.SetAsString("0002,2147483647");
    EXPECT_EQ(l.Values(), V({2, 2147483647}));
    // Numbers are added as they are read, so 1 and 2 stay in the list when the third fails, and 3
    // is never reached.
    EXPECT_EQ(MessageOf<EConvertError>([&] { l.SetAsString("1, 2, 99999999999, 3"); }),
              "'99999999999' is not a valid integer value");
    EXPECT_EQ(l.Values(), V({1, 2}));
}

TEST(IntegerList, EditingAndIndexErrors)
{
    TIntegerList l;
    for (qint32 v : {1, 2, 3, 4})
        l.Add(v);
    // The steps run from 1, 2, 3, 4 to 4, 2, 3, 1, then 2, 3, 4, 1 and finally 2, 4, 1. Inserting
    // at 3, the count, then appends.
    l.Exchange(0, 3);
    l.Move(0, 2);
    l.Delete(1);
    EXPECT_EQ(l.Values(), V({2, 4, 1}));
    l.Insert(3, 8);
    EXPECT_EQ(l.GetItem(3), 8);
    EXPECT_THROW(l.GetItem(4), EListError);
    EXPECT_THROW(l.Insert(6, 9), EListError);
    EXPECT_THROW(l.Delete(-1), EListError);
    EXPECT_THROW(l.Move(0, 4), EListError);
}

TEST(IntegerList, AssignAndEquals)
{
    TIntegerList a;
    a.SetDuplicates(dupAccept);
    a.SetMin(0);
    a.SetMax(100);
    for (qint32 v : {7, 7, 3})
        a.Add(v);
    TIntegerList b;
    b.Add(55);
    b.Assign(&a);
    EXPECT_TRUE(b.Equals(&a));
    EXPECT_EQ(b.Duplicates(), dupAccept);
    EXPECT_EQ(b.Max(), 100);
    a.Assign(&a); // assigning a list to itself keeps it
    EXPECT_EQ(a.Values(), V({7, 7, 3}));
    // The source grows while it is being read, so the number of values to copy must be fixed
    // beforehand, or the loop would chase its own end.
    a.AddIntegers(&a);
    EXPECT_EQ(a.Values(), V({7, 7, 3, 7, 7, 3}));
    EXPECT_FALSE(a.Equals(&b));
    TStreamable other;
    EXPECT_THROW(a.Assign(&other), EConvertError);
    EXPECT_THROW(a.Assign(nullptr), EConvertError);
}

TEST(IntegerList, StreamRoundTripAndItsRules)
{
    TIntegerList l;
    l.SetDuplicates(dupError);
    l.SetMin(-5);
    l.SetMax(500);
    for (qint32 v : {300, -5, 42})
        l.Add(v);
    l.SetSorted(true);
    TMemoryStream s;
    l.SaveToStream(s);
    // Comparing exact bytes catches a change of the stored layout that a round trip would miss if
    // saving and loading changed together.
    EXPECT_EQ(s.Bytes().toHex(' '),
              "04 02 00 00 00 04 fb ff ff ff 04 f4 01 00 00 09 01 "
              "04 fb ff ff ff 04 2a 00 00 00 04 2c 01 00 00 00");

    TIntegerList back;
    back.Add(1); // replaced, not kept
    int changes = 0;
    // Set after the Add above, so the count covers the load alone: three values come in but the
    // handler runs once.
    back.SetOnChange([&](TStreamable *) { ++changes; });
    s.SetPosition(0);
    back.LoadFromStream(s);
    EXPECT_TRUE(back.Equals(&l));
    EXPECT_EQ(back.Duplicates(), dupError);
    EXPECT_EQ(back.Min(), -5);
    EXPECT_EQ(back.Max(), 500);
    EXPECT_TRUE(back.Sorted());
    EXPECT_EQ(changes, 1);

    // Values that break the stream's own settings, compact integers, damage.
    struct Case {
        const char *name;
        const char *bytes;
        const char *error; // null: loads
        std::vector<qint32> values;
    };
    const Case cases[] = {
        {"compact forms", "02 01 02 00 02 00 08 01 02 05 03 00 01 00", nullptr, {5, 256}},
        {"ignored duplicates", "04 00 00 00 00 02 00 02 00 08 01 02 05 02 05 00", nullptr, {5}},
        {"value outside the stored range", "02 00 02 01 02 0a 08 01 02 0b 00", "Value must be within 1..10", {}},
        {"duplicate under dupError", "02 02 02 00 02 00 08 01 02 05 02 05 00", "Повторение значения 5", {}},
        {"missing begin marker", "02 00 02 00 02 00 08 02 05 00", "Invalid property value", {}},
        {"missing end", "02 00 02 00 02 00 08 01 02 05", "Stream read error", {}},
        {"string in place of a value", "02 00 02 00 02 00 08 01 12 00 00 00 00 00", "Invalid property value", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIntegerList t;
        TMemoryStream in(QByteArray::fromHex(c.bytes));
        if (!c.error) {
            t.LoadFromStream(in);
            EXPECT_EQ(t.Values(), c.values);
            // Nothing may be left over, which shows that the loader also took the end marker and
            // would leave a following object readable.
            EXPECT_EQ(in.Remaining(), 0);
        } else {
            // The rows raise different classes, so the common base is caught and the message tells
            // them apart.
            EXPECT_EQ(MessageOf<Exception>([&] { t.LoadFromStream(in); }), QString(c.error));
            // A failed load must also end its update state, or the list would remain in it after
            // the exception.
            EXPECT_FALSE(t.Updating());
        }
    }
}

} // namespace
