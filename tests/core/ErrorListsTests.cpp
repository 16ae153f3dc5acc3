/*
 * Exercises the error list through its public calls: adding and refusing entries, lookups,
 * resource texts, notifications, sorting, copying and mass deletion. Expected values are mostly
 * written out by hand, while the last test runs random operations on the list and on a plain
 * vector side by side and compares them. The resource strings are registered while the statics are
 * initialised, before the message tests read them. The random tests use a fixed seed, so a failure
 * repeats with the same sequence.
 */
#include "core/ErrorLists.h"

#include "core/Exceptions.h"
#include "core/StringLists.h"
#include "core/StringResources.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

// A list class of its own, which error lists refuse to copy into.
class TWarningList : public TErrorList
{
public:
    // AssignTo puts this name into its refusal, even when the list is passed as a TErrorList
    // pointer, so the run-time class decides and not the static type.
    const char *ClassName() const override { return "TWarningList"; }
};

namespace {

// A message split over a block of resource strings, and blocks with gaps.
const bool registered = RegisterStringResources({
    {1230, u"Не задана цена продукта "_s},
    {1231, u"\"%s\" "_s},
    {1232, u"в периоде %d."_s},
    {1236, u"A"_s},
    {1237, u"B"_s},
    {1239, u"C"_s},
    {1240, u"из другого блока"_s},
});

// Takes a snapshot of the texts in index order, so that a whole list can be compared in one
// expectation.
QStringList Texts(const TErrorList &list)
{
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i)
        texts << list.GetStrings(i);
    return texts;
}

TEST(ErrorLists, AddingFormsStoreTheirFields)
{
    TErrorList list;
    EXPECT_EQ(list.Add(u"текст"_s), 0);
    // The date is kept as a whole day: 41000.75 is stored as 41000, and GetDates further down
    // gives 41000.0 back without the fraction.
    EXPECT_EQ(list.AddDate(u"дата"_s, 41000.75), 1);
    EXPECT_EQ(list.AddDate(u"до нуля"_s, -1.5), 2);          // truncated toward zero
    EXPECT_EQ(list.AddDateIndex(u"период"_s, 7), 3);
    // The arguments after the text are date, error code, group and ident; the indexed form takes
    // the same order but an integer in place of the date.
    EXPECT_EQ(list.AddDescription(u"описание"_s, 41000.9, 5, 3, 300), 4);
    EXPECT_EQ(list.AddIndexedDescription(u"индекс"_s, 12, -6, -1, 256), 5);

    struct Expected {
        // order is the insert position plus one, so the entry added at index 0 expects 1 and the
        // one at index 5 expects 6.
        int date, code, group, ident, order;
    } const expected[] = {
        {0, 0, 0, 0, 1}, {41000, 0, 0, 0, 2}, {-1, 0, 0, 0, 3},
        {7, 0, 0, 0, 4}, {41000, 5, 3, 300, 5}, {12, -6, -1, 256, 6},
    };
    ASSERT_EQ(list.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.GetDateIndices(i), expected[i].date) << i;
        EXPECT_EQ(list.GetErrorCode(i), expected[i].code) << i;
        EXPECT_EQ(list.GetGroupNos(i), expected[i].group) << i;
        EXPECT_EQ(list.GetIdentNos(i), expected[i].ident) << i;
        EXPECT_EQ(list.Items(i).FOrder, expected[i].order) << i;
    }
    EXPECT_EQ(list.GetDates(1), 41000.0);

    // The order records the insert position at that time only.
    list.Insert(0, u"первый"_s);
    // Both entries now hold 1: the new one went in at 0, and the one pushed to index 1 is not
    // renumbered. FOrder is therefore no unique key and no current position.
    EXPECT_EQ(list.Items(0).FOrder, 1);
    EXPECT_EQ(list.Items(1).FOrder, 1);
    EXPECT_EQ(list.GetStrings(1), u"текст"_s);

    // Count itself is a valid insert position, meaning the end; the first refused positions are -1
    // and Count + 1.
    EXPECT_THROW(list.Insert(-1, u"x"_s), EListError);
    EXPECT_THROW(list.Insert(list.Count() + 1, u"x"_s), EListError);
    // NaN has no whole day to truncate to, so it is refused before an entry is made.
    EXPECT_THROW(list.AddDate(u"x"_s, std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    // Six added entries plus the one inserted at 0; the three throwing calls left nothing behind.
    EXPECT_EQ(list.Count(), 7);
}

// The description forms look the text up before inserting, and that lookup expects the texts in
// sorted order, which is why the three entries are added alphabetically.
TEST(ErrorLists, DescriptionsRefuseATextTheSortedListHoldsInAnyCase)
{
    TErrorList list;
    list.Add(u"Альфа"_s);
    list.Add(u"Бета"_s);
    list.Add(u"Гамма"_s);
    EXPECT_EQ(list.AddIndexedDescription(u"бЕТА"_s, 3, 9, 1, 1), 1); // refused: where the text is
    EXPECT_EQ(list.AddDescription(u"ГАММА"_s, 3.5, 9, 1, 1), 2);
    // The requested position does not matter for a duplicate: nothing goes in at 0, and the count
    // stays 3.
    list.InsertIndexedDescription(0, u"альфа"_s, 3, 9, 1, 1);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetErrorCode(1), 0); // the refused entry changed nothing

    // Add returns 3, the index of the new last entry, although an equal text already stands at 1.
    EXPECT_EQ(list.Add(u"Бета"_s), 3); // the plain form keeps duplicates
    EXPECT_EQ(list.Count(), 4);
}

// Find relies on the order of the entries and does not establish it, so the texts have to be added
// in collation order here.
TEST(ErrorLists, FindSearchesTheSortedTextsIgnoringCase)
{
    TErrorList list;
    // In the order of the Russian collation: Cyrillic first.
    for (const char16_t *s : {u"Яблоко", u"apple", u"Banana", u"cherry", u"Cherry", u"date", u"fig"})
        list.Add(QString::fromUtf16(s));
    struct Case {
        QString text;
        bool found;
        // The value index must hold after the call: the position on a hit, or the untouched
        // starting value on a miss.
        int index;
    } const cases[] = {
        {u"CHERRY"_s, true, 3}, // the first of equal texts
        {u"banana"_s, true, 2},
        {u"APPLE"_s, true, 1},
        {u"яблоко"_s, true, 0},
        {u"cherries"_s, false, -7},
        {u"zzz"_s, false, -7},
        {QString(), false, -7},
    };
    for (const Case &c : cases) {
        // -7 can never be a position, so reading it back after a miss shows that Find writes to
        // index only when it succeeds.
        int index = -7;
        EXPECT_EQ(list.Find(c.text, index), c.found) << c.text.toStdString();
        EXPECT_EQ(index, c.index) << c.text.toStdString();
    }
    int index = -7;
    EXPECT_FALSE(TErrorList().Find(u"a"_s, index));
}

// These lookups scan from the start, need no sorted list and return the first match or -1.
TEST(ErrorLists, LinearLookUps)
{
    TErrorList list;
    list.AddDateIndex(u" Key = v"_s, 5);
    list.AddDateIndex(u"x=1"_s, 41000);
    list.AddDateIndex(u"noequals"_s, 5);
    list.AddDateIndex(u"KEY=w"_s, -3);
    // The name is the part before the equals sign, trimmed and compared without case, so both "
    // Key " at 0 and "KEY" at 3 match and the lower index wins.
    EXPECT_EQ(list.IndexOfName(u"key"_s), 0);
    EXPECT_EQ(list.IndexOfName(u"noequals"_s), -1);
    EXPECT_EQ(list.IndexOfName(u"v"_s), -1);
    EXPECT_EQ(list.IndexOf(u"X=1"_s), 1);
    // IndexOf compares whole texts: "x=" is a prefix of entry 1 but not equal to it.
    EXPECT_EQ(list.IndexOf(u"x="_s), -1);
    EXPECT_EQ(list.IndexOfDateIndex(5), 0);
    EXPECT_EQ(list.IndexOfDateIndex(-3), 3);
    // The argument is truncated like a stored date, so 41000.99 looks for 41000 and finds entry 1.
    EXPECT_EQ(list.IndexOfDate(41000.99), 1);
    EXPECT_EQ(list.IndexOfDateIndex(6), -1);
    EXPECT_EQ(list.MinErrorDateIndex(), -3);
    // An empty list answers -1, which is also a possible date index; a caller that must tell the
    // two apart has to look at Count.
    EXPECT_EQ(TErrorList().MinErrorDateIndex(), -1);

    TErrorList dates;
    // The smallest value stands in the middle, so neither the first nor the last entry could pass
    // for the minimum.
    for (int d : {5, 2, 9})
        dates.AddDateIndex(u"d"_s, d);
    EXPECT_EQ(dates.MinErrorDateIndex(), 2);
}

TEST(ErrorLists, IndexedAccessOutsideTheListIsAnAssertion)
{
    TErrorList list;
    list.Add(u"Один"_s);
    // The accessors are wrapped as functions of the index alone, so that one loop can try the same
    // bounds on the getters and setters alike.
    const std::function<void(int)> accessors[] = {
        [&](int i) { list.GetStrings(i); },     [&](int i) { list.SetStrings(i, u"x"_s); },
        [&](int i) { list.GetDates(i); },       [&](int i) { list.SetDates(i, 1); },
        [&](int i) { list.GetDateIndices(i); }, [&](int i) { list.SetDateIndices(i, 1); },
        [&](int i) { list.GetGroupNos(i); },    [&](int i) { list.SetGroupNos(i, 1); },
        [&](int i) { list.GetIdentNos(i); },    [&](int i) { list.SetIdentNos(i, 1); },
        [&](int i) { list.GetErrorCode(i); },   [&](int i) { list.SetErrorCode(i, 1); },
        [&](int i) { list.Items(i); },
    };
    for (const auto &access : accessors) {
        // With one entry, -1 and 1 are the nearest indexes outside the list. The accessors answer
        // them with an assertion, whereas Delete below raises EListError for the same two values.
        EXPECT_THROW(access(-1), EAssertionFailed);
        EXPECT_THROW(access(1), EAssertionFailed);
        EXPECT_NO_THROW(access(0));
    }
    list.SetStrings(0, u"оДИН"_s);
    EXPECT_EQ(list.GetStrings(0), u"оДИН"_s); // a change of case is a change
    // The setter truncates toward zero as the adding forms do: -2.7 becomes -2, not -3.
    list.SetDates(0, -2.7);
    EXPECT_EQ(list.GetDateIndices(0), -2);

    EXPECT_THROW(list.Delete(1), EListError);
    EXPECT_THROW(list.Delete(-1), EListError);
    list.Add(u"Два"_s);
    list.Delete(0);
    EXPECT_EQ(Texts(list), QStringList{u"Два"_s});
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// A message starts at the given identifier and takes in the following ones until one is missing or
// the last digit has reached 9.
TEST(ErrorLists, ResourceMessagesJoinTheirBlockOfTen)
{
    // Without the registered strings the lookups below would find no text at all, so the test
    // stops here in that case.
    ASSERT_TRUE(registered);
    const TFormatArgs args{"Молоко", 3};
    // 1230, 1231 and 1232 are joined and 1233 is missing. One argument list serves the joined
    // text: %s in the second piece takes the name and %d in the third takes 3.
    EXPECT_EQ(TErrorList::ResourceMessage(1230, args), u"Не задана цена продукта \"Молоко\" в периоде 3."_s);
    // 1238 has no string, so the text ends with 1237 and the "C" of 1239 is not reached.
    EXPECT_EQ(TErrorList::ResourceMessage(1236, {}), u"AB"_s);   // up to the first missing identifier
    // 1240 does exist, but it belongs to the next block of ten.
    EXPECT_EQ(TErrorList::ResourceMessage(1239, {}), u"C"_s);    // the block ends at ...9
    EXPECT_EQ(TErrorList::ResourceMessage(1233, {}), QString()); // missing: an empty message
    EXPECT_EQ(TErrorList::ResourceMessage(-5, {}), QString());

    TErrorList list;
    // This form takes the identifier and a date index and leaves the error code at 0; the
    // description form below also stores the identifier as the code, followed by group and ident.
    list.AddFmtResourse(1230, 4, args);
    list.AddFmtDescription(1230, 5, 2, 7, {"Сыр", 1});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetDateIndices(0), 4);
    EXPECT_EQ(list.GetErrorCode(0), 0);
    EXPECT_EQ(list.GetStrings(1), u"Не задана цена продукта \"Сыр\" в периоде 1."_s);
    EXPECT_EQ(list.GetErrorCode(1), 1230);
    EXPECT_EQ(list.GetGroupNos(1), 2);
    EXPECT_EQ(list.GetIdentNos(1), 7);

    // Arguments that do not fit the resource text reach the caller.
    EXPECT_THROW(list.AddFmtResourse(1230, 4, {1, 2}), EConvertError);
    EXPECT_THROW(list.AddFmtDescription(1230, 4, 0, 0, {"x"}), EConvertError);
    // 1236 formats without trouble, so the error comes from position 9 in a list of two entries.
    EXPECT_THROW(list.InsertFmtResourse(9, 1236, 0, {}), EListError);
    // Neither the formatting errors nor the bad position added a partial entry.
    EXPECT_EQ(list.Count(), 2);
}

// Appends to the text of an existing entry and returns its index; an index outside the list gives
// -1 instead of an exception.
TEST(ErrorLists, AppendDescription)
{
    TErrorList list;
    list.Add(u"Ошибка"_s);
    EXPECT_EQ(list.AppendDescription(1, 1236, {}), -1); // Index = Count
    EXPECT_EQ(list.AppendDescription(-1, -1, {"x"}), -1);
    EXPECT_EQ(list.GetStrings(0), u"Ошибка"_s);
    // With the identifier -1 the first argument is the text to append, taken as it is, and further
    // arguments are ignored.
    EXPECT_EQ(list.AppendDescription(0, -1, {": строка 5", "лишний"}), 0);
    // With a real identifier the joined resource text is appended, here 1236 and 1237, which puts
    // "AB" at the end.
    EXPECT_EQ(list.AppendDescription(0, 1236, {}), 0);
    EXPECT_EQ(list.GetStrings(0), u"Ошибка: строка 5AB"_s);
    // Without a resource the first argument has to be a string; the number 5 is not converted.
    EXPECT_THROW(list.AppendDescription(0, -1, {5}), EConvertError);
}

struct EventLog {
    QStringList events;
    // The handlers capture this, so the log must neither move nor die while the attached list can
    // still notify.
    void Attach(TErrorList &list)
    {
        list.SetOnChanging([this](TErrorList *) { events << u"changing"_s; });
        list.SetOnChange([this](TErrorList *) { events << u"change"_s; });
    }
};

TEST(ErrorLists, NotificationsComeFromBatchesMovesAndSorts)
{
    TErrorList list;
    EventLog log;
    log.Attach(list);
    // Single edits are silent outside a batch. These five leave d, b, which the moves below start
    // from.
    list.Add(u"b"_s);
    list.Insert(0, u"c"_s);
    list.AddIndexedDescription(u"a"_s, 0, 0, 0, 0);
    list.SetStrings(0, u"d"_s);
    list.Delete(2);
    EXPECT_TRUE(log.events.isEmpty());

    // Batches nest: "changing" comes from the outermost BeginUpdate and "change" from the
    // EndUpdate that closes it, so after two begins and one end only the first event is there.
    list.BeginUpdate();
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_EQ(log.events, QStringList{u"changing"_s});
    list.Move(0, 1); // inside an open batch: silent
    list.EndUpdate();
    EXPECT_EQ(log.events, QStringList({u"changing"_s, u"change"_s}));
    EXPECT_EQ(Texts(list), QStringList({u"b"_s, u"d"_s}));

    log.events.clear();
    // Outside a batch a move sends its own pair of events, unlike the single edits above.
    list.Move(1, 0);
    EXPECT_EQ(log.events, QStringList({u"changing"_s, u"change"_s}));
    EXPECT_EQ(Texts(list), QStringList({u"d"_s, u"b"_s}));
    EXPECT_THROW(list.Move(0, 2), EListError);
    // The batch is already closed, and an EndUpdate without a matching BeginUpdate is an
    // assertion.
    EXPECT_THROW(list.EndUpdate(), EAssertionFailed);

    log.events.clear();
    // The entries d, b need one exchange. It sends its own pair inside the pair of the sort, hence
    // four events, whereas nested BeginUpdate calls send only two.
    list.Sort(); // one exchange, inside its own batch
    EXPECT_EQ(log.events, QStringList({u"changing"_s, u"changing"_s, u"change"_s, u"change"_s}));
}

TEST(ErrorLists, SortByTextOrByOnCompare)
{
    TErrorList list;
    for (const char16_t *s : {u"b", u"Ёлка", u"A", u"в", u"c", u"a2", u"Б", u"а", u"жук", u"ель", u"Я", u"ЕЛЬ", u"ёж"})
        list.Add(QString::fromUtf16(s));
    list.SetSorted(true);
    EXPECT_TRUE(list.Sorted());
    // The Russian collation: ё with е (ёж before ёлка before ель, as еж, елка,
    // ель), Cyrillic before Latin, case ignored (equal texts keep no set order).
    const QStringList sorted = Texts(list);
    EXPECT_EQ(sorted.mid(0, 5), QStringList({u"а"_s, u"Б"_s, u"в"_s, u"ёж"_s, u"Ёлка"_s}));
    // "ель" and "ЕЛЬ" compare equal and may come out either way round, so they are joined and
    // lowered before the comparison.
    EXPECT_EQ(QStringList(sorted.mid(5, 2)).join(u'|').toLower(), u"ель|ель"_s);
    EXPECT_EQ(sorted.mid(7), QStringList({u"жук"_s, u"Я"_s, u"A"_s, u"a2"_s, u"b"_s, u"c"_s}));
    // Find searches by the same order, so it finds a text whose ё sorted with е.
    int index = -1;
    EXPECT_TRUE(list.Find(u"ЁЛКА"_s, index));
    EXPECT_EQ(index, 4);
    // Equal sorting weight is not enough for a hit: "елка" would sort where "Ёлка" stands, yet
    // Find still refuses it as a different text.
    EXPECT_FALSE(list.Find(u"елка"_s, index)); // е and ё still differ

    // Sorted stays set: added entries stay where they were put.
    list.Add(u"0"_s);
    // With the flag already set this call does not reorder anything, so "0" remains last although
    // digits sort before letters; clearing the flag does not move it either.
    list.Sort();
    EXPECT_EQ(list.GetStrings(list.Count() - 1), u"0"_s);
    list.SetSorted(false);
    EXPECT_EQ(list.GetStrings(list.Count() - 1), u"0"_s);

    TErrorList byDate;
    for (int d : {3, 9, 1, 9, 4})
        byDate.AddDateIndex(QString::number(d), d);
    // The handler replaces the text order. Subtracting a from b puts the larger dates first, so 3,
    // 9, 1, 9, 4 becomes 9, 9, 4, 3, 1.
    byDate.SetOnCompare([](const TErrorItem *a, const TErrorItem *b) { return b->FDate - a->FDate; });
    byDate.Sort();
    EXPECT_EQ(Texts(byDate), QStringList({u"9"_s, u"9"_s, u"4"_s, u"3"_s, u"1"_s}));
}

TEST(ErrorLists, SortOrdersLargeListsAndSurvivesContradictoryComparisons)
{
    QRandomGenerator random(20240611);
    TErrorList list;
    // 2000 entries share at most 300 different values, so the sort meets long runs of equal keys.
    for (int i = 0; i < 2000; ++i)
        list.AddDateIndex(QString::number(random.bounded(300)), i);
    // Comparing as numbers matters: as texts, "10" would come before "9" and the check below would
    // fail.
    list.SetOnCompare([](const TErrorItem *a, const TErrorItem *b) {
        return a->FString.toInt() - b->FString.toInt();
    });
    list.Sort();
    for (int i = 1; i < list.Count(); ++i)
        ASSERT_LE(list.GetStrings(i - 1).toInt(), list.GetStrings(i).toInt()) << i;

    // Comparisons that contradict themselves give some order, never a crash
    // or an endless sort, and keep every entry.
    const std::function<int(const TErrorItem *, const TErrorItem *)> broken[] = {
        [](const TErrorItem *, const TErrorItem *) { return -1; },
        [](const TErrorItem *, const TErrorItem *) { return 1; },
        [&random](const TErrorItem *, const TErrorItem *) { return int(random.bounded(3)) - 1; },
    };
    for (const auto &compare : broken) {
        TErrorList other;
        for (int i = 0; i < 300; ++i)
            other.AddDateIndex(QString(), i);
        other.SetOnCompare(compare);
        other.Sort();
        // The order after such a sort is unknown, so the dates are collected and sorted again: a
        // lost or doubled entry would break the run from 0 to 299.
        std::vector<int> dates;
        for (int i = 0; i < other.Count(); ++i)
            dates.push_back(other.GetDateIndices(i));
        std::sort(dates.begin(), dates.end());
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(dates[i], i);
    }
}

TEST(ErrorLists, AssignTo)
{
    TErrorList source;
    source.AddDescription(u"Первая"_s, 41000.5, 12, 3, 4);
    source.AddDateIndex(u"Вторая"_s, 7);

    TErrorList dest;
    dest.Add(u"старая"_s);
    EventLog log;
    log.Attach(dest);
    source.AssignTo(&dest);
    // Clearing the destination and adding two entries is one batch, so the listeners hear a single
    // pair of events.
    EXPECT_EQ(log.events, QStringList({u"changing"_s, u"change"_s}));
    EXPECT_EQ(Texts(dest), Texts(source));
    EXPECT_EQ(dest.GetDateIndices(0), 41000);
    EXPECT_EQ(dest.GetDateIndices(1), 7);
    EXPECT_EQ(dest.GetErrorCode(0), 0); // codes and keys are not copied
    EXPECT_EQ(dest.GetGroupNos(0), 0);
    EXPECT_EQ(dest.GetIdentNos(0), 0);

    // Copying a list into itself keeps it (the destination's clearing would
    // otherwise wipe the source).
    source.AssignTo(&source);
    EXPECT_EQ(source.Count(), 2);
    EXPECT_EQ(source.GetErrorCode(0), 12);

    // A string list receives the texts alone, and its old line is replaced, not kept.
    TStringList lines;
    lines.Add(u"старая"_s);
    source.AssignTo(&lines);
    EXPECT_EQ(lines.ToStringList(), QStringList({u"Первая"_s, u"Вторая"_s}));

    // Fails if the assignment returns normally, and on EConvertError compares the full message;
    // another exception type would escape and fail the test.
    const auto expectRefused = [&](const std::function<void()> &assign, const QString &destName) {
        try {
            assign();
            ADD_FAILURE() << "assigned to " << destName.toStdString();
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), u"Невозможно присвоить объект класса TErrorList объекту класса "_s + destName);
        }
    };
    TWarningList warnings;
    TErrorList *asBase = &warnings;
    QObject other;
    expectRefused([&] { source.AssignTo(&warnings); }, u"TWarningList"_s);
    expectRefused([&] { source.AssignTo(asBase); }, u"TWarningList"_s);
    // A null destination is refused under the name nil, both as a bare nullptr and as a typed
    // pointer.
    expectRefused([&] { source.AssignTo(nullptr); }, u"nil"_s);
    expectRefused([&] { source.AssignTo(static_cast<TErrorList *>(nullptr)); }, u"nil"_s);
    expectRefused([&] { source.AssignTo(&other); }, u"QObject"_s);
    EXPECT_EQ(warnings.Count(), 0);
}

// Deleting an item's entries, by index or through DeleteEntriesOf, with
// entries added, inserted, moved, sorted and re-keyed between, leaves the
// list a plain list of the same operations holds: the same entries in the
// same order at every index, and the same answers of the lookups.
TEST(ErrorLists, ManyDeletionsKeepEveryEntryInItsPlace)
{
    // The reference model: a vector of these receives the same operations as the list, with plain
    // erase and insert.
    struct Plain {
        QString Text;
        int Date, Code, Group, Ident;
    };
    std::vector<Plain> plain;
    TErrorList list;
    QRandomGenerator random(20240611);
    // An ASSERT inside a lambda leaves only the lambda, which is why the main loop asks
    // HasFatalFailure after each step.
    const auto check = [&](int Step) {
        ASSERT_EQ(list.Count(), int(plain.size())) << Step;
        for (int i = 0; i < list.Count(); ++i) {
            const TErrorItem &e = list.Entry(i);
            ASSERT_EQ(e.FString, plain[size_t(i)].Text) << Step << " at " << i;
            ASSERT_EQ(list.GetStrings(i), plain[size_t(i)].Text);
            ASSERT_EQ(e.FDate, plain[size_t(i)].Date);
            ASSERT_EQ(e.FErrorCode, plain[size_t(i)].Code);
            ASSERT_EQ(e.FGroupNo, plain[size_t(i)].Group);
            ASSERT_EQ(e.FIdentNo, plain[size_t(i)].Ident);
        }
        if (!plain.empty()) {
            // This draw uses the generator that also drives the steps, so checking more or less
            // often changes the sequence of operations that follows.
            const Plain &some = plain[random.bounded(int(plain.size()))];
            const auto first = std::find_if(plain.begin(), plain.end(), [&](const Plain &P) { return P.Date == some.Date; });
            EXPECT_EQ(list.IndexOfDateIndex(some.Date), int(first - plain.begin())) << Step;
            // The texts are unique, so here the first match is the entry itself, while dates
            // repeat and need the first one found.
            EXPECT_EQ(list.IndexOf(some.Text), int(std::find_if(plain.begin(), plain.end(), [&](const Plain &P) {
                                                        return P.Text == some.Text;
                                                    }) - plain.begin()));
        }
    };
    int made = 0;
    for (int step = 0; step < 6000; ++step) {
        // One number picks the operation: 45 in 100 add, 30 delete by key, 15 delete by index, 4
        // change keys, 4 move and 2 sort.
        const int what = random.bounded(100);
        const int group = random.bounded(3), ident = random.bounded(5), date = random.bounded(6);
        // With fewer than four entries the step always adds, so the other branches never draw an
        // index from an empty vector.
        if (what < 45 || plain.size() < 4) {
            // Added at the end, or now and then inserted inside.
            const Plain p{u"e%1"_s.arg(made++), date, 11 + random.bounded(2), group, ident};
            // Of the values below 45, the multiples 0, 9, 18, 27 and 36 insert at a random place,
            // about one addition in nine.
            const int at = what % 9 == 0 ? random.bounded(int(plain.size()) + 1) : int(plain.size());
            list.InsertIndexedDescription(at, p.Text, p.Date, p.Code, p.Group, p.Ident);
            plain.insert(plain.begin() + at, p);
        } else if (what < 75) {
            const int from = random.bounded(6), to = from + random.bounded(3);
            const int code = 11 + random.bounded(2);
            const bool withCode = what % 2 == 0;
            // Both ends of the date range are included, and a null code pointer matches entries of
            // any code; the predicate below spells out the same rule.
            list.DeleteEntriesOf(group, ident, from, to, withCode ? &code : nullptr);
            std::erase_if(plain, [&](const Plain &P) {
                return P.Group == group && P.Ident == ident && P.Date >= from && P.Date <= to && (!withCode || P.Code == code);
            });
        } else if (what < 90) {
            const int at = random.bounded(int(plain.size()));
            list.Delete(at);
            plain.erase(plain.begin() + at);
        } else if (what < 94) {
            const int at = random.bounded(int(plain.size()));
            // A later DeleteEntriesOf has to find this entry under its new group and ident and no
            // longer under the old ones.
            list.SetGroupNos(at, group);
            list.SetIdentNos(at, ident);
            plain[size_t(at)].Group = group;
            plain[size_t(at)].Ident = ident;
        } else if (what < 98) {
            const int from = random.bounded(int(plain.size())), to = random.bounded(int(plain.size()));
            list.Move(from, to);
            const Plain p = plain[size_t(from)];
            // The target index counts after the removal, so erasing first and then inserting at to
            // gives the position that Move gives.
            plain.erase(plain.begin() + from);
            plain.insert(plain.begin() + to, p);
        } else {
            // By date, then by text: the order of the plain list sorted so.
            list.SetOnCompare([](const TErrorItem *A, const TErrorItem *B) {
                // Unique texts break ties between equal dates, so the order is total and two
                // different sort algorithms must agree on it.
                return A->FDate != B->FDate ? A->FDate - B->FDate : QString::compare(A->FString, B->FString);
            });
            list.Sort();
            std::sort(plain.begin(), plain.end(), [](const Plain &A, const Plain &B) {
                return A.Date != B.Date ? A.Date < B.Date : QString::compare(A.Text, B.Text) < 0;
            });
        }
        // A full comparison visits all entries, so it runs at every 97th step and at each of the
        // last 99.
        if (step % 97 == 0 || step > 5900)
            check(step);
        ASSERT_FALSE(HasFatalFailure());
    }
    // What is left goes entry by entry.
    while (list.Count() > 0) {
        const int at = random.bounded(list.Count());
        list.Delete(at);
        plain.erase(plain.begin() + at);
        // The count 0 is a multiple of 13 too, so the emptied list is compared as well; -1 marks
        // these checks as outside the numbered steps.
        if (list.Count() % 13 == 0)
            check(-1);
    }
    EXPECT_EQ(list.MinErrorDateIndex(), -1);
}

} // namespace
