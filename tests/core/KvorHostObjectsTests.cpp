#include "common/FakeProject.h"
#include "core/Exceptions.h"
#include "core/ChildClasses.h"
#include "core/Families.h"
#include "core/KvorHostObjects.h"
#include "core/OutsideChildren.h"
#include "core/ReadFileStreams.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A linked child with a value to sort by, counting its destructions.
class Valued : public TLinkedKvorObject
{
    KVOR_OBJECT_CLASS(Valued)

public:
    explicit Valued(TKvorHostObject *AOwner, int V = 0, int *Destroyed = nullptr)
        : TLinkedKvorObject(AOwner), Value(V), DestroyedCounter(Destroyed)
    {
    }
    ~Valued() override
    {
        if (DestroyedCounter)
            ++*DestroyedCounter;
    }
    int Value;
    int *DestroyedCounter;
    bool Streamed = true;
    bool IsStreamed() override { return Streamed; }
    void SaveHeadToStream(TStream &Stream) override { WriteInteger(Stream, Value); }
    void LoadHeadFromStream(TStream &Stream) override { Value = ReadInteger(Stream); }
    void SaveTailToStream(TStream &) override {}
    void LoadTailFromStream(TStream &) override {}
    void AssignHead(TKvorObject *Source) override { Value = static_cast<Valued *>(Source)->Value; }
    void AssignTail(TKvorObject *) override {}
};
KVOR_DEFINE_OBJECT_CLASS(Valued, TLinkedKvorObject)

int ByValue(TKvorObject *P, TKvorObject *Q)
{
    return static_cast<Valued *>(P)->Value - static_cast<Valued *>(Q)->Value;
}

std::vector<int> Values(const TKvorHostObject &host)
{
    std::vector<int> v;
    for (int i = 0; i < host.Count(); ++i)
        v.push_back(static_cast<Valued *>(host.GetItems(i))->Value);
    return v;
}

void Fill(TKvorHostObject &host, std::initializer_list<int> values)
{
    for (int v : values)
        new Valued(&host, v);
}

// A host that takes Valued children only, and one of its kind that registers nothing of its own.
class Picky : public TKvorHostObject
{
    KVOR_OBJECT_CLASS(Picky)

public:
    explicit Picky(TKvorHostObject *AOwner) : TKvorHostObject(AOwner) {}
};
KVOR_DEFINE_OBJECT_CLASS(Picky, TKvorHostObject)

class PickyToo : public Picky
{
    KVOR_OBJECT_CLASS(PickyToo)

public:
    explicit PickyToo(TKvorHostObject *AOwner) : Picky(AOwner) {}
};
KVOR_DEFINE_OBJECT_CLASS(PickyToo, Picky)

class ValuedToo : public Valued
{
    KVOR_OBJECT_CLASS(ValuedToo)

public:
    explicit ValuedToo(TKvorHostObject *AOwner) : Valued(AOwner) {}
};
KVOR_DEFINE_OBJECT_CLASS(ValuedToo, Valued)

// A section, numbered 21, of a class of its own.
class PickySection : public TTreeFamily
{
    KVOR_OBJECT_CLASS(PickySection)

public:
    explicit PickySection(TKvorHostObject *AOwner) : TTreeFamily(AOwner) { FIdentNo = 21; }
};
KVOR_DEFINE_OBJECT_CLASS(PickySection, TTreeFamily)

class Registered : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFakeProjectClasses();
        RegisterKvorClass(&Valued::ClassInfo);
    }
};

// ---- search and order ----------------------------------------------------------------

TEST(KvorHost, FindObjectBisectionExamples)
{
    struct Case {
        TDuplicates duplicates;
        int wanted;
        bool found;
        int idx;
    };
    const Case cases[] = {
        {dupAccept, 3, true, 0}, // the first child not below the item
        {dupIgnore, 3, true, 1}, // the equal child the search met first
        {dupError, 3, true, 1},
        {dupAccept, 4, false, 3}, // where 4 would be inserted
        {dupIgnore, 4, false, 3},
        {dupIgnore, 9, false, 4},
        {dupIgnore, 1, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "duplicates " << c.duplicates << ", item " << c.wanted);
        TKvorHostObject host(nullptr);
        Fill(host, {3, 3, 3, 5});
        host.SetOnCompareFunc(ByValue);
        host.SetDuplicates(c.duplicates);
        TKvorHostObject scratch(CreateEmpty);
        Valued wanted(&scratch, c.wanted);
        int idx = -99;
        EXPECT_EQ(host.FindObject(&wanted, idx), c.found);
        EXPECT_EQ(idx, c.idx);
    }
}

TEST(KvorHost, FindObjectWithoutCompareSearchesBySameObject)
{
    TKvorHostObject host(nullptr);
    Fill(host, {1, 2});
    int idx = -1;
    EXPECT_TRUE(host.FindObject(host.GetItems(1), idx));
    EXPECT_EQ(idx, 1);
    TKvorHostObject scratch(CreateEmpty);
    Valued other(&scratch, 2);
    EXPECT_FALSE(host.FindObject(&other, idx));
    EXPECT_EQ(idx, -1);
}

TEST(KvorHost, SortingNeedsACompareFunction)
{
    TKvorHostObject host(nullptr);
    Fill(host, {5, 1, 4, 1, 3, 9, 2, 6, 5, 3, 5, 8, 9, 7, 0});
    host.SetSorted(true);
    EXPECT_FALSE(host.Sorted());
    EXPECT_EQ(Values(host), (std::vector<int>{5, 1, 4, 1, 3, 9, 2, 6, 5, 3, 5, 8, 9, 7, 0}));

    int changes = 0;
    host.SetOnChange([&](TStreamable *) { ++changes; });
    host.SetOnCompareFunc(ByValue);
    host.SetSorted(true);
    EXPECT_TRUE(host.Sorted());
    EXPECT_EQ(Values(host), (std::vector<int>{0, 1, 1, 2, 3, 3, 4, 5, 5, 5, 6, 7, 8, 9, 9}));
    EXPECT_EQ(changes, 1); // one batch around all the exchanges

    // Later additions do not keep the order and do not reset the flag.
    new Valued(&host, -1);
    EXPECT_TRUE(host.Sorted());
    EXPECT_EQ(Values(host).back(), -1);
}

TEST(KvorHost, LargeSortStaysOrdered)
{
    TKvorHostObject host(nullptr);
    for (int i = 0; i < 5000; ++i)
        new Valued(&host, (i * 7919) % 5003);
    host.SetOnCompareFunc(ByValue);
    host.SortItems();
    const std::vector<int> v = Values(host);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

// ---- ownership -------------------------------------------------------------------------

TEST(KvorHost, HostWithOwnerFreesItsChildrenEmptyHostDoesNot)
{
    int destroyed = 0;
    TKvorHostObject owning(nullptr);
    EXPECT_TRUE(owning.ShouldDelete());
    new Valued(&owning, 1, &destroyed);
    new Valued(&owning, 2, &destroyed);
    owning.Clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(owning.Count(), 0);

    TKvorHostObject empty(CreateEmpty);
    EXPECT_FALSE(empty.ShouldDelete());
    auto *kept = new Valued(&empty, 3, &destroyed);
    empty.Clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(kept->Owner(), nullptr); // detached, so its destructor leaves no list
    delete kept;
    EXPECT_EQ(destroyed, 3);
}

TEST(KvorHost, ShouldDeleteChangesOnlyWhileEmpty)
{
    TKvorHostObject host(nullptr);
    new Valued(&host, 1);
    try {
        host.SetShouldDelete(false);
        FAIL() << "no error";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Свойство ShouldDelete не может быть изменено, если список не пуст!"));
    }
    EXPECT_TRUE(host.ShouldDelete());
    host.SetShouldDelete(true); // unchanged value: no error
    host.Clear();
    host.SetShouldDelete(false);
    EXPECT_FALSE(host.ShouldDelete());
}

TEST(KvorHost, DeleteDetachesOnlyItsOwnChildren)
{
    TKvorHostObject host(nullptr);
    TKvorHostObject other(nullptr);
    auto *own = new Valued(&host, 1);
    auto *foreign = new Valued(&other, 2);
    host.Add(foreign);
    host.Delete(0);
    EXPECT_EQ(own->Owner(), nullptr);
    host.Delete(0);
    EXPECT_EQ(foreign->Owner(), &other);
    EXPECT_EQ(host.Count(), 0);
    host.Delete(5); // no cell there: nothing
    delete own;
}

TEST(KvorHost, DestroyingALinkedChildLeavesTheList)
{
    FakeProject project;
    auto *a = new FakeFamily(&project, 1);
    auto *b = new FakeFamily(&project, 2);
    new FakeItem(b, 1, 1);
    delete a;
    ASSERT_EQ(project.Count(), 1);
    EXPECT_EQ(project.GetItems(0), b);
    delete b; // takes its item with it
    EXPECT_EQ(project.Count(), 0);
}

TEST(KvorHost, DestructionOrderOfATree)
{
    // Variant -> families -> items, one item list not owning (as an item's own
    // list of sub-items is): everything is freed once, nothing dangles.
    int destroyed = 0;
    {
        FakeProject project;
        for (int f = 1; f <= 3; ++f) {
            auto *family = new FakeFamily(&project, qint16(f));
            for (int i = 0; i < 4; ++i)
                new Valued(family, i, &destroyed);
        }
        auto *family = project.GetFamilies(2);
        TKvorHostObject subItems(CreateEmpty); // references, not owned
        subItems.Add(family->GetItems(0));
        subItems.Add(family->GetItems(1));
        delete family->GetItems(3); // a linked child freed on its own
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(family->Count(), 3);
        EXPECT_EQ(family->GetItems(0)->Owner(), family);
        subItems.Clear(); // leaves the owner of a child it does not own
        EXPECT_EQ(family->GetItems(0)->Owner(), family);
    }
    EXPECT_EQ(destroyed, 12);
}

TEST(KvorHost, EmptyHostDestroyedLeavesItsChildrenAlive)
{
    int destroyed = 0;
    std::unique_ptr<Valued> child;
    {
        TKvorHostObject host(CreateEmpty);
        child.reset(new Valued(&host, 1, &destroyed));
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(child->Owner(), nullptr);
}

TEST(KvorHost, ListOperations)
{
    TKvorHostObject host(nullptr);
    Fill(host, {1, 2, 3});
    host.Move(0, 2);
    EXPECT_EQ(Values(host), (std::vector<int>{2, 3, 1}));
    host.Exchange(0, 1);
    EXPECT_EQ(Values(host), (std::vector<int>{3, 2, 1}));
    EXPECT_THROW(host.Exchange(0, 3), EListError);
    EXPECT_THROW(host.Move(3, 0), EListError);
    EXPECT_THROW(host.Insert(4, host.GetItems(0)), EListError);
    EXPECT_EQ(host.GetItems(3), nullptr);
    EXPECT_EQ(host.GetItems(-1), nullptr);
    int tag = 0;
    host.SetObjects(1, &tag);
    EXPECT_EQ(host.IndexOfObject(&tag), 1);
    host.SetObjects(7, &tag); // ignored
    EXPECT_EQ(host.GetObjects(7), nullptr);

    TKvorHostObject copy(CreateEmpty);
    copy.AddItems(&host);
    EXPECT_TRUE(copy.Equals(&host));
    EXPECT_EQ(copy.GetObjects(1), &tag);
    EXPECT_TRUE(host.Equals(static_cast<const TKvorObject *>(&copy)));
    FakeProject descendant;
    EXPECT_FALSE(descendant.Equals(static_cast<const TKvorObject *>(&host))); // not of the descendant's class
    copy.RemoveFromList(copy.GetItems(0));
    EXPECT_FALSE(copy.Equals(&host));
    EXPECT_EQ(host.GetItems(0)->Owner(), &host);
    copy.Clear();
}

// Holds answers as IndexOf does, on a list short and long, through
// additions (an item twice), insertions, replacements, deletions, moves
// and a clearing.
TEST(KvorHost, HoldsAnswersAsTheListStands)
{
    TKvorHostObject pool(nullptr);
    for (int v = 0; v < 90; ++v)
        new Valued(&pool, v);
    TKvorHostObject list(CreateEmpty);
    std::mt19937 random(7);
    const auto pick = [&](int N) { return int(random() % unsigned(N)); };
    const auto expectSame = [&](int Step) {
        for (int v = 0; v < pool.Count(); ++v)
            ASSERT_EQ(list.Holds(pool.GetItems(v)), list.IndexOf(pool.GetItems(v)) >= 0) << Step << " item " << v;
        EXPECT_FALSE(list.Holds(nullptr));
    };
    for (int step = 0; step < 900; ++step) {
        const int what = pick(20);
        TKvorObject *item = pool.GetItems(pick(pool.Count()));
        if (what < 9 || list.Count() == 0)
            list.Add(item);
        else if (what < 11)
            list.Insert(pick(list.Count() + 1), item);
        else if (what < 13)
            list.SetItems(pick(list.Count()), item);
        else if (what < 17)
            list.Delete(pick(list.Count()));
        else if (what < 19)
            list.Move(pick(list.Count()), pick(list.Count()));
        else if (step % 25 == 0)
            list.Clear();
        expectSame(step);
        ASSERT_FALSE(HasFatalFailure());
    }
}

// A family keeps rows of its own outside its list: the host still answers
// them as its children until they come back into its list, get another owner
// or die; a child taken out of a list that does not own it is none.
TEST(KvorHost, ChildrenTakenOutOfTheOwnersListStayKnownUntilTheyReturnOrDie)
{
    TKvorHostObject host(nullptr), other(nullptr);
    auto *kept = new Valued(&host, 1);
    auto *second = new Valued(&host, 2);
    auto *third = new Valued(&host, 3);
    other.Add(third); // a list naming a child it does not own
    host.RemoveFromList(second);
    host.RemoveFromList(kept);
    other.RemoveFromList(third);
    EXPECT_EQ(OutsideChildren(&host), (std::vector<TKvorObject *>{second, kept}));
    EXPECT_TRUE(OutsideChildren(&other).empty());
    other.Add(kept); // named by another list, still outside its owner's
    EXPECT_EQ(OutsideChildren(&host), (std::vector<TKvorObject *>{second, kept}));
    other.RemoveFromList(kept);
    host.Add(second); // back in its owner's list
    EXPECT_EQ(OutsideChildren(&host), (std::vector<TKvorObject *>{kept}));
    delete kept;
    EXPECT_TRUE(OutsideChildren(&host).empty());
    host.RemoveFromList(third);
    third->SetOwner(&other); // given to another host
    EXPECT_TRUE(OutsideChildren(&host).empty());
    delete third;
    host.Clear();
}

// A host's own children stay its own through sorting and moves, and when
// they are detached (by Delete, or by a list that does not free them) and
// come back into its list.
TEST(KvorHost, OwnChildrenStayKnownThroughMovesAndDetaching)
{
    TKvorHostObject host(nullptr), other(nullptr);
    host.SetOnCompareFunc(ByValue);
    Fill(host, {3, 1, 2});
    TKvorObject *three = host.GetItems(0), *one = host.GetItems(1), *two = host.GetItems(2);
    host.SortItems();
    host.Move(0, 2);
    ASSERT_EQ(Values(host), (std::vector<int>{2, 3, 1}));
    host.RemoveFromList(three);
    host.RemoveFromList(one);
    host.Delete(host.IndexOf(two));
    EXPECT_EQ(two->Owner(), nullptr);
    two->SetOwner(&host);
    other.Add(two);
    other.RemoveFromList(two); // not its owner: answers nothing
    host.Add(two);
    host.RemoveFromList(two);
    EXPECT_EQ(OutsideChildren(&host), (std::vector<TKvorObject *>{three, one, two}));
    EXPECT_TRUE(OutsideChildren(&other).empty());
    for (TKvorObject *child : {three, one, two})
        host.Add(child);
    EXPECT_TRUE(OutsideChildren(&host).empty());

    TKvorHostObject keeper(CreateEmpty); // frees nothing it clears
    auto *kept = new Valued(&keeper, 5);
    keeper.Clear();
    EXPECT_EQ(kept->Owner(), nullptr);
    kept->SetOwner(&keeper);
    keeper.Add(kept);
    keeper.RemoveFromList(kept);
    EXPECT_EQ(OutsideChildren(&keeper), (std::vector<TKvorObject *>{kept}));
    delete kept;
    EXPECT_TRUE(OutsideChildren(&keeper).empty());
}

TEST(KvorHost, InformationCodes)
{
    TKvorHostObject host(nullptr);
    Fill(host, {1, 2, 3, 4, 5});
    int count = 0;
    EXPECT_EQ(host.GetInfo(&count, 651, 0, 0), 651);
    EXPECT_EQ(count, 5);
    QString text = QStringLiteral("x");
    EXPECT_EQ(host.GetInfo(&text, 10, 0, 0), 10);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_THROW(host.GetInfo(&text, 651, 0, 0), EAssertionFailed); // wrong destination type
}

// ---- walks that survive changes to the list ------------------------------------------

TEST(KvorHost, WalksSurviveChildrenRemovedOnTheWay)
{
    struct Case {
        const char *what;
        int removeWhenVisiting; // value of the child whose visit removes...
        int removed;            // ...the child of this value
        std::vector<int> visited;
    };
    const Case cases[] = {
        {"the current child", 2, 2, {1, 2, 3, 4, 5}},
        {"a later child", 2, 4, {1, 2, 3, 5}},
        {"an earlier child", 3, 1, {1, 2, 3, 4, 5}},
        {"the last child", 1, 5, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int destroyed = 0;
        TKvorHostObject host(nullptr);
        for (int v = 1; v <= 5; ++v)
            new Valued(&host, v, &destroyed);
        std::vector<int> visited;
        host.ForEach(
            [&](TKvorObject *child, void *) {
                const int value = static_cast<Valued *>(child)->Value;
                visited.push_back(value);
                if (value == c.removeWhenVisiting)
                    for (int i = 0; i < host.Count(); ++i)
                        if (static_cast<Valued *>(host.GetItems(i))->Value == c.removed) {
                            delete host.GetItems(i); // a linked child leaves the list itself
                            break;
                        }
            },
            nullptr);
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(host.Count(), 4);
    }
}

TEST(KvorHost, WalksSkipMissingChildrenAndSeeInsertedOnes)
{
    TKvorHostObject host(nullptr);
    Fill(host, {1, 2, 3});
    TKvorObject *two = host.GetItems(1);
    host.SetItems(1, nullptr);
    std::vector<int> visited;
    host.ForEachEx(
        [&](TKvorObject *child, void *) {
            const int value = static_cast<Valued *>(child)->Value;
            visited.push_back(value);
            if (value == 1) {
                host.Insert(2, new Valued(nullptr, 9)); // among those still to come
                host.Add(new Valued(nullptr, 10));      // appended: not visited
            }
        },
        nullptr);
    EXPECT_EQ(visited, (std::vector<int>{1, 9, 3}));
    // The host frees the two added children; the one taken out is freed here.
    two->SetOwner(nullptr);
    delete two;
}

TEST(KvorHost, SearchesFromBothEndsSurviveRemovals)
{
    TKvorHostObject host(nullptr);
    Fill(host, {1, 2, 3, 4, 5});
    // Each look at a child frees the child before it; the search still ends
    // on a live child and never sees a freed one.
    std::vector<int> seen;
    TKvorObject *found = host.LastThat(
        [&](TKvorObject *child, void *) {
            const int value = static_cast<Valued *>(child)->Value;
            seen.push_back(value);
            const int idx = host.IndexOf(child);
            if (idx > 0)
                delete host.GetItems(idx - 1);
            return value == 1;
        },
        nullptr);
    EXPECT_EQ(seen, (std::vector<int>{5, 3, 1}));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(static_cast<Valued *>(found)->Value, 1);

    int wanted = 5;
    TKvorObject *first = host.FirstThatEx(
        [](TKvorObject *child, void *arg) { return static_cast<Valued *>(child)->Value == *static_cast<int *>(arg); },
        &wanted);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<Valued *>(first)->Value, 5);
    wanted = 2; // freed during the first search
    EXPECT_EQ(host.FirstThatEx(
                  [](TKvorObject *child, void *arg) {
                      return static_cast<Valued *>(child)->Value == *static_cast<int *>(arg);
                  },
                  &wanted),
              nullptr);
}

// ---- persistence ---------------------------------------------------------------------

QByteArray Tail(TKvorHostObject &host)
{
    TMemoryStream stream;
    host.SaveTailToStream(stream);
    return stream.Bytes();
}

TEST_F(Registered, TreeRoundTripByClassName)
{
    FakeProject source;
    auto *f1 = new FakeFamily(&source, 21);
    auto *f2 = new FakeFamily(&source, 104);
    auto *item = new FakeItem(f1, 2, 300);
    item->ItemName = QStringLiteral("Выручка");
    new FakeItem(f1, 2, 301);
    new Valued(f2, 42);
    f2->SetDuplicates(dupAccept);

    TMemoryStream stream;
    source.SaveToStream(stream);
    stream.SetPosition(0);
    FakeProject target;
    new FakeFamily(&target, 7); // replaced by what is read
    target.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());

    ASSERT_EQ(target.Count(), 2);
    auto *g1 = target.GetFamilies(21);
    auto *g2 = target.GetFamilies(104);
    ASSERT_TRUE(g1 && g2);
    ASSERT_EQ(g1->Count(), 2);
    auto *read = dynamic_cast<FakeItem *>(g1->GetItems(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ItemName, QStringLiteral("Выручка"));
    EXPECT_EQ(read->Ident, 300);
    EXPECT_EQ(read->Owner(), g1);
    EXPECT_EQ(g2->Duplicates(), dupAccept);
    ASSERT_EQ(g2->Count(), 1);
    EXPECT_EQ(static_cast<Valued *>(g2->GetItems(0))->Value, 42);
    EXPECT_EQ(Tail(target), Tail(source));
}

// Children read from a file larger than the read window: a class name that
// repeats is recognised where the window holds it whole and where the window
// ends inside it, and a child of another class between two runs is read as
// its own class.
TEST_F(Registered, RepeatedClassNamesAcrossTheReadWindow)
{
    TKvorHostObject source(nullptr);
    std::vector<int> values;
    for (int i = 0; i < 40000; ++i) {
        if (i == 20000)
            source.Add(new TKvorHostObject(&source));
        // Values of one, two and four bytes, so that the names fall at every offset.
        values.push_back(i % 3 == 0 ? i % 100 : i % 3 == 1 ? 1000 + i % 20000 : 100000 + i);
        new Valued(&source, values.back());
    }
    const QByteArray tail = Tail(source);
    // The window of a file read is 256 KiB: the stored name must cross its edges.
    TMemoryStream stored;
    TStreamable::WriteString(stored, u"Valued"_s);
    const QByteArray name = stored.Bytes();
    const auto crosses = [&](qint64 edge) {
        for (qint64 at = edge - name.size() + 1; at < edge; ++at)
            if (tail.mid(at, name.size()) == name)
                return true;
        return false;
    };
    ASSERT_TRUE(crosses(262144) || crosses(2 * 262144) || crosses(3 * 262144));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"list.bin"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(tail);
    }
    TReadFileStream file(path);
    TKvorHostObject read(nullptr);
    read.LoadTailFromStream(file);
    EXPECT_EQ(file.Position(), file.Size());
    ASSERT_EQ(read.Count(), int(values.size()) + 1);
    std::vector<int> readValues;
    for (int i = 0; i < read.Count(); ++i) {
        TKvorObject *child = read.GetItems(i);
        EXPECT_STREQ(child->ClassName(), i == 20000 ? "TKvorHostObject" : "Valued") << i;
        if (i != 20000)
            readValues.push_back(static_cast<Valued *>(child)->Value);
    }
    EXPECT_EQ(readValues, values);
    EXPECT_EQ(Tail(read), tail);
}

TEST_F(Registered, ClassNamesAreFoundWithoutRegardToCase)
{
    FakeProject source;
    new Valued(&source, 1);
    new Valued(&source, 2);
    QByteArray bytes = Tail(source);
    const QString upper = QStringLiteral("VALUED");
    const QByteArray from(reinterpret_cast<const char *>(QStringLiteral("Valued").utf16()), 12);
    const QByteArray mixed(reinterpret_cast<const char *>(QStringLiteral("vALued").utf16()), 12);
    bytes.replace(from, mixed);
    ASSERT_TRUE(bytes.contains(mixed));

    TMemoryStream stream(bytes);
    FakeProject target;
    target.LoadTailFromStream(stream);
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2}));
    EXPECT_NE(FindKvorClass(upper), nullptr);
    EXPECT_EQ(FindKvorClass(QStringLiteral(" Valued")), nullptr); // looked up untrimmed
}

TEST_F(Registered, ChildrenNotStreamedAreCountedButNotWritten)
{
    TKvorHostObject source(nullptr);
    Fill(source, {1, 2, 3});
    static_cast<Valued *>(source.GetItems(1))->Streamed = false;
    TMemoryStream stream;
    source.SaveTailToStream(stream);
    stream.SetPosition(0);
    EXPECT_EQ(TStreamable::ReadInteger(stream), 3);
    TStreamable::ReadListBegin(stream);
    EXPECT_EQ(TStreamable::ReadString(stream), QStringLiteral("Valued"));

    stream.SetPosition(0);
    TKvorHostObject target(nullptr);
    target.LoadTailFromStream(stream);
    EXPECT_EQ(Values(target), (std::vector<int>{1, 3}));
}

TEST_F(Registered, EmptyTailsAndCounts)
{
    TKvorHostObject empty(nullptr);
    EXPECT_EQ(Tail(empty), QByteArray::fromHex("0400000000"));

    TKvorHostObject target(nullptr);
    Fill(target, {1, 2});
    TMemoryStream zero(QByteArray::fromHex("0400000000"));
    target.LoadTailFromStream(zero);
    EXPECT_EQ(Values(target), (std::vector<int>{1, 2})); // count 0 keeps the children

    TMemoryStream emptyList(QByteArray::fromHex("04010000000100"));
    target.LoadTailFromStream(emptyList);
    EXPECT_EQ(target.Count(), 0);
}

TEST_F(Registered, ChildOfAnUnlinkedClassIsKeptInTheList)
{
    // A registered class that does not enter its owner's list by itself is
    // still held (and freed) by the host that read it.
    TKvorHostObject source(nullptr);
    auto *plain = new TKvorHostObject(&source);
    source.Add(plain);
    TMemoryStream stream;
    source.SaveTailToStream(stream);
    stream.SetPosition(0);
    TKvorHostObject target(nullptr);
    target.LoadTailFromStream(stream);
    ASSERT_EQ(target.Count(), 1);
    EXPECT_STREQ(target.GetItems(0)->ClassName(), "TKvorHostObject");
    EXPECT_EQ(target.GetItems(0)->Owner(), &target);
}

TEST_F(Registered, UnknownClassRaisesAndClosesTheBatch)
{
    TMemoryStream stream;
    TStreamable::WriteInteger(stream, 2);
    TStreamable::WriteListBegin(stream);
    TStreamable::WriteString(stream, QStringLiteral("Valued"));
    TStreamable::WriteInteger(stream, 8);
    TStreamable::WriteString(stream, QStringLiteral("TNoSuchClass"));
    TStreamable::WriteInteger(stream, 9);
    TStreamable::WriteListEnd(stream);
    stream.SetPosition(0);

    TKvorHostObject host(nullptr);
    int changes = 0;
    host.SetOnChange([&](TStreamable *) { ++changes; });
    try {
        host.LoadTailFromStream(stream);
        FAIL() << "no error";
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Не зарегистрирован класс \"TNoSuchClass\""));
    }
    EXPECT_FALSE(host.Updating());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Values(host), (std::vector<int>{8})); // children read before stay
}

TEST_F(Registered, CreateNewKvorObjectNeedsARegisteredModelClass)
{
    TKvorHostObject host(nullptr);
    EXPECT_EQ(host.CreateNewKvorObject(QString()), nullptr);
    EXPECT_EQ(host.CreateNewKvorObject(QStringLiteral("   ")), nullptr);
    EXPECT_EQ(host.CreateNewKvorObject(QStringLiteral("TStreamable")), nullptr); // not a model class
    EXPECT_TRUE(IsClassRegistered(QStringLiteral("tstreamablelist")));
    TKvorObject *child = host.CreateNewKvorObject(QStringLiteral("tlinkedkvorobject"));
    ASSERT_NE(child, nullptr);
    EXPECT_STREQ(child->ClassName(), "TLinkedKvorObject");
    EXPECT_EQ(host.IndexOf(child), 0);
    // The same name for another class is a programming error.
    EXPECT_THROW(RegisterKvorClass(QStringLiteral("VALUED"), FakeItem::ClassInfo.Construct), EAssertionFailed);
    RegisterKvorClass(&Valued::ClassInfo); // again: nothing
}

TEST_F(Registered, DamagedHeadIsAReadError)
{
    TKvorHostObject host(nullptr);
    TMemoryStream stream;
    TStreamable::WriteInteger(stream, 7); // no such Duplicates value
    TStreamable::WriteBoolean(stream, false);
    TStreamable::WriteBoolean(stream, true);
    stream.SetPosition(0);
    EXPECT_THROW(host.LoadHeadFromStream(stream), EReadError);
    EXPECT_FALSE(host.Updating());
}

TEST_F(Registered, AssignClonesChildrenByClass)
{
    FakeProject source;
    auto *family = new FakeFamily(&source, 5);
    Fill(*family, {4, 5});
    family->SetSorted(false);
    FakeFamily copy(nullptr, 0);
    new Valued(&copy, 99);
    copy.Assign(family);
    EXPECT_EQ(Values(copy), (std::vector<int>{4, 5}));
    EXPECT_NE(copy.GetItems(0), family->GetItems(0));
    EXPECT_EQ(copy.GetItems(0)->Owner(), &copy);
    EXPECT_TRUE(copy.ShouldDelete());

    // Assigning a host to itself keeps its children.
    copy.Assign(&copy);
    EXPECT_EQ(Values(copy), (std::vector<int>{4, 5}));
}

// ---- the fake variant's message routing ---------------------------------------------

TEST(FakeProjectMessages, FamilyModifiedGoesToEveryOtherFamily)
{
    FakeProject project;
    auto *a = new FakeFamily(&project, 1);
    auto *b = new FakeFamily(&project, 2);
    auto *c = new FakeFamily(&project, 3);
    project.Perform(VmFamilyModified, 2, intptr_t(b));
    EXPECT_EQ(a->Received.size(), 1u);
    EXPECT_TRUE(b->Received.empty());
    ASSERT_EQ(c->Received.size(), 1u);
    EXPECT_EQ(c->Received[0].WParam, 2u);
    EXPECT_EQ(c->Received[0].LParam, 0);

    // A message the variant does not handle goes to its families until one answers.
    b->Answers.insert(0xB150, 7);
    EXPECT_EQ(project.Perform(0xB150, 0, 0), 7);
    EXPECT_EQ(c->Received.size(), 1u);
    EXPECT_EQ(project.Perform(VmGetRangeInfo, 7, 0), 12);
    EXPECT_EQ(project.SearchObject(2, 0, 0), b);
    EXPECT_EQ(project.SearchObject(9, 0, 0), nullptr);
}

} // namespace

// A host that registered the classes it takes refuses another class as a
// damaged stream, naming the section that holds it; its descendants follow
// the same rule, and a host that registered nothing takes anything.
TEST_F(Registered, AHostRefusesAChildOfAClassItDoesNotTake)
{
    RegisterChildClasses(&Picky::ClassInfo, {&Valued::ClassInfo});
    TKvorHostObject source(nullptr);
    new Valued(&source, 5);
    auto *plain = new TKvorHostObject(&source);
    source.Add(plain);
    TMemoryStream tail;
    source.SaveTailToStream(tail);

    PickyToo host(nullptr);
    TMemoryStream stream(tail.Bytes());
    try {
        host.LoadTailFromStream(stream);
        FAIL() << "read";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), u"Файл содержит объект недопустимого вида."_s);
    }
    ASSERT_EQ(host.Count(), 1); // the Valued child before it was read
    EXPECT_STREQ(host.GetItems(0)->ClassName(), "Valued");
    EXPECT_TRUE(HostTakesChildClass(&TKvorHostObject::ClassInfo, &Picky::ClassInfo));
    EXPECT_FALSE(HostTakesChildClass(&Picky::ClassInfo, &TKvorHostObject::ClassInfo));

    // A host inside a section: the read error names the section.
    PickySection section(nullptr);
    // A plain host does not join its owner's list: the test frees it.
    auto inner = std::make_unique<Picky>(&section);
    TMemoryStream again(tail.Bytes());
    try {
        inner->LoadTailFromStream(again);
        FAIL() << "read";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), u"Раздел 21 содержит строку недопустимого вида."_s);
    }
}

// A section that names the classes it takes takes those and no class derived
// from them.
TEST_F(Registered, ASectionTakesExactlyTheClassesItNames)
{
    RegisterKvorClass(&ValuedToo::ClassInfo);
    RegisterChildClassNames(&PickySection::ClassInfo, {"Valued"});
    EXPECT_TRUE(HostTakesChildClass(&PickySection::ClassInfo, &Valued::ClassInfo));
    EXPECT_FALSE(HostTakesChildClass(&PickySection::ClassInfo, &ValuedToo::ClassInfo));
    EXPECT_FALSE(HostTakesChildClass(&PickySection::ClassInfo, nullptr));

    TKvorHostObject source(nullptr);
    new Valued(&source, 5);
    new ValuedToo(&source);
    TMemoryStream tail;
    source.SaveTailToStream(tail);
    PickySection section(nullptr);
    TMemoryStream stream(tail.Bytes());
    try {
        section.LoadTailFromStream(stream);
        FAIL() << "read";
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), u"Раздел 21 содержит строку недопустимого вида."_s);
    }
    ASSERT_EQ(section.GetCount(), 1);
    EXPECT_STREQ(section.GetItems(0)->ClassName(), "Valued");
}
