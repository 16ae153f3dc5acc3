// The partner list: name order, insertion of equal names, the stored form and
// the raw blocks of older files, each fixture written byte by byte.
#include "common/ItemFixtures.h"
#include "core/Cp1251.h"
#include "core/StreamFormat.h"
#include "partners/PartnerLists.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace {

// Checks a list of partner records from two sides: the order it keeps in memory and the bytes it
// writes and reads. Records go in through AddCopy, and the resulting order is read back as a row
// of identities. For the stored forms the bytes are put together by hand and passed through a
// memory stream. A version guard set before a load makes the list expect a raw block layout; loads
// without a guard read the tagged form that SaveToStream writes.
TPartnerDef Partner(qint32 Id, const QString &Name)
{
    TPartnerDef def;
    InitPartnerDef(def);
    def.PartnerId = Id;
    def.Name = Name;
    return def;
}

std::vector<qint32> Ids(const TPartnersList &List)
{
    std::vector<qint32> ids;
    for (int i = 0; i < List.Count(); ++i)
        ids.push_back(List.GetItem(i)->PartnerId);
    return ids;
}

TEST(PartnersList, SortingOrdersNamesByRussianCollationIgnoringCase)
{
    TPartnersList list;
    list.AddCopy(Partner(1, QStringLiteral("ёлка")));
    list.AddCopy(Partner(2, QStringLiteral("Борей")));
    list.AddCopy(Partner(3, QStringLiteral("альфа")));
    list.AddCopy(Partner(4, QStringLiteral("ВЕСНА")));
    list.AddCopy(Partner(5, QStringLiteral("Абрис")));
    list.AddCopy(Partner(6, QStringLiteral("жук")));
    int changes = 0;
    // Set after the six adds, so the counter sees the sorting alone.
    list.SetOnChange([&](TStreamable *) { ++changes; });
    list.SetSorted(true);
    EXPECT_TRUE(list.Sorted());
    // Case ignored ("Абрис" < "альфа" < "Борей" < "ВЕСНА"); "ё" sorts with "е", before "ж".
    EXPECT_EQ(Ids(list), (std::vector<qint32>{5, 3, 2, 4, 1, 6}));
    EXPECT_EQ(changes, 1);
    // Switching on again changes nothing.
    list.SetSorted(true);
    EXPECT_EQ(changes, 1);
}

TEST(PartnersList, AnEqualNameGoesBeforeTheExistingRecordAndFindAnswersTheFirst)
{
    TPartnersList list;
    list.SetSorted(true);
    list.AddCopy(Partner(1, QStringLiteral("Яхонт")));
    list.AddCopy(Partner(2, QStringLiteral("Иванов")));
    list.AddCopy(Partner(3, QStringLiteral("Альфа")));
    // The list stands as Альфа (3), Иванов (2), Яхонт (1). The new name equals the one at index 1
    // and takes that place, which AddCopy returns; the older record moves to index 2.
    EXPECT_EQ(list.AddCopy(Partner(4, QStringLiteral("ИВАНОВ"))), 1);
    EXPECT_EQ(Ids(list), (std::vector<qint32>{3, 4, 2, 1}));

    int index = -1;
    EXPECT_TRUE(list.Find(QStringLiteral("иванов"), index));
    EXPECT_EQ(index, 1);
    // On a miss, index receives the place where the name would be inserted: "Борис" falls between
    // "Альфа" at 0 and "ИВАНОВ" at 1, so 1. "Ящер" sorts after "Яхонт" and gives 4, the count.
    EXPECT_FALSE(list.Find(QStringLiteral("Борис"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find(QStringLiteral("Ящер"), index));
    EXPECT_EQ(index, 4);
}

TEST(PartnersList, FlagsOfAMissingIdentityAreFalseAndUnchanged)
{
    TPartnersList list;
    list.AddCopy(Partner(7, QStringLiteral("Альфа")));
    list.SetFlags(7, psSupplier, true);
    // Identity 8 is not in the list: setting a flag for it must neither fail nor add a record.
    list.SetFlags(8, psCustomer, true);
    EXPECT_TRUE(list.FlagSet(7, psSupplier));
    EXPECT_FALSE(list.FlagSet(7, psCustomer));
    EXPECT_FALSE(list.FlagSet(8, psCustomer));
    EXPECT_EQ(list.FindByIdent(8), nullptr);
}

TEST(PartnersList, SavingSkipsDeletedRecordsClearsNewAndZeroesCountsAndReadsBack)
{
    TPartnersList list;
    TPartnerDef kept = Partner(5, QStringLiteral("Альфа"));
    kept.INN.Set(u"7701234567");
    kept.OKPO.Set(u"12345678");
    kept.Flags = TPartnerFlags{psCustomer, pfNew, pfModified};
    kept.PersonId = 77;
    // Counts that are not zero, so that zeroing them on save shows in the bytes.
    kept.ItemsCount.Values = {3, 1, 0, 0, 2};
    kept.Reserved = 900;
    list.AddCopy(kept);
    TPartnerDef gone = Partner(6, QStringLiteral("Бета"));
    gone.Flags = TPartnerFlags{psSupplier, pfDeleted};
    list.AddCopy(gone);

    TMemoryStream stream;
    list.SaveToStream(stream);

    // INN takes 13 bytes and OKPO 9, whatever the length of the digits; the rest of each field
    // stays zero.
    QByteArray inn(13, '\0');
    inn.replace(0, 10, "7701234567");
    QByteArray okpo(9, '\0');
    okpo.replace(0, 8, "12345678");
    // psCustomer (bit 1) and pfModified (bit 7); pfNew (bit 9) cleared.
    const QByteArray flags("\x82\x00", 2);
    // The leading count is 1, not 2, because the deleted record is left out before counting. The
    // 20 zero bytes are the five 4-byte counts.
    const QByteArray expected = TBytes().Int(1).Int(5).Str(QStringLiteral("Альфа")).Bytes() + inn + okpo + flags +
                                TBytes().Int(77).Bytes() + QByteArray(20, '\0') + TBytes().Int(900).Bytes();
    EXPECT_EQ(stream.Bytes(), expected);

    TPartnersList read;
    // Saving leaves the position at the end, so the stream is rewound before reading.
    stream.SetPosition(0);
    read.LoadFromStream(stream);
    ASSERT_EQ(read.Count(), 1);
    const TPartnerDef *def = read.GetItem(0);
    EXPECT_EQ(def->Name, QStringLiteral("Альфа"));
    EXPECT_EQ(def->INN.Get(), QStringLiteral("7701234567"));
    EXPECT_EQ(def->OKPO.Get(), QStringLiteral("12345678"));
    EXPECT_EQ(def->Flags, (TPartnerFlags{psCustomer, pfModified}));
    EXPECT_EQ(def->PersonId, 77);
    EXPECT_EQ(def->ItemsCount[psCustomer], 0);
    EXPECT_EQ(def->Reserved, 900);
}

// One raw record of an older file: identity, cp1251 name, INN, OKPO, flags,
// person, counts and the spare integer at the layout's offsets.
struct RawLayoutCase {
    // Selects the layout: the test passes it to the version guard, while the other members only
    // steer how the block is built.
    qint32 Version;
    int Size;
    int InnWidth;
    int Okpo;
    int Flags;
    int PersonId;
    int Counts;
    int Reserved;
};

// Builds the block over zero bytes, so fields shorter than their room are terminated by what is
// already there. The offsets in C must lie within C.Size.
QByteArray RawRecord(const RawLayoutCase &C, const QByteArray &Name, const QByteArray &Inn)
{
    QByteArray block(C.Size, '\0');
    auto put = [&](int at, qint32 v) { qToLittleEndian(v, block.data() + at); };
    put(0, 42);
    // The removed and inserted lengths are equal, at most 256 bytes, so the fields behind the name
    // keep their offsets.
    block.replace(4, qMin<int>(Name.size(), 256), Name.left(256));
    // Pads or cuts to exactly InnWidth; another length would shift the whole rest of the block.
    block.replace(260, C.InnWidth, Inn.leftJustified(C.InnWidth, '\0', true));
    block.replace(C.Okpo, 8, "87654321");
    block[C.Flags] = char(0x04); // psSupplier
    put(C.PersonId, 9);
    put(C.Counts, 4);
    // In this layout four more bytes stand between the counts, which end at 288 + 20 = 308, and
    // the spare integer at 312.
    if (C.Size == 316)
        put(308, qint32(0xDEADBEEF)); // the pointer of the old memory image
    put(C.Reserved, 1234);
    return block;
}

class PartnersListRawBlocks : public ::testing::TestWithParam<RawLayoutCase>
{
};

TEST_P(PartnersListRawBlocks, ReadsEachFieldFromItsOffset)
{
    const RawLayoutCase c = GetParam();
    // A full INN field: the 11-byte layout keeps only its first 11 digits.
    const QByteArray inn("1234567890123", 13);
    const QByteArray bytes = TBytes().Int(1).Bytes() + RawRecord(c, Cp1251::Encode(u"ООО «Ромашка»"), inn);
    TStreamFormatVersionGuard version(c.Version);
    TMemoryStream stream(bytes);
    TPartnersList list;
    list.LoadFromStream(stream);
    ASSERT_EQ(list.Count(), 1);
    const TPartnerDef *def = list.GetItem(0);
    EXPECT_EQ(def->PartnerId, 42);
    EXPECT_EQ(def->Name, QStringLiteral("ООО «Ромашка»"));
    // The value holds at most 12 characters, so the 13-byte field yields "123456789012" and the
    // 11-byte one "12345678901".
    EXPECT_EQ(def->INN.Get(), QString::fromLatin1(inn.left(qMin(c.InnWidth, 12))));
    EXPECT_EQ(def->OKPO.Get(), QStringLiteral("87654321"));
    EXPECT_EQ(def->Flags, TPartnerFlags{psSupplier});
    EXPECT_EQ(def->PersonId, 9);
    EXPECT_EQ(def->ItemsCount[psCustomer], 4);
    EXPECT_EQ(def->Reserved, 1234);
    EXPECT_EQ(def->MainItem, nullptr);
    // The whole block must be consumed, or a following record would start at the wrong byte.
    EXPECT_EQ(stream.Position(), stream.Size());
}

// The offsets follow from the INN width. With 11 bytes, OKPO starts at 260 + 11 = 271, flags at
// 280, person at 282, counts at 286 and the spare integer at 306, for 310 bytes in all.
INSTANTIATE_TEST_SUITE_P(Versions, PartnersListRawBlocks,
                         ::testing::Values(RawLayoutCase{14, 310, 11, 271, 280, 282, 286, 306},
                                           RawLayoutCase{19, 312, 13, 273, 282, 284, 288, 308},
                                           RawLayoutCase{33, 316, 13, 273, 282, 284, 288, 312}));

TEST(PartnersList, ANameWithoutTerminatorStopsAtItsField)
{
    const RawLayoutCase c{25, 316, 13, 273, 282, 284, 288, 312};
    TStreamFormatVersionGuard version(c.Version);
    // The name fills bytes 4 to 259 with no zero among them, and the INN "1" follows at once, so
    // reading too far would add a "1" to the name.
    TMemoryStream stream(TBytes().Int(1).Bytes() + RawRecord(c, QByteArray(300, 'A'), "1"));
    TPartnersList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(list.GetItem(0)->Name, QString(256, u'A'));
}

TEST(PartnersList, ATruncatedRecordEndsInTheStreamError)
{
    const RawLayoutCase c{14, 310, 11, 271, 280, 282, 286, 306};
    // The count promises two records, but the second has 200 of its 310 bytes.
    const QByteArray raw = TBytes().Int(2).Bytes() + RawRecord(c, "A", "1") + RawRecord(c, "B", "2").left(200);
    TMemoryStream tagged(TBytes().Int(1).Int(5).Str(QStringLiteral("Альфа")).Bytes() + QByteArray(10, '\0'));
    {
        TStreamFormatVersionGuard version(14);
        TMemoryStream stream(raw);
        TPartnersList list;
        EXPECT_THROW(list.LoadFromStream(stream), EStreamError);
        // The complete first record stays, the broken second one is not added, and the update
        // state is left despite the exception.
        EXPECT_EQ(list.Count(), 1);
        EXPECT_FALSE(list.Updating());
    }
    TPartnersList list;
    EXPECT_THROW(list.LoadFromStream(tagged), EStreamError);
    EXPECT_EQ(list.Count(), 0);
}

TEST(PartnersList, AssignCopiesEveryRecord)
{
    TPartnersList source;
    source.AddCopy(Partner(1, QStringLiteral("Альфа")));
    source.AddCopy(Partner(2, QStringLiteral("Бета")));
    TPartnersList copy;
    // This record must disappear: Assign replaces the contents and does not append.
    copy.AddCopy(Partner(9, QStringLiteral("Старый")));
    copy.Assign(&source);
    EXPECT_EQ(Ids(copy), (std::vector<qint32>{1, 2}));
    EXPECT_NE(copy.GetItem(0), source.GetItem(0));
}

} // namespace
