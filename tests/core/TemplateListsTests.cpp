/*
 * Checks TemplateList through its observable effects: the elements left, the exact error messages
 * and the number of events. Handlers are plain callable members that count calls or collect items,
 * and each test compares the totals after a known series of changes. OnChanging and OnChange are
 * announced once per outermost change, while NotifyEvent reports single elements. The enumerator
 * is tested last, as a cursor that starts before the first element.
 */
#include "core/TemplateLists.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The message of the EListError a call raises, or "" when it raises none.
QString ListError(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EListError &e) {
        return e.Message();
    }
    return QString();
}

// Adds through the list's own Add, so events fire when handlers are set. The list returned is the
// caller's, not a copy.
TemplateList<int> *Filled(TemplateList<int> &list, std::initializer_list<int> items)
{
    for (int i : items)
        list.Add(i);
    return &list;
}

TEST(TemplateListTest, IndexChecksNameTheOffendingIndexAndLeaveTheListUnchanged)
{
    TemplateList<int> list;
    // On an empty list First asks for index 0 and Last for count - 1, which is why the messages
    // differ.
    EXPECT_EQ(ListError([&] { list.First(); }), u"List index out of bounds (0)"_s);
    EXPECT_EQ(ListError([&] { list.Last(); }), u"List index out of bounds (-1)"_s);
    Filled(list, {10, 20, 30});
    list.Insert(3, 40);  // at the count: appends
    EXPECT_EQ(list.Last(), 40);
    const struct { const char *what; std::function<void()> call; QString message; } cases[] = {
        {"insert past the end", [&] { list.Insert(5, 1); }, u"List index out of bounds (5)"_s},
        {"get -1", [&] { list.Get(-1); }, u"List index out of bounds (-1)"_s},
        {"put at count", [&] { list.Put(4, 1); }, u"List index out of bounds (4)"_s},
        {"delete at count", [&] { list.Delete(4); }, u"List index out of bounds (4)"_s},
        {"exchange checks the first index first", [&] { list.Exchange(7, 9); }, u"List index out of bounds (7)"_s},
        {"move checks the new index first", [&] { list.Move(8, 9); }, u"List index out of bounds (9)"_s},
        {"count below 0", [&] { list.SetCount(-1); }, u"List count out of bounds (-1)"_s},
        {"capacity below count", [&] { list.SetCapacity(2); }, u"List capacity out of bounds (2)"_s},
    };
    // The rows share one list of four elements, so each refused call must leave it intact for the
    // next row.
    for (const auto &c : cases) {
        EXPECT_EQ(ListError(c.call), c.message) << c.what;
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{10, 20, 30, 40})) << c.what;
    }
    list.Move(2, 2);  // equal indices: nothing to check, nothing to do
}

TEST(TemplateListTest, EveryOutermostChangeIsAnnouncedOnceAndOnlyDeletionNotifies)
{
    int changing = 0;
    int changed = 0;
    std::vector<std::pair<int, TIntListNotification>> notified;
    // Locals are destroyed in reverse order, so the counters captured by reference are still alive
    // while the list is being destroyed.
    TemplateList<int> list;  // after what its events write to, so it goes first
    list.OnChanging = [&](TemplateList<int> *) { ++changing; };
    list.OnChange = [&](TemplateList<int> *) { ++changed; };
    list.NotifyEvent = [&](TemplateList<int> *, const int &item, TIntListNotification action) {
        notified.emplace_back(item, action);
    };

    list.BeginUpdate();
    Filled(list, {1, 2, 3});
    list.EndUpdate();
    EXPECT_EQ(changing, 1);
    EXPECT_EQ(changed, 1);

    list.Exchange(0, 2);
    list.Move(0, 1);
    list.Put(0, 7);
    list.Sort([](const int &a, const int &b) { return a - b; });
    // From 1 2 3 the exchange gives 3 2 1, the move 2 3 1, the put 7 3 1 and the sort 1 3 7. These
    // four calls bring the counters from 1 to 5.
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 3, 7}));
    EXPECT_EQ(changing, 5);
    EXPECT_EQ(changed, 5);
    EXPECT_TRUE(notified.empty());

    EXPECT_EQ(list.Remove(99), -1);  // absent: no change announced
    EXPECT_EQ(changing, 5);
    // Remove returns the index where the value was found, here 1, and -1 when it is absent.
    EXPECT_EQ(list.Remove(3), 1);
    EXPECT_EQ(notified, (std::vector<std::pair<int, TIntListNotification>>{{3, ilnDeleted}}));
    EXPECT_EQ(changed, 6);
}

TEST(TemplateListTest, SettingTheCountDeletesFromTheLastOrAddsEmptyElementsSilently)
{
    std::vector<int> deleted;
    int changing = 0;
    int changed = 0;
    TemplateList<int> list;
    Filled(list, {0, 1, 2, 3, 4});
    list.NotifyEvent = [&](TemplateList<int> *, const int &item, TIntListNotification) { deleted.push_back(item); };
    list.OnChanging = [&](TemplateList<int> *) { ++changing; };
    list.OnChange = [&](TemplateList<int> *) { ++changed; };
    // No batch surrounds the shrinking, so each of the three deletions is an outermost change of
    // its own.
    list.SetCount(2);
    EXPECT_EQ(deleted, (std::vector<int>{4, 3, 2}));
    EXPECT_EQ(changing, 3) << "one pair of events for each deletion";
    EXPECT_EQ(changed, 3);
    deleted.clear();
    // Growing fills the new places with zeros and sends no deletion notice.
    list.SetCount(4);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{0, 1, 0, 0}));
    changing = changed = 0;
    list.Clear();
    // Clear also works from the last element: 0 1 0 0 is reported backwards as 0 0 1 0.
    EXPECT_EQ(deleted, (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(changing, 1) << "clearing is one change";
    EXPECT_EQ(changed, 1);
}

TEST(TemplateListTest, EnumeratorWalksOnceAndStaysAtTheEnd)
{
    TemplateList<int> list;
    TemplateEnum<int> empty = GetEnumerator(list);
    EXPECT_FALSE(empty.MoveNext());

    Filled(list, {5, 6});
    TemplateEnum<int> e = GetEnumerator(list);
    std::vector<int> seen;
    while (e.MoveNext())
        seen.push_back(e.GetCurrent());
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
    EXPECT_FALSE(e.MoveNext());
    // The failed MoveNext does not step past the last element, so the index stays at 1 for two
    // elements.
    EXPECT_EQ(e.ElemNo, 1);
    e.Reset();
    // -1 is the place before the first element, so MoveNext has to be called before GetCurrent.
    EXPECT_EQ(e.ElemNo, -1);
    EXPECT_THROW(TemplateEnum<int>(nullptr), EArgumentException);
}

} // namespace
