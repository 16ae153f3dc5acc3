// Sections mirrored from global lists: which global items a variant gets,
// and how stored values come back into the rows of the current list.
#include "assets/AssetFixtures.h"
#include "assets/GlobalListFamilies.h"
#include "assets/OldRowStreams.h"
#include "core/DescItems.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"
#include "shell/ProjectManagers.h"

#include <set>

#include <gtest/gtest.h>

namespace {

// Checks how a family fills its rows from a global list, and how it stores and reloads them. In
// each test the global list is filled first and the mirroring family created after it, because the
// rows are expected right after construction. The reload tests write a family into a memory
// stream, rewind it and load it under a guard that sets the format version. Rows are then compared
// by their number and by the values they hold.
constexpr qint16 kMirrorNo = 77;

// A section mirrored from the global list 10077.
class TestMirrorFamily : public TByGlbFamily
{
    KVOR_OBJECT_CLASS(TestMirrorFamily)

public:
    explicit TestMirrorFamily(TKvorHostObject *AOwner) : TByGlbFamily(AOwner, kMirrorNo, 50) {}
};
KVOR_DEFINE_OBJECT_CLASS(TestMirrorFamily, TByGlbFamily)

// The global list of a test variant's manager.
class TestGlobalList : public TFamily
{
public:
    explicit TestGlobalList(TKvorHostObject *AOwner) : TFamily(AOwner) { FIdentNo = kMirrorNo + 10000; }
    void Parse() override {}

    // The number also serves as the sort order, and the group is always 1, so the tests find a row
    // with FindItemWord(1, Ident).
    void Add(qint16 Ident, std::initializer_list<TEcoFlag> Flags = {})
    {
        auto *item = new TGlobalItem(this);
        TEcoItemCreateStruct record;
        KvorInitEcoItemCreateStruct(&record);
        record.ItemGroupNo = 1;
        record.ItemIdentNo = Ident;
        record.ItemName = u"Строка %1"_s.arg(Ident);
        record.ItemOrder = Ident;
        for (TEcoFlag flag : Flags)
            record.ItemEcoFlags.Include(flag);
        item->CreateParam(&record);
    }
};

// Items 1 (for all), 2 (production only), 3 (trade only), 4 (with ECXN only), 5 (without ECXN only).
TestGlobalList *MakeGlobalList(TestVariant &V)
{
    auto *list = new TestGlobalList(V.Manager->GetFamilyManager());
    list->Add(1);
    list->Add(2, {efONLYPRODUCTION});
    list->Add(3, {efONLYTRADE});
    list->Add(4, {efONLYAGROECXN});
    list->Add(5, {efNOECXN});
    return list;
}

// A set makes the comparison independent of row order; two rows with the same number would count
// once.
std::set<int> IdentsOf(TFamily *Family)
{
    std::set<int> idents;
    for (int k = 0; k < Family->GetCount(); ++k)
        idents.insert(Family->GetItems(k)->GetIdentNo());
    return idents;
}

TEST(GlobalListFamilies, RowsFollowTheActivityAndTheAgriculturalTax)
{
    // Items 1 to 5 differ only in their flags. Trade drops 2 and keeps 3, production does the
    // reverse, and a service variant keeps both. Turning ECXN on for an agricultural variant swaps
    // 5 for 4.
    struct Case {
        TCalcType Kind;
        bool ECXN;
        std::set<int> Idents;
    };
    for (const Case &c : {Case{etPRODUCTION, false, {1, 2, 5}}, Case{etTRADE, false, {1, 3, 5}},
                          Case{etAGRO, false, {1, 2, 5}}, Case{etAGRO, true, {1, 2, 4}},
                          Case{etSERVICE, false, {1, 2, 3, 5}}}) {
        EcoVariant v(Plan, c.Kind);
        MakeGlobalList(v);
        // Set before the mirror is created, since its rows are checked with no refresh in between.
        v.Project->SetAgroWithECXN(c.ECXN);
        auto *mirror = new TestMirrorFamily(v.Project);
        EXPECT_EQ(IdentsOf(mirror), c.Idents) << int(c.Kind) << " " << c.ECXN;
        // Rows take their name and key from the global item.
        EXPECT_EQ(mirror->FindItemWord(1, 1)->GetName(), u"Строка 1"_s);
    }
}

TEST(GlobalListFamilies, StoredValuesGoBackIntoTheRowsOfTheCurrentList)
{
    RegisterKvorClass(&TestMirrorFamily::ClassInfo);
    EcoVariant v(Plan);
    TestGlobalList *list = MakeGlobalList(v);
    auto *mirror = new TestMirrorFamily(v.Project);
    mirror->FindItemWord(1, 1)->SetSValue(2, Cur(7));
    mirror->FindItemWord(1, 5)->SetSValue(3, Cur(9));
    TMemoryStream stored;
    mirror->SaveToStream(stored);
    // From here the values 7 and 9 exist only in the stream.
    delete mirror;
    // The global list loses item 5 and gains item 6.
    delete list->FindItemWord(1, 5);
    // Item 6 now stands where 5 stood, so matching by position would hand it the stored 9. That is
    // why every period of row 6 is checked for zero below.
    list->Add(6);
    auto *reloaded = new TestMirrorFamily(v.Project);
    stored.SetPosition(0);
    {
        const TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
        reloaded->LoadFromStream(stored);
    }
    // The stored row of item 5 has no row to go to, yet its bytes must be consumed.
    EXPECT_EQ(stored.Remaining(), 0);
    EXPECT_EQ(IdentsOf(reloaded), (std::set<int>{1, 2, 6}));
    EXPECT_EQ(reloaded->FindItemWord(1, 1)->GetSValue(2), Cur(7));
    for (int i = 0; i <= v.Project->GetRange(); ++i)
        EXPECT_EQ(reloaded->FindItemWord(1, 6)->GetSValue(i), Currency()) << i;
}

TEST(GlobalListFamilies, TheOldestFilesMatchRowsByTheKeysInTheirOwnHeads)
{
    EcoVariant v(Plan);
    MakeGlobalList(v);
    auto *mirror = new TestMirrorFamily(v.Project);
    TMemoryStream old;
    mirror->SaveHeadToStream(old);
    // The count equals the two rows written below. The mirror has three, so row 2 gets nothing and
    // must stay zero.
    TStreamable::WriteInteger(old, 2);
    TStreamable::WriteListBegin(old);
    // Stored in another order than the list's.
    WriteOldRow(old, mirror->FindItemWord(1, 5), Cur(5));
    WriteOldRow(old, mirror->FindItemWord(1, 1), Cur(1));
    TStreamable::WriteListEnd(old);
    old.SetPosition(0);
    auto *reloaded = new TestMirrorFamily(v.Project);
    {
        const TStreamFormatVersionGuard reading(2);
        reloaded->LoadFromStream(old);
    }
    EXPECT_EQ(old.Remaining(), 0);
    EXPECT_EQ(reloaded->FindItemWord(1, 1)->GetSValue(2), Cur(1));
    EXPECT_EQ(reloaded->FindItemWord(1, 5)->GetSValue(2), Cur(5));
    EXPECT_EQ(reloaded->FindItemWord(1, 2)->GetSValue(2), Currency());
}

TEST(GlobalListFamilies, ACountBeyondTheBytesLeftIsAReadError)
{
    EcoVariant v(Plan);
    MakeGlobalList(v);
    auto *mirror = new TestMirrorFamily(v.Project);
    TMemoryStream damaged;
    mirror->SaveHeadToStream(damaged);
    // The count promises 100000 rows, but only the list's begin and end marks follow.
    TStreamable::WriteInteger(damaged, 100000);
    TStreamable::WriteListBegin(damaged);
    TStreamable::WriteListEnd(damaged);
    damaged.SetPosition(0);
    const TStreamFormatVersionGuard reading(kCurrentStreamFormatVersion);
    EXPECT_THROW(mirror->LoadFromStream(damaged), EReadError);
}

TEST(GlobalListFamilies, AComputedSectionStoresNothing)
{
    EcoVariant v(Plan);
    MakeGlobalList(v);
    struct TestOutFamily : TOutByGlbFamily {
        explicit TestOutFamily(TKvorHostObject *AOwner) : TOutByGlbFamily(AOwner, kMirrorNo, 50) {}
    };
    auto *out = new TestOutFamily(v.Project);
    // Gives the row a value, so that a stored row would have something to carry.
    out->FindItemWord(1, 1)->SetSValue(2, Cur(7));
    TMemoryStream head, whole;
    out->SaveHeadToStream(head);
    out->SaveToStream(whole);
    // Equal sizes mean that nothing follows the head, not even a row count or list marks.
    EXPECT_EQ(whole.Size(), head.Size());
    EXPECT_TRUE(out->GetIsOutFamily());
}

} // namespace
