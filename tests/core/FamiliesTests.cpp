/*
 * Builds small families of items inside fake projects and checks how they are ordered, linked,
 * searched, streamed, joined, cloned and counted. Items enter a family as a flat list with numeric
 * keys; Parse sorts that list and turns the parent numbers into links, so tree checks come after
 * it. Key searches do not need Parse and must follow changes to the list at once. Some state
 * outlives a test: the log of Init calls is cleared by the fixture, and the set of hidden families
 * is restored by the test that changes it.
 */
#include "common/ItemFixtures.h"
#include "core/CurrencyGuides.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// The code under which the test message is registered; the %d takes the first argument given with
// an error, so the text tells which entry is being looked at.
constexpr int kFamilyProblem = 990510;
// The variable exists for its initialiser, which registers the message before the tests run.
const bool kResourcesRegistered = RegisterStringResources({{kFamilyProblem, u"Проблема %d"_s}});

// A fresh project serves each test, but class registration and the Init log are static. SetUp
// therefore repeats the registration for every test and empties the log, or entries left by an
// earlier test would upset the counts.
struct Families : ::testing::Test {
    void SetUp() override
    {
        RegisterItemFixtureClasses();
        TestMatrixItem::InitLog().clear();
    }
    FakeProject project;
};

// An item's own group and ident, those of its parent, and the sort order. Parent numbers that
// match no item leave it at the top level.
struct Key {
    qint16 Group, Ident, ParentGroup, ParentIdent;
    qint32 Order;
};

// Constructing the item with its family already puts it in the list; the key is set afterwards, so
// the family must cope with an item renumbered while listed.
TestMatrixItem *AddItem(TFamily *family, const Key &k)
{
    auto *item = new TestMatrixItem(family);
    item->SetKey(k.Group, k.Ident, k.ParentGroup, k.ParentIdent, k.Order);
    return item;
}

// Gives "group.ident", or "-" for no item, which is how a top-level item's parent is shown.
std::string KeyText(TKvorItem *item)
{
    return item ? std::to_string(item->GetGroupNo()) + "." + std::to_string(item->GetIdentNo()) : "-";
}

// Each item of the flat list with its parent and its sub-items in order.
std::vector<std::string> TreeText(TFamily *family)
{
    std::vector<std::string> lines;
    for (int i = 0; i < family->GetCount(); ++i) {
        TKvorItem *item = family->GetChildren(i);
        std::string line = KeyText(item) + " <" + KeyText(item->GetParent()) + ">";
        for (int c = 0; c < item->GetCount(); ++c)
            line += " " + KeyText(item->GetChildren(c));
        lines.push_back(line);
    }
    return lines;
}

} // namespace

TEST_F(Families, ATreeStreamedInShuffledOrderReparsesIntoTheSameTree)
{
    auto *family = new TestTreeFamily(&project, 21);
    // Added out of order; (1, 4) shares its order with (1, 3) and sorts after it by ident.
    const Key keys[] = {{2, 256, 2, 0, 6}, {1, 3, 1, 1, 4}, {1, 0, 0, 0, 1}, {1, 4, 1, 1, 4},
                        {2, 0, 0, 0, 5},   {1, 2, 1, 1, 3}, {1, 1, 1, 0, 2}, {3, 7, 9, 9, 7}};
    for (const Key &k : keys)
        AddItem(family, k)->SetMatrix(k.Order, 1, k.Ident);

    TMemoryStream stream;
    family->SaveToStream(stream);

    FakeProject other;
    auto *copy = new TestTreeFamily(&other);
    // Saving leaves the position at the end of the data, so the stream is rewound before it is
    // read.
    stream.SetPosition(0);
    {
        // The guard sets the format version for this load only and ends with the block.
        TStreamFormatVersionGuard version(36);
        copy->LoadFromStream(stream);
    }
    EXPECT_EQ(copy->GetIdentNo(), 21);
    ASSERT_EQ(copy->GetCount(), 8);
    // The copy is parsed before the original on purpose: the check of the Init log below takes its
    // first eight entries to be the copy's.
    copy->Parse();

    const std::vector<std::string> expected = {
        "1.0 <-> 1.1", "1.1 <1.0> 1.2 1.3 1.4", "1.2 <1.1>", "1.3 <1.1>", "1.4 <1.1>",
        "2.0 <-> 2.256", "2.256 <2.0>", "3.7 <->", // parent numbers naming no item: top level
    };
    EXPECT_EQ(TreeText(copy), expected);
    // Parsing the original, whose items were added out of order, must give the same tree as the
    // copy read from the stream.
    family->Parse();
    EXPECT_EQ(TreeText(family), expected);
    // The values came along; Init ran from the last item to the first.
    EXPECT_EQ(copy->GetChildren(7)->GetSumValue(1, 0, 12), Currency::FromInt(7));
    // Two families of eight items were parsed, so 16 entries; the first eight belong to the copy,
    // in reverse list order.
    ASSERT_EQ(TestMatrixItem::InitLog().size(), 16u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(TestMatrixItem::InitLog()[size_t(i)], copy->GetChildren(7 - i));
}

TEST_F(Families, DamagedParentNumbersNeverMakeALoopOrAnEndlessChain)
{
    auto *family = new TestTreeFamily(&project, 21);
    // 1.1 and 1.2 name each other as parent, and 1.5 names itself.
    AddItem(family, {1, 1, 1, 2, 1});
    AddItem(family, {1, 2, 1, 1, 2});
    AddItem(family, {1, 5, 1, 5, 3});
    // A chain of 300 items, each the parent of the next. The first names ident 0, which no item
    // has, and so starts at the top level.
    for (int i = 0; i < 300; ++i)
        AddItem(family, {2, qint16(i + 1), 2, qint16(i), 10 + i});
    family->Parse();
    // The first link of the pair is kept and the second, which would close the loop, is refused,
    // leaving 1.2 at the top. An item naming itself becomes top level too.
    EXPECT_EQ(TreeText(family)[0], "1.1 <1.2>");
    EXPECT_EQ(TreeText(family)[1], "1.2 <-> 1.1");
    EXPECT_EQ(TreeText(family)[2], "1.5 <->");
    int deepest = 0;
    for (int i = 0; i < family->GetCount(); ++i)
        deepest = std::max(deepest, family->GetChildren(i)->GetTreeDepth());
    // The chain is longer than 256, so it must have been broken somewhere for this to hold.
    EXPECT_LE(deepest, 256);
}

TEST_F(Families, NextUserIdentStartsAt256AndRefusesToWrap)
{
    auto *family = new TestTreeFamily(&project, 21);
    AddItem(family, {1, 5, 0, 0, 0});
    // Group 0 asks for all groups together. Idents below 256 do not raise the result, so an item
    // with ident 5 still gives 256.
    EXPECT_EQ(family->GetNextUserIdent(0), 256);
    AddItem(family, {2, 300, 0, 0, 0});
    EXPECT_EQ(family->GetNextUserIdent(2), 301);
    // Group 1 has only ident 5 and starts at 256, while group 2 goes on from its own 300.
    EXPECT_EQ(family->GetNextUserIdent(1), 256);
    EXPECT_EQ(family->GetNextUserIdent(0), 301);
    AddItem(family, {3, 32767, 0, 0, 0});
    // 32767 is the largest qint16, so there is no next ident. Group 0 includes group 3 and fails
    // as well, but group 2 still answers 301.
    EXPECT_THROW(family->GetNextUserIdent(3), EDataObjError);
    EXPECT_THROW(family->GetNextUserIdent(0), EDataObjError);
    EXPECT_EQ(family->GetNextUserIdent(2), 301);
}

TEST_F(Families, FindingItemsByKeyAndByCode)
{
    auto *family = new TestTreeFamily(&project, 21);
    auto *g1 = AddItem(family, {1, 1, 0, 0, 0});
    auto *g2 = AddItem(family, {2, 2, 0, 0, 0});
    auto *g4 = AddItem(family, {4, 4, 0, 0, 0});
    auto *g7 = AddItem(family, {7, 7, 0, 0, 0});
    for (TestMatrixItem *item : {g1, g2, g4, g7})
        item->Code = u"A1"_s;
    // The number is matched by shared bits and must not be below the item's group: 1 shares a bit
    // with 5, so g1 is found.
    EXPECT_EQ(family->FindItemByCode(5, u"A1"_s), g1);
    g1->Code = u"a1"_s; // exact match only
    // With g1 out, 2 shares no bit with 5, which leaves 4 as the next match.
    EXPECT_EQ(family->FindItemByCode(5, u"A1"_s), g4);
    EXPECT_EQ(family->FindItemByCode(2, u"A1"_s), g2);
    EXPECT_EQ(family->FindItemByCode(3, u"A1"_s), g2);  // 2 shares a bit with 3
    // None of 1, 2, 4 and 7 has the bit of 8.
    EXPECT_EQ(family->FindItemByCode(8, u"A1"_s), nullptr);
    g4->Code.clear();
    EXPECT_EQ(family->FindItemByCode(5, u"A1"_s), nullptr); // 7 shares bits with 5 but is above it
    // All bits match here, and g2 is returned although g7 has exactly group 7: an exact group gets
    // no preference over an earlier match.
    EXPECT_EQ(family->FindItemByCode(7, u"A1"_s), g2);

    auto *other = new TestTreeFamily(&project, 22);
    auto *o = AddItem(other, {1, 9, 0, 0, 0});
    // The arguments are family, group and ident. Zero for group and ident means the family itself,
    // zero for the family means the one being asked, and all zeros name nothing.
    EXPECT_EQ(family->SearchObject(0, 0, 0), nullptr);
    EXPECT_EQ(family->SearchObject(21, 0, 0), family);
    EXPECT_EQ(family->SearchObject(0, 4, 4), g4);
    EXPECT_EQ(family->SearchObject(21, 7, 7), g7);
    EXPECT_EQ(family->SearchObject(22, 1, 9), o); // through the variant
    EXPECT_EQ(family->SearchObject(22, 0, 0), other);
    // The numbers arrive wider than an item's 16-bit key; 40000 does not fit and must give no item
    // rather than wrap onto another.
    EXPECT_EQ(family->FindItem(1, 40000), nullptr);
    EXPECT_EQ(family->FindItem(1, -1), nullptr);

    TKvorItem *std = nullptr;
    // On success the item goes into the reference argument. A missing item is an error whose
    // message names the class, the method and both numbers.
    family->AssignStdItem(2, 2, std);
    EXPECT_EQ(std, g2);
    try {
        family->AssignStdItem(9, 9, std);
        FAIL();
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message(), u"TestTreeFamily.AssignStdItem: не найдена стандартная статья(9, 9)"_s);
    }
}

namespace {

// An item that counts how often searches read its key.
class CountingItem : public TestMatrixItem
{
    KVOR_OBJECT_CLASS(CountingItem)

public:
    using TestMatrixItem::TestMatrixItem;
    // A single counter serves all items; a test sets it to zero before the part it measures.
    static int &Reads()
    {
        static int reads = 0;
        return reads;
    }
    qint16 GetGroupNo() override
    {
        ++Reads();
        return TestMatrixItem::GetGroupNo();
    }
};

KVOR_DEFINE_OBJECT_CLASS(CountingItem, TestMatrixItem)

} // namespace

// Linking a tree and resolving references look each key up once: a walk of
// the list per search made both quadratic in the size of the family. The
// index follows every change of the list and of the keys.
TEST_F(Families, FindingByKeyLooksOnceAndFollowsTheList)
{
    // The class is local to these tests and so is registered here, before the family is written to
    // a stream and read back.
    RegisterKvorClass(&CountingItem::ClassInfo);
    auto *family = new TestTreeFamily(&project, 21);
    std::vector<CountingItem *> items;
    // Groups run from 1 to 10 and idents from 0 to 99, so k = 250 has the key (3, 50).
    for (int k = 0; k < 1000; ++k)
        items.push_back(new CountingItem(family, qint16(k / 100 + 1), qint16(k % 100)));
    // Searching once before the counter is reset keeps the reads that build the index out of the
    // count below.
    EXPECT_EQ(family->FindItemWord(3, 50), items[250]);
    CountingItem::Reads() = 0;
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ(family->FindItemWord(qint16(k / 100 + 1), qint16(k % 100)), items[size_t(k)]) << k;
    // Misses read no key at all, or the total would go above 1000.
    EXPECT_EQ(family->FindItemWord(11, 0), nullptr);
    EXPECT_EQ(family->FindItemWord(1, -1), nullptr);
    EXPECT_EQ(CountingItem::Reads(), 1000); // one key read per hit; walks read about 500 000

    // Renumbered: the old key is free, the new one finds the item.
    items[5]->SetIdentNo(500);
    EXPECT_EQ(family->FindItemWord(1, 5), nullptr);
    EXPECT_EQ(family->FindItemWord(1, 500), items[5]);
    // Added: of two items with one key the first in the list is found.
    auto *twin = new CountingItem(family, 1, 500);
    EXPECT_EQ(family->FindItemWord(1, 500), items[5]);
    // Taken out and back, and freed.
    family->RemoveItemFromList(items[5]);
    EXPECT_EQ(family->FindItemWord(1, 500), twin);
    // Putting the item back appends it, so it now stands behind its twin and loses the shared key
    // to it.
    family->Add(items[5]);
    EXPECT_EQ(family->FindItemWord(1, 500), twin);
    // Deleting an item also takes it out of its family's list and index; a pointer left there
    // would be returned by the next search.
    delete twin;
    EXPECT_EQ(family->FindItemWord(1, 500), items[5]);
    // Sorted: the list's new order decides which of two equal keys is first.
    auto *early = new CountingItem(family, 2, 7);
    // Item 107 already has the key (2, 7); this call only gives it order 5. Until the sort it
    // still wins by standing earlier in the list, then order 1 puts the other in front.
    items[107]->SetKey(2, 7, 0, 0, 5);
    early->SetKey(2, 7, 0, 0, 1);
    EXPECT_EQ(family->FindItemWord(2, 7), items[107]);
    family->SortItems();
    EXPECT_EQ(family->FindItemWord(2, 7), early);
    // A head read from a stream gives the item the key it holds.
    TMemoryStream head;
    // A temporary item in another family supplies a head with the key (7, 777), so reading it
    // cannot be mistaken for keeping the old key.
    CountingItem(new TestTreeFamily(&project, 22), 7, 777).SaveHeadToStream(head);
    items[43]->SetKey(9, 999, 0, 0, 0);
    EXPECT_EQ(family->FindItemWord(9, 999), items[43]);
    head.SetPosition(0);
    {
        TStreamFormatVersionGuard version(36);
        items[43]->LoadHeadFromStream(head);
    }
    EXPECT_EQ(family->FindItemWord(9, 999), nullptr);
    EXPECT_EQ(family->FindItemWord(7, 777), items[43]);
    // Every item of a family's tail is read over itself, its key unchanged:
    // a search after each such read looks the key up, without a new index.
    TMemoryStream same;
    items[60]->SaveHeadToStream(same);
    // The counter starts after the head was saved and after the previous searches settled the
    // index, so only the loop is measured.
    CountingItem::Reads() = 0;
    for (int k = 0; k < 10; ++k) {
        same.SetPosition(0);
        TStreamFormatVersionGuard version(36);
        items[60]->LoadHeadFromStream(same);
        ASSERT_EQ(family->FindItemWord(1, 60), items[60]);
    }
    EXPECT_EQ(CountingItem::Reads(), 10); // an index built again reads all 1000 keys
    // A whole family read from a stream finds every item, and so does its Parse.
    TMemoryStream stream;
    family->SaveToStream(stream);
    auto *copy = new TestTreeFamily(&project);
    // Searching the empty copy first makes sure that an answer found before the load does not
    // survive it.
    EXPECT_EQ(copy->FindItemWord(3, 50), nullptr);
    stream.SetPosition(0);
    {
        TStreamFormatVersionGuard version(36);
        copy->LoadFromStream(stream);
    }
    ASSERT_EQ(copy->GetCount(), family->GetCount());
    auto *found = copy->FindItemWord(3, 50);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetGroupNo(), 3);
    EXPECT_EQ(found->GetIdentNo(), 50);
    family->Clear();
    EXPECT_EQ(family->FindItemWord(3, 50), nullptr);
}

TEST_F(Families, ErrorCountsFollowTheProblemsViewSetting)
{
    // The set is global, so it is saved here and put back on the last line. The checks between are
    // of the non-fatal kind, so a failed one does not skip the restoring.
    const TFamilyNumbers saved = ProblemsHiddenFamilies;
    auto *statements = new TestTreeFamily(&project, 8);
    auto *products = new TestTreeFamily(&project, 21);
    // Asking for a count before the first error must work without a list and not create a need for
    // one.
    EXPECT_EQ(products->GetErrorCount(), 0); // no list yet
    statements->AddError(kFamilyProblem, 1, {1});
    products->AddError(kFamilyProblem, 1, {1});
    products->AddWarning(kFamilyProblem, 1, {2});

    // Each case gives the hidden numbers, the project's IsFact flag and the counts expected for
    // families 8 and 21. Number 0 hides family 21 whatever the flag, yet leaves family 8 visible;
    // 21 itself hides the family only while IsFact is set.
    struct Case {
        std::vector<quint8> Hidden;
        bool Fact;
        int Statements, Products;
    } cases[] = {
        {{}, true, 1, 1},   {{0}, true, 1, 0},  {{0}, false, 1, 0},
        {{21}, true, 1, 0}, {{21}, false, 1, 1}, {{8}, true, 0, 1},
    };
    for (const Case &c : cases) {
        ProblemsHiddenFamilies = TFamilyNumbers();
        for (quint8 n : c.Hidden)
            ProblemsHiddenFamilies.Include(n);
        project.IsFact = c.Fact;
        EXPECT_EQ(statements->GetErrorCount(), c.Statements);
        EXPECT_EQ(products->GetErrorCount(), c.Products);
        EXPECT_EQ(products->GetWarningCount(), c.Products);
    }
    ProblemsHiddenFamilies = saved;
}

TEST_F(Families, ErrorListsClearSortAndAnswerByIndex)
{
    auto *family = new TestTreeFamily(&project, 21);
    // Without entries the answer is 13, one past the last period, 12, used in these calls. An
    // index beyond the list gives an empty string.
    EXPECT_EQ(family->MinErrorDateIndex(), 13);
    EXPECT_EQ(family->GetErrors(0), QString());
    // The arguments are code, period, group, ident and the values for the text, so the number in
    // each message identifies its entry.
    family->AddErrorDescription(kFamilyProblem, 6, 1, 2, {1});
    family->AddErrorDescription(kFamilyProblem, 4, 1, 3, {2});
    family->AddErrorDescription(kFamilyProblem, 4, 1, 2, {3});
    family->AddErrorDescription(kFamilyProblem, 2, 5, 5, {4});
    EXPECT_EQ(family->MinErrorDateIndex(), 2);
    // Entries are ordered by period first: 2, then the two of period 4, then 6.
    family->SortErrors();
    EXPECT_EQ(family->GetErrors(0), u"Проблема 4"_s);
    EXPECT_EQ(family->GetErrors(1), u"Проблема 3"_s); // period 4: ident 2 before 3
    EXPECT_EQ(family->GetErrors(2), u"Проблема 2"_s);
    EXPECT_EQ(family->GetErrors(9), QString());

    family->ClearErrorsWithCode(1, 2, 1, 0, 12); // no entry has code 1
    EXPECT_EQ(family->ErrorList()->Count(), 4);
    // Item (1, 2) has entries in periods 4 and 6; only the one in period 4 falls within 0 to 5.
    family->ClearErrorsWithCode(1, 2, kFamilyProblem, 0, 5);
    EXPECT_EQ(family->ErrorList()->Count(), 3);
    // Passing -1 for group and ident matches any item, so "Проблема 2" in period 4 goes, while
    // periods 2 and 6 stay.
    family->ClearErrorsIn(-1, -1, 3, 5); // every item
    ASSERT_EQ(family->ErrorList()->Count(), 2);
    // Removes the period 2 entry of item (5, 5), leaving the first one added.
    family->ClearErrorsIn(5, 5, 0, 12);
    EXPECT_EQ(family->GetErrors(0), u"Проблема 1"_s);
    EXPECT_THROW(family->AppendWarning(0, -1, {u"x"_s}), EAssertionFailed); // no warning list
}

TEST_F(Families, JoiningNeedsTheSameClassAndSkipsItemsWithoutCounterpart)
{
    auto *source = new TestTreeFamily(&project, 21);
    auto *a = AddItem(source, {1, 1, 0, 0, 0});
    auto *b = AddItem(source, {1, 2, 0, 0, 0});
    FakeProject target;
    auto *dest = new TestTreeFamily(&target, 21);
    auto *da = AddItem(dest, {1, 1, 0, 0, 0});
    // Holds an item with the matching key (1, 1), so a refusal can only come from the class of the
    // family.
    auto *wrong = new TTreeFamily(&target);
    AddItem(wrong, {1, 1, 0, 0, 0});

    TJoinStruct join;
    join.Dest = dest;
    // A marker value: it must survive a join that does nothing and be reset to 0 by one that runs.
    join.Field6 = 77;
    source->JoinTo(&join); // CanJoin is false
    EXPECT_EQ(a->JoinedWith, nullptr);
    EXPECT_EQ(join.Field6, 77);

    source->Joinable = true;
    join.Dest = wrong;
    // The class is checked before any item is touched, as the unset JoinedWith confirms
    // afterwards.
    try {
        source->JoinTo(&join);
        FAIL();
    } catch (const EDataObjError &e) {
        EXPECT_EQ(e.Message(), u"Не совпадают типы семейства источника и приемника"_s);
    }
    EXPECT_EQ(a->JoinedWith, nullptr);

    join.Dest = dest;
    source->JoinTo(&join);
    EXPECT_EQ(join.Field6, 0);
    // Items are paired by key: (1, 1) exists on both sides, while (1, 2) has no partner and is
    // passed over without an error.
    EXPECT_EQ(a->JoinedWith, da);
    EXPECT_EQ(b->JoinedWith, nullptr);
    EXPECT_THROW(source->JoinTo(nullptr), EAssertionFailed);
}

TEST_F(Families, CloningRecreatesEveryItemByClassName)
{
    auto *source = new TestTreeFamily(&project, 21);
    AddItem(source, {1, 1, 0, 0, 0});
    AddItem(source, {1, 2, 1, 1, 0});
    source->Parse();
    auto *dest = new TestTreeFamily(&project, 22);
    // This item must be gone after cloning: the target ends with the source's two items, not
    // three.
    AddItem(dest, {9, 9, 0, 0, 0});
    source->CloneTo(dest);
    ASSERT_EQ(dest->GetCount(), 2);
    EXPECT_STREQ(dest->GetChildren(1)->ClassName(), "TestMatrixItem");
    // The target has to be of the source's class; its base class is not enough.
    EXPECT_THROW(source->CloneTo(new TTreeFamily(&project)), EInvalidCast);
}

TEST_F(Families, RowCountsOfFamiliesGlobalFamiliesAndTheManager)
{
    // Sets the number and the default row count that a global family reports while it has no
    // items.
    struct Glb : TGlbFamily {
        explicit Glb(TKvorHostObject *AOwner, qint16 Number) : TGlbFamily(AOwner)
        {
            FIdentNo = Number;
            FDefaultRows = 5;
        }
    };
    TFamilyManager manager(&project);
    auto *glb = new Glb(&manager, 10091);
    auto *empty = new TestTreeFamily(&manager, 10092);
    auto *full = new TestTreeFamily(&manager, 10093);
    auto *item = AddItem(full, {1, 1, 0, 0, 0});
    AddItem(full, {1, 2, 0, 0, 0});

    EXPECT_EQ(glb->GetRowCount(), 5);
    // The manager adds up its families: 5 default rows, 1 for the empty family and 2 items.
    EXPECT_EQ(manager.GetRowCount(), 5 + 1 + 2); // an empty family counts one row
    AddItem(glb, {1, 1, 0, 0, 0});
    AddItem(glb, {1, 2, 0, 0, 0});
    // With items present the default of 5 no longer counts.
    EXPECT_EQ(glb->GetRowCount(), 2);
    // While the project loads a family reports no rows. While it stores, rows count only if a
    // store callback is set, even one that does nothing.
    project.Loading = true;
    EXPECT_EQ(full->GetRowCount(), 0);
    project.Loading = false;
    project.Storing = true;
    EXPECT_EQ(full->GetRowCount(), 0);
    full->SetOnStore([](TKvorObject *, void *) {});
    EXPECT_EQ(full->GetRowCount(), 2);
    project.Storing = false;

    // The manager picks the family by number and passes the search on; an unknown number gives
    // null.
    EXPECT_EQ(manager.SearchObject(10093, 1, 1), item);
    EXPECT_EQ(manager.SearchObject(10092, 0, 0), empty);
    EXPECT_EQ(manager.SearchObject(10094, 0, 0), nullptr);
    EXPECT_EQ(manager.SearchObjectByCode(10093, 1, 1, 0), nullptr);
}

TEST_F(Families, APlainFamilyCannotBeParsedAndDirtyIsClearedWhereItIsStored)
{
    TFamily family(&project);
    // Linking items needs a tree family, so the plain base class refuses with an exception.
    EXPECT_THROW(family.Parse(), EDataObjError);
    family.SetDirty(true);
    EXPECT_TRUE(family.GetDirty());
    // The mark is not passed up, so whoever clears it must do so on the family itself.
    EXPECT_FALSE(project.Dirty); // the family keeps its own mark
    family.SetDirty(false);
    EXPECT_FALSE(family.GetDirty());
    EXPECT_EQ(family.GetRange(), 12);
    EXPECT_TRUE(family.NeedRecalcInInputState());
}
