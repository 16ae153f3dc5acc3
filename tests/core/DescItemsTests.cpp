/*
 * Pins how tree items keep two records of their marks, a 32-bit flag word and a set of eco flags,
 * and when a change to one reaches the other. Streams are built by hand for chosen format versions
 * and loaded through the fixture, since the version decides which record is read and which is
 * derived from it. Further tests follow the marks through creation records, deletion and cloning,
 * along with the names, help contexts and import links that items hold or take from a parent or
 * master. Item classes differ in these rules, so several tests repeat one input over more than one
 * class.
 */
#include "common/ItemFixtures.h"
#include "common/ScriptedMessageService.h"
#include "core/DescItems.h"
#include "core/Exceptions.h"
#include "core/StreamFormat.h"
#include "core/StringResources.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int kDescProblem = 990520;
// Initialised for the side effect of the call, which registers the text at program start so that
// AddError can refer to it by number.
const bool kResourcesRegistered = RegisterStringResources({{kDescProblem, u"Проблема описания %d"_s}});

// A header item with a matrix of two fields.
class MatrixHeaderItem : public THeaderItem
{
public:
    explicit MatrixHeaderItem(TKvorHostObject *AOwner) : THeaderItem(AOwner, 2) {}
    void GetData(Currency &AData, int I, int J) override { AData = MatrixValue(I, J); }
    void SetData(Currency AData, int I, int J) override
    {
        // The item is marked modified only when StoreMatrixValue returns true; a call that returns
        // false leaves the mark alone.
        if (StoreMatrixValue(I, J, AData))
            SetModified(true);
    }
};

// The order of the members matters: family is constructed with the address of project, and members
// are initialised in the order they are declared.
struct DescItems : ::testing::Test {
    void SetUp() override { RegisterItemFixtureClasses(); }
    FakeProject project;
    TestTreeFamily *family = new TestTreeFamily(&project, 21);

    // Reads an item's head from hand-made bytes as if they came from a file of the given version.
    // Reaching exactly the end of the stream shows that the item read the fields this version has,
    // no more and no fewer.
    template <class T>
    void Load(T &item, const TBytes &bytes, qint32 version)
    {
        // The version holds only while the guard is in scope, so one case cannot affect the next.
        TStreamFormatVersionGuard guard(version);
        TMemoryStream s(bytes.Bytes());
        item.LoadHeadFromStream(s);
        EXPECT_EQ(s.Position(), s.Size()) << "version " << version;
    }
};

} // namespace

TEST_F(DescItems, FlagWordsOfOlderStreamsAreUpgradedByVersion)
{
    struct Case {
        qint32 Version;
        quint32 Stored, Read;
    } cases[] = {
        {12, 0x00800011, 0x00021001}, // old layout: bits 0, 4, 23 become 0, 17, 12
        {15, 0x01000000, 0x00100000}, // old bit 24 is the new bit 20
        {16, 0x01000011, 0x00000011}, // current layout, bit 24 cleared
        {30, 0x01000011, 0x00000011},
        {31, 0x01000011, 0x01000011},
        {36, 0x01000011, 0x01000011},
        {0, 0x01000011, 0x01000011},  // no file: unchanged
    };
    // The name and help context behind the flag word are checked too, as they would come out wrong
    // if a version read the head with another length.
    for (const Case &c : cases) {
        TDescItem item(family);
        Load(item, TBytes().ItemHead(1, 2, 0, 0, 0, c.Stored).Str(u"Выручка"_s).Int(7), c.Version);
        EXPECT_EQ(item.GetFlags(), c.Read) << c.Version;
        EXPECT_EQ(item.GetName(), u"Выручка"_s);
        EXPECT_EQ(item.GetHelpContext(), 7);
    }
}

TEST_F(DescItems, EcoLettersAndTheGlobalItemsExtraStringByVersion)
{
    // The letters come from the converter itself, so the test does not depend on how each flag is
    // spelled.
    const QString letters = EcoFlagsToStr(TEcoFlags{efTOTAL, efNOSUM});
    const TEcoFlags flags{efTOTAL, efNOSUM};
    const auto head = [&] { return TBytes().ItemHead(1, 2, 0, 0, 0, 0).Str(u"Имя"_s).Int(0); };

    // Version 25: no letters after the help context.
    TCustomHeaderItem h25(family);
    Load(h25, head(), 25);
    // Without letters the set can only come from the flag word, which is 0 in this head.
    EXPECT_TRUE(h25.GetEcoFlags().IsEmpty());
    // Version 26: the letters, and the flag word derived from them.
    TCustomHeaderItem h26(family);
    Load(h26, head().Str(letters), 26);
    EXPECT_EQ(h26.GetEcoFlags(), flags);
    // The stored word was 0; efTOTAL supplies bit 0 and efNOSUM bit 25, together 0x02000001.
    EXPECT_EQ(h26.GetFlags(), 0x02000001u);

    // A global item of version 25 reads them after its import link, straight into the set.
    TGlobalItem g25(family);
    // The three numbers are the import link: family 10091, then 3, then identity number 4. Here
    // the letters follow the link, whereas version 36 has them before it.
    Load(g25, head().Int(10091).Int(3).Int(4).Str(letters), 25);
    EXPECT_EQ(g25.GetImportFamily(), 10091);
    EXPECT_EQ(g25.GetImportIdentNo(), 4);
    EXPECT_EQ(g25.GetEcoFlags(), flags);
    // Filling the set directly skips the step that derives the word, so the word stays at the
    // stored 0 although the set has two members.
    EXPECT_EQ(g25.GetFlags(), 0u);
    // Any other version: once, in the header part.
    TGlobalItem g36(family);
    Load(g36, head().Str(letters).Int(0).Int(3).Int(4), 36);
    EXPECT_EQ(g36.GetEcoFlags(), flags);
    EXPECT_EQ(g36.GetFlags(), 0x02000001u);
}

// Files before version 26 keep a header item's marks in its flag word only:
// a row the user deleted must stay deleted when such a file is opened.
TEST_F(DescItems, HeaderItemsOfOlderFilesTakeTheirEcoFlagsFromTheFlagWord)
{
    // Deleted (bit 7), total (bit 0), no sum (bit 25) and bit 31, which has no member.
    const quint32 word = 0x80 | 0x01 | 0x02000000 | 0x80000000;
    const auto head = [&] { return TBytes().ItemHead(1, 300, 1, 0, 4, word).Str(u"Своя статья"_s).Int(0); };

    THeaderItem h25(family);
    Load(h25, head().Int(0).Int(0).Int(0), 25);
    // The word is 0x82000081: bits 7, 0 and 25 each become a member, and bit 31 adds nothing to
    // the set.
    EXPECT_EQ(h25.GetEcoFlags(), (TEcoFlags{efDELETED, efTOTAL, efNOSUM}));
    EXPECT_TRUE(h25.GetDeleted());
    EXPECT_TRUE(h25.EcoFlagSet(efTOTAL));
    EXPECT_TRUE(h25.EcoFlagsSet(TEcoFlags{efDELETED, efNOSUM}));
    EXPECT_EQ(h25.GetFlags(), word); // the word stays as read

    // A flag word repacked from the oldest layout gives the set of the new bits.
    TCustomHeaderItem h12(family);
    Load(h12, TBytes().ItemHead(1, 2, 0, 0, 0, 0x00800011).Str(u"Имя"_s).Int(0), 12);
    // The word is first repacked to 0x00021001, and its bits 0, 12 and 17 then give the three
    // members. Taking the set from the unpacked word would use the wrong bits.
    EXPECT_EQ(h12.GetEcoFlags(), (TEcoFlags{efTOTAL, efNDS, efMATRES}));

    // From version 26 the letters hold, whatever the word says.
    TCustomHeaderItem h26(family);
    Load(h26, TBytes().ItemHead(1, 2, 0, 0, 0, 0x80).Str(u"Имя"_s).Int(0).Str(u"G"_s), 26);
    // Bit 7 in the stored word would mean deleted, but the letter G stands for efTOTAL alone, and
    // GetDeleted agrees with the set.
    EXPECT_EQ(h26.GetEcoFlags(), TEcoFlags{efTOTAL});
    EXPECT_FALSE(h26.GetDeleted());
}

TEST_F(DescItems, HeaderItemsRoundTripThroughTheStream)
{
    THeaderItem item(family);
    item.SetName(u"Кредит"_s);
    item.SetHelpContext(42);
    item.SetEcoFlags(TEcoFlags{efSUB, efINVISIBLE});
    item.SetImportFamily(5);
    item.SetImportGroupNo(6);
    item.SetImportIdentNo(7);
    TMemoryStream s;
    item.SaveHeadToStream(s);

    THeaderItem back(family);
    s.SetPosition(0);
    back.LoadHeadFromStream(s); // a stream made in memory is of the current format
    EXPECT_EQ(s.Position(), s.Size());
    EXPECT_EQ(back.GetName(), u"Кредит"_s);
    EXPECT_EQ(back.GetHelpContext(), 42);
    EXPECT_EQ(back.GetEcoFlags(), (TEcoFlags{efSUB, efINVISIBLE}));
    // efSUB gives bit 3 and efINVISIBLE bit 31.
    EXPECT_EQ(back.GetFlags(), 0x80000008u);
    EXPECT_TRUE(back.HasFarImport());
    EXPECT_EQ(back.GetImportIdentNo(), 7);
}

// Bit 31 works in one direction only: efINVISIBLE in the set raises it in the word, but raising
// the bit through SetFlags is ignored and does not even make the family dirty. Code that wants
// this mark has to go through SetEcoFlags.
TEST_F(DescItems, HeaderItemsChangeStandardBitsOnlyThroughTheirMembers)
{
    THeaderItem item(family);
    item.SetFlags(0x80000000u, true); // bit 31 has no member
    EXPECT_EQ(item.GetFlags(), 0u);
    EXPECT_TRUE(item.GetEcoFlags().IsEmpty());
    EXPECT_FALSE(family->GetDirty());

    item.SetEcoFlags(TEcoFlags{efINVISIBLE}, true);
    EXPECT_TRUE(item.EcoFlagSet(efINVISIBLE));
    EXPECT_EQ(item.GetFlags(), 0x80000000u);
    EXPECT_TRUE(family->GetDirty());

    item.SetFlags(0x81u, true); // efTOTAL and efDELETED
    EXPECT_TRUE(item.EcoFlagsSet(TEcoFlags{efTOTAL, efDELETED, efINVISIBLE}));
    EXPECT_TRUE(item.GetDeleted());
    // Clearing a member that was not set does no harm: 0x80000081 loses only bit 0 and becomes
    // 0x80000080.
    item.SetEcoFlags(TEcoFlags{efTOTAL, efNOADDSUBITEMS}, false);
    EXPECT_EQ(item.GetFlags(), 0x80000080u);
    EXPECT_FALSE(item.EcoFlagSet(TEcoFlags{efTOTAL, efNOSUM}));

    // Writing the word directly leaves the set as it was.
    item.SetFlags(quint32(0x2));
    EXPECT_EQ(item.GetFlags(), 0x2u);
    // After a direct write the two records can disagree: the word 0x2 lacks bit 7, yet efDELETED
    // is still in the set.
    EXPECT_TRUE(item.EcoFlagSet(efDELETED));
}

// One record carries different marks in its two fields, 0x10 in ItemFlags and bit 0 through
// ItemEcoFlags, so each class shows which field it uses. The plain item and the header item end
// with 0x11, the custom header item with 0x1.
TEST_F(DescItems, CreationRecordsTreatTheFlagWordByClass)
{
    TEcoItemCreateStruct record;
    KvorInitEcoItemCreateStruct(&record);
    record.ItemGroupNo = 3;
    record.ItemIdentNo = 300;
    record.ItemName = u"Материалы"_s;
    record.ItemFlags = 0x10;                  // efNEGATIVE
    record.ItemEcoFlags = TEcoFlags{efTOTAL}; // bit 0
    record.ItemHelpContext = 9;
    record.ItemParentGroupNo = 3;
    record.ItemParentIdentNo = 1;
    record.ItemImportFamily = 8;
    record.ItemImportIdentNo = 2;
    record.ItemCode = u"X"_s;
    record.ItemOrder = 12;

    TDescItem desc(family);
    desc.CreateParam(&record);
    EXPECT_EQ(desc.GetFlags(), 0x11u); // both, ORed
    TCustomHeaderItem custom(family);
    custom.CreateParam(&record);
    EXPECT_EQ(custom.GetEcoFlags(), TEcoFlags{efTOTAL}); // ItemFlags ignored
    EXPECT_EQ(custom.GetFlags(), 0x1u);
    THeaderItem header(family);
    header.CreateParam(&record);
    EXPECT_EQ(header.GetEcoFlags(), (TEcoFlags{efTOTAL, efNEGATIVE})); // merged
    EXPECT_EQ(header.GetFlags(), 0x11u);
    EXPECT_EQ(header.GetIdentNo(), 300);
    EXPECT_EQ(header.GetName(), u"Материалы"_s);
    EXPECT_EQ(header.GetHelpContext(), 9);
    EXPECT_EQ(header.GetParentIdentNo(), 1);
    EXPECT_EQ(header.GetImportFamily(), 8);
    EXPECT_EQ(header.GetOrder(), 12);

    TEcoItemCreateStruct asked;
    header.AskParam(&asked);
    EXPECT_EQ(asked.ItemFlags, 0x11u);
    EXPECT_EQ(asked.ItemImportIdentNo, 2);
    EXPECT_EQ(asked.ItemOrder, 12);
    // The record is reused on purpose: it still holds the header item's answers, which shows which
    // fields this class overwrites and which it leaves.
    custom.AskParam(&asked);
    EXPECT_EQ(asked.ItemImportFamily, 0);
    EXPECT_EQ(asked.ItemFlags, 0x11u); // left as it was
    EXPECT_EQ(asked.ItemCode, QString());

    TDataItemCreateStruct small;
    // Passed as the base type, a record of the wrong kind is caught only at run time, by an
    // assertion.
    EXPECT_THROW(desc.CreateParam(static_cast<TKvorCreateStruct *>(&small)), EAssertionFailed);
    EXPECT_THROW(header.AskParam(static_cast<TKvorCreateStruct *>(&small)), EAssertionFailed);
}

TEST_F(DescItems, DeletingZeroesValuesDropsProblemsAndMarksTheParent)
{
    auto *parent = new MatrixHeaderItem(family);
    auto *item = new MatrixHeaderItem(family);
    item->SetParent(parent);
    item->SetData(Currency::FromInt(5), 3, 1);
    item->AddError(kDescProblem, 3, {1});
    // Building the tree sets marks of its own; they are cleared so that the checks below see only
    // what SetDeleted does.
    family->SetModified(false);
    parent->SetModified(false);
    item->SetModified(false);
    family->SetDirty(false);

    item->SetDeleted(true);
    EXPECT_TRUE(item->GetDeleted());
    EXPECT_EQ(item->GetFlags() & kFlagDeleted, kFlagDeleted);
    // The 5 stored at (3, 1) is gone from the sum.
    EXPECT_EQ(item->GetSumValue(1, 0, 12), Currency());
    EXPECT_EQ(family->ErrorList()->Count(), 0);
    EXPECT_TRUE(parent->GetModified());
    // The change is reported on the parent, not on the deleted item, and the parent no longer
    // counts that item among its children.
    EXPECT_FALSE(item->GetModified());
    EXPECT_EQ(parent->GetChildrenCount(), 0);

    parent->SetModified(false);
    family->SetModified(false);
    family->SetDirty(false);
    // Restoring is not the mirror image of deleting: the family becomes dirty, but neither it nor
    // the parent is marked modified.
    item->SetDeleted(false);
    EXPECT_FALSE(item->GetDeleted());
    EXPECT_TRUE(family->GetDirty());
    EXPECT_FALSE(parent->GetModified());
    EXPECT_FALSE(family->GetModified());
}

TEST_F(DescItems, HelpContextsAndColours)
{
    auto *parent = new TDescItem(family);
    auto *item = new TDescItem(family);
    item->SetParent(parent);
    parent->SetHelpContext(100);
    // An item without a help context of its own answers with its parent's; setting 7 then
    // overrides the 100.
    EXPECT_EQ(item->GetHelpContext(), 100);
    item->SetHelpContext(7);
    EXPECT_EQ(item->GetHelpContext(), 7);
    EXPECT_EQ(item->GetTextColor(), clWindowText);
    item->SetFlags(kFlagTotal, true);
    EXPECT_EQ(item->GetTextColor(), clNavy);
    EXPECT_THROW(item->SetImportFamily(3), EDataObjError); // only header items keep a link
}

TEST_F(DescItems, DataItemsTakeWhatTheyShowFromTheirMaster)
{
    TDataItem data(family);
    EXPECT_EQ(data.GetName(), QString());
    EXPECT_EQ(data.GetHelpContext(), 0);
    EXPECT_FALSE(data.HasImport()); // no master: no import, not a failure
    EXPECT_EQ(data.GetImportItem(), nullptr);

    THeaderItem master(family);
    master.SetName(u"Зарплата"_s);
    master.SetHelpContext(55);
    master.SetImportGroupNo(1);
    master.SetImportIdentNo(2);
    data.SetMaster(&master);
    EXPECT_EQ(data.GetName(), u"Зарплата"_s);
    EXPECT_EQ(data.GetHelpContext(), 55);
    EXPECT_TRUE(data.HasImport());
    // The link has a group and an identity number but no import family, so it counts as an import
    // within the same family.
    EXPECT_FALSE(data.HasFarImport());
    EXPECT_EQ(data.GetImportItem(), nullptr); // (1, 2) is not in the family
    // The same call that gave null now finds the new item, so the link is looked up when asked and
    // an earlier miss is not remembered.
    auto *source = new TestMatrixItem(family, 1, 2);
    EXPECT_EQ(data.GetImportItem(), source);
}

TEST_F(DescItems, CloningCopiesTheDescriptionAndLeavesTheValuesToDerivedItems)
{
    // Must exist before CloneTo runs, as it collects the messages that the cloning shows.
    ScriptedMessageService messages;
    auto *source = new TestTreeFamily(&project, 30);
    auto *item = new THeaderItem(source);
    item->SetGroupNo(1);
    item->SetIdentNo(2);
    item->SetName(u"Аренда"_s);
    item->SetEcoFlags(TEcoFlags{efSUB});
    item->SetImportIdentNo(9);
    auto *dest = new TestTreeFamily(&project, 31);
    source->CloneTo(dest);
    ASSERT_EQ(dest->GetCount(), 1);
    // The cast also checks the class: the copy has to be a THeaderItem again, not just some item
    // with the same description.
    auto *copy = dynamic_cast<THeaderItem *>(dest->GetChildren(0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), u"Аренда"_s);
    EXPECT_EQ(copy->GetIdentNo(), 2);
    EXPECT_EQ(copy->GetEcoFlags(), TEcoFlags{efSUB});
    EXPECT_EQ(copy->GetImportIdentNo(), 9);
    // Each period of the copy asks for its values: the base class says that it cannot.
    EXPECT_EQ(messages.Count(), 12);
    EXPECT_TRUE(messages.Last().Text.contains(u"ImproveData"_s));
}
