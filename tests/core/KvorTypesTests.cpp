/*
 * These tests pin down the record formats and code conversions that the rest of the program relies
 * on. The first group compares raw bytes, so a field that moves, changes width or gains padding
 * fails at a fixed offset. The second covers records that carry a size tag and a link: an
 * initialiser stamps them, and a receiver then accepts or refuses them through CreateStructAs. The
 * last group checks the conversions between numbers, kinds, names and option letters, including
 * input outside the known values.
 */
#include "core/Exceptions.h"
#include "core/KvorTypes.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>

namespace {

// The bytes are copied, so the result is a snapshot: changes made to the record afterwards do not
// show in it.
QByteArray BytesOf(const void *p, size_t n) { return QByteArray(static_cast<const char *>(p), qsizetype(n)); }

// Every byte of Bytes is zero except those listed (offset -> hex bytes).
void ExpectBytes(const QByteArray &Bytes, std::initializer_list<std::pair<int, const char *>> Set)
{
    // Starting from all zeros makes every unlisted byte a check too, so a stray value between two
    // fields is also caught.
    QByteArray expected(Bytes.size(), '\0');
    for (const auto &[offset, hex] : Set) {
        const QByteArray b = QByteArray::fromHex(hex);
        // As many bytes are replaced as are put in, so the array keeps its length and later
        // offsets stay right.
        expected.replace(offset, b.size(), b);
    }
    // ASSERT stops at the first wrong byte, which avoids a thousand messages for one shifted
    // field. It leaves only this helper; the calling test goes on.
    for (int i = 0; i < Bytes.size(); ++i)
        ASSERT_EQ(quint8(Bytes[i]), quint8(expected[i])) << "byte " << i;
}

// ---- the records of the libraries ---------------------------------------------------------

TEST(ProjectCreateStruct, InitialiserClearsEveryByteAndSetsTheUnsetNumbers)
{
    TProjectCreateStruct P;
    // The record is filled with a non-zero pattern first, so a byte the initialiser skips stays
    // 0xAB and fails the comparison.
    std::memset(static_cast<void *>(&P), 0xAB, sizeof P);
    KvorInitProjectCreateStruct(&P);
    // Numbers are stored low byte first: 1019 is 0x3FB, hence fb 03 00 00. The bytes 00 00 00 80
    // read as 0x80000000, the lowest signed 32-bit value, so an unset number differs from a plain
    // zero.
    ExpectBytes(BytesOf(&P, sizeof P), {
                                           {0, "fb030000"},      // size 1019
                                           {12, "00000080"},     // enterprise number
                                           {16, "00000080"},     // variant number
                                           {336, "ffffffff"},    // activity code of the variant
                                           {987, "00000080"},    // basic variant
                                           {991, "00000080"},    // basis plan variant
                                       });
    // A null pointer is tolerated here, unlike in the initialisers run through CheckInitialiser,
    // which throw.
    EXPECT_NO_THROW(KvorInitProjectCreateStruct(nullptr));
}

TEST(ProjectCreateStruct, FieldsLandAtTheirOffsetsInLittleEndianAndWindows1251)
{
    TProjectCreateStruct P;
    KvorInitProjectCreateStruct(&P);
    P.PrjEntType = 100;
    P.PrjEntName.Set(u"ООО «Ромашка»");
    P.PrjIsFact = BoolToWordBool(true);
    P.PrjTimeType = ttMONTH;
    P.PrjFromTime = 1.0;
    P.PrjProjectType = ptPlan;
    P.PrjScaleValue = 1000.0;
    // Nine digits go into a field of seven units, so only "123456" survives, as the reading at the
    // end confirms.
    P.PrjOKONX.Set(u"123456789");
    // Eighteen letters are given on purpose; the last three, "678", must be dropped to leave room
    // for the zero.
    P.PrjFlags.Set(u"bDIKMSVGCN12345678");
    P.PrjInTotal = meINTOTAL;
    P.PrjReadOnly = BoolToWordBool(false);
    P.PrjCredOrg = 0x01020304;

    const QByteArray b = BytesOf(&P, sizeof P);
    EXPECT_EQ(b.mid(8, 4).toHex(), "64000000");
    // "ООО «Ромашка»" in the Cyrillic code page, then the terminating zero.
    EXPECT_EQ(b.mid(20, 14).toHex(' '), "ce ce ce 20 ab d0 ee ec e0 f8 ea e0 bb 00");
    // Three bytes cover two fields: the true flag fills both of its bytes with ff, and the time
    // type follows at 319 in a single byte.
    EXPECT_EQ(b.mid(317, 3).toHex(), "ffff03");
    EXPECT_EQ(b.mid(320, 8).toHex(), "000000000000f03f");
    EXPECT_EQ(quint8(b[342]), quint8(ptPlan));
    // Offset 349 is not a multiple of eight, so this double is unaligned: the record has to stay
    // packed.
    EXPECT_EQ(b.mid(349, 8).toHex(), "0000000000408f40");
    // Six UTF-16 units and a zero in the seven of the economic-sector code.
    EXPECT_EQ(b.mid(410, 14).toHex(), "3100320033003400350036000000");
    // Fifteen option letters and a zero in the sixteen bytes.
    EXPECT_EQ(b.mid(969, 16), QByteArray("bDIKMSVGCN12345", 16));
    EXPECT_EQ(b.mid(985, 2).toHex(), "0200");
    // The number takes the first four bytes, and the four zeros after it bring the record to its
    // end at 1019.
    EXPECT_EQ(b.mid(1011, 8).toHex(), "0403020100000000");

    EXPECT_EQ(P.PrjEntName.Get(), u"ООО «Ромашка»");
    EXPECT_EQ(P.PrjOKONX.Get(), u"123456");
    EXPECT_EQ(P.PrjFlags.Get(), u"bDIKMSVGCN12345");
    EXPECT_TRUE(WordBoolToBool(P.PrjIsFact));
    EXPECT_TRUE(WordBoolToBool(1)); // any non-zero value reads as true
}

TEST(AdditionalOrgManagerInfo, InitialiserPutsTheSignatureFirstAndTheSizeSecond)
{
    TAdditionalOrgManagerInfo Info;
    std::memset(static_cast<void *>(&Info), 0xCD, sizeof Info);
    InitAdditionalOrgManagerInfo(Info);
    // The size tag is 0x588, which is 1416, and everything after these first eight bytes must be
    // zero.
    ExpectBytes(BytesOf(&Info, sizeof Info), {{0, "01000000"}, {4, "88050000"}});

    Info.szWeb.Set(u"www.example.ru");
    EXPECT_EQ(BytesOf(&Info, sizeof Info).mid(1336, 15), QByteArray("www.example.ru", 15));
    // The old size equals the offset of szWeb checked above, so a record of the old size ends just
    // before that field.
    EXPECT_EQ(kAdditionalOrgManagerInfoOldSize, 1336u);
}

TEST(KvorTextArrays, KeepAtMostSizeMinusOneCharactersAndAZero)
{
    TKvorArray8 a; // 9 bytes
    // No zero is left anywhere in the array, so the terminator found below must come from Set.
    std::memset(a.Data, 'x', sizeof a.Data);
    a.Set(u"1234567890");
    // The length 9 takes in the literal's own terminating zero, so the terminator is compared
    // along with the eight characters.
    EXPECT_EQ(QByteArray(a.Data, 9), QByteArray("12345678", 9));
    EXPECT_EQ(a.Get(), u"12345678");

    // A shorter text clears what the longer one left behind.
    a.Set(u"Ёж");
    EXPECT_EQ(QByteArray(a.Data, 9).toHex(), "a8e6000000000000" "00");
    EXPECT_EQ(a.Get(), u"Ёж");

    // Characters outside the code page become '?'.
    a.Set(u"€→");
    // The euro sign has a place in Windows-1251 and is kept; the arrow has none, so it alone is
    // replaced.
    EXPECT_EQ(a.Get(), u"€?");

    // A damaged field without a zero is read within its bytes only.
    std::memset(a.Data, 'A', sizeof a.Data);
    EXPECT_EQ(a.Get(), u"AAAAAAAAA");

    TKvorWideArray<7> w;
    // Every unit becomes 0x4141, so there is no zero to stop at and Get must end at the seventh
    // unit.
    std::memset(w.Data, 0x41, sizeof w.Data);
    EXPECT_EQ(w.Get().size(), 7);
    w.Set(u"");
    EXPECT_EQ(w.Get(), u"");
}

// ---- records inside the program ---------------------------------------------------------

template <class T>
void CheckInitialiser(void (*Init)(T *), const char *Routine, quint32 Size)
{
    SCOPED_TRACE(Routine);
    TSimpleItemCreateStruct other;
    T rec;
    // A wrong size and a link to another record are planted, so the checks below pass only if Init
    // overwrites both.
    rec.Size = 0;
    rec.Next = &other;
    Init(&rec);
    EXPECT_EQ(rec.Size, Size);
    EXPECT_EQ(rec.Next, nullptr);
    // A freshly initialised record must be accepted by the receiver for its own type, which ties
    // the initialiser's tags to the receiver's check.
    EXPECT_EQ(CreateStructAs<T>(&rec), &rec);
    try {
        Init(nullptr);
        ADD_FAILURE() << "no assertion for a null record";
    } catch (const EAssertionFailed &e) {
        // The message carries the routine's name, so renaming an initialiser means changing its
        // assertion text as well.
        EXPECT_EQ(e.Message(), QStringLiteral("KvorTypes:  ") + QLatin1StringView(Routine));
    }
}

// The function and its expected name come from the same token, so they cannot drift apart, and the
// record type is deduced from the function's parameter.
#define INIT_CASE(Routine, Size) CheckInitialiser(&Routine, #Routine, Size)

TEST(CreateStructs, EveryInitialiserSetsItsSizeTagClearsTheLinkAndRefusesNull)
{
    // The sizes are written out as numbers instead of sizeof, so a changed tag shows up here. Some
    // repeat, such as 50, 68 and 112, so a size alone does not identify a record.
    INIT_CASE(KvorInitDataItemCreateStruct, 16);
    INIT_CASE(KvorInitItemDataStruct, 24);
    INIT_CASE(KvorInitFlowItemCreateStruct, 50);
    INIT_CASE(KvorInitFlowItemDataStruct, 33);
    INIT_CASE(KvorInitEcoItemCreateStruct, 62);
    INIT_CASE(KvorInitEcoItemDataStruct, 48);
    INIT_CASE(KvorInitProductItemCreateStruct, 66);
    INIT_CASE(KvorInitProductDataStruct, 112);
    INIT_CASE(KvorInitMatResourceItemCreateStruct, 68);
    INIT_CASE(KvorInitMatResourceDataStruct, 160);
    INIT_CASE(KvorInitTaxItemDataStruct, 72);
    INIT_CASE(KvorInitPayItemDataStruct, 56);
    INIT_CASE(KvorInitCustomerCreateStruct, 50);
    INIT_CASE(KvorInitCustomerDataStruct, 64);
    INIT_CASE(KvorInitSupplierDataStruct, 88);
    INIT_CASE(KvorInitPartnerCreateStruct, 53);
    INIT_CASE(KvorInitPartnerDataStruct, 224);
    INIT_CASE(KvorInitInvestDataStruct, 32);
    INIT_CASE(KvorInitFundsItemCreateStruct, 68);
    INIT_CASE(KvorInitFundsDataStruct, 112);
    INIT_CASE(KvorInitNormDataStruct, 32);
    INIT_CASE(KvorInitSimpleItemCreateStruct, 18);
    INIT_CASE(KvorInitLoanItemCreateStruct, 96);
    INIT_CASE(KvorInitLoanItemDataStruct, 64);
    INIT_CASE(KvorInitGoodsItemCreateStruct, 60);
    INIT_CASE(KvorInitGoodsItemDataStruct, 128);
    INIT_CASE(KvorInitLeasingItemCreateStruct, 94);
    INIT_CASE(KvorInitCurrencyInfoStruct, 90);
    INIT_CASE(KvorInitFinItemDataStruct, 54);
}

TEST(CreateStructs, InitialiserResetsFieldsAndGoodsGetsItsDefaults)
{
    TEcoItemCreateStruct eco;
    // The fields get non-default values first; otherwise the checks could pass on a record the
    // initialiser never touched.
    eco.ItemGroupNo = 3;
    eco.ItemName = u"Сырьё"_qs;
    eco.ItemEcoFlags.Include(efTOTAL);
    eco.ItemCostSharing = icmGAIN;
    KvorInitEcoItemCreateStruct(&eco);
    EXPECT_EQ(eco.ItemGroupNo, 0);
    EXPECT_TRUE(eco.ItemName.isEmpty());
    EXPECT_TRUE(eco.ItemEcoFlags.IsEmpty());
    EXPECT_EQ(eco.ItemCostSharing, icmNONE);

    TGoodsItemCreateStruct goods;
    goods.ItemOrder = 5;
    KvorInitGoodsItemCreateStruct(&goods);
    EXPECT_EQ(goods.ItemGoodsId, -1);
    // The cast lets the comparison hold whether the field is signed or unsigned: -1 in 16 bits is
    // 0xFFFF.
    EXPECT_EQ(quint16(goods.ItemUnitCode), 0xFFFF);
    EXPECT_EQ(goods.ItemOrder, 0);

    TPartnerCreateStruct partner;
    partner.ItemINN.Set(u"7701234567");
    KvorInitPartnerCreateStruct(&partner);
    EXPECT_EQ(partner.ItemINN.Get(), u"");
}

TEST(CreateStructs, AReceiverRefusesAnotherSizeAndAnotherKindOfTheSameSize)
{
    TEcoItemCreateStruct eco;
    TFlowItemCreateStruct flow;         // 50, as the customer record
    TCustomerCreateStruct customer;     // 50
    KvorInitEcoItemCreateStruct(&eco);
    KvorInitFlowItemCreateStruct(&flow);
    KvorInitCustomerCreateStruct(&customer);

    EXPECT_EQ(CreateStructAs<TEcoItemCreateStruct>(&eco), &eco);
    // The sizes differ here, 50 against 62. The next two checks pair records that both have size
    // 50, so there only the kind can cause the refusal.
    EXPECT_EQ(CreateStructAs<TEcoItemCreateStruct>(&flow), nullptr);
    EXPECT_EQ(CreateStructAs<TCustomerCreateStruct>(&flow), nullptr);
    EXPECT_EQ(CreateStructAs<TFlowItemCreateStruct>(&customer), nullptr);
    // Null in gives null out without an exception, so a receiver can test one result for both
    // cases.
    EXPECT_EQ(CreateStructAs<TEcoItemCreateStruct>(static_cast<TKvorCreateStruct *>(nullptr)), nullptr);

    // The kind is still right and only the size is altered, which shows that both must match.
    eco.Size = 50;
    EXPECT_EQ(CreateStructAs<TEcoItemCreateStruct>(&eco), nullptr);
}

// ---- kinds of activity ----------------------------------------------------------------------

TEST(ActivityCodes, CodesNamesAndExpenseFamilies)
{
    // Codes 7 and 100 both mean etOTHER. Codes outside the table, such as 8, -1, 42 and 102, fall
    // back to etNONE and its name, while 5 and 6 are known kinds with an empty name.
    const struct {
        int code;
        TCalcType kind;
        const char16_t *name;
    } cases[] = {
        {0, etNONE, u"Смешанная деятельность"},
        {1, etPRODUCTION, u"Производство"},
        {2, etTRADE, u"Торговля"},
        {3, etSERVICE, u"Услуги"},
        {4, etAGRO, u"Сельское хозяйство"},
        {5, etRESERVE, u""},
        {6, etFOOD, u""},
        {7, etOTHER, u"Прочая деятельность"},
        {100, etOTHER, u"Прочая деятельность"},
        {101, etSIMPLE, u"Упрощенная система налогообложения"},
        {8, etNONE, u"Смешанная деятельность"},
        {-1, etNONE, u"Смешанная деятельность"},
        {42, etNONE, u"Смешанная деятельность"},
        {102, etNONE, u"Смешанная деятельность"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CalcTypeFromActivityCode(c.code), c.kind);
        EXPECT_EQ(GetActivityName(c.code), QStringView(c.name));
    }
    // The round trip is checked from kind to code and back. The other way does not hold for every
    // code: 7 reads as etOTHER, which is written as 100.
    for (int k = etNONE; k <= etSIMPLE; ++k)
        EXPECT_EQ(CalcTypeFromActivityCode(CalcTypeToActivityCode(TCalcType(k))), TCalcType(k));
    EXPECT_EQ(CalcTypeToActivityCode(etOTHER), 100);
    EXPECT_EQ(CalcTypeToActivityCode(etSIMPLE), 101);

    // The last rows hold values beyond the enumeration, and their results follow the low byte:
    // 0x102 ends in 02 and gives 36 like etTRADE, while 0x7F01 and -255 (0xFFFFFF01) end in 01 and
    // give 21. 100 matches no kind and gives 0xFFFF.
    const struct {
        int kind;
        quint16 family;
    } families[] = {
        {etNONE, 0xFFFF}, {etPRODUCTION, 21}, {etTRADE, 36}, {etSERVICE, 21}, {etAGRO, 21},
        {etRESERVE, 0xFFFF}, {etFOOD, 0xFFFF}, {etOTHER, 21}, {etSIMPLE, 0xFFFF},
        {0x102, 36}, {0x7F01, 21}, {100, 0xFFFF}, {-255, 21},
    };
    for (const auto &f : families)
        EXPECT_EQ(GetExpensesFamilyNo(f.kind), f.family) << f.kind;
}

TEST(CostSharingLetters, EachMethodHasItsLetterAndTheFirstLetterWins)
{
    const struct {
        TIndirectCostsMetod method;
        const char16_t *letters;
    } cases[] = {
        {icmNONE, u""}, {icmMATRES, u"M"}, {icmSALARY, u"S"}, {icmALLDIRECT, u"V"},
        {icmGAIN, u"G"}, {icmPRICE, u"C"}, {icmCOUNT, u"N"}, {TIndirectCostsMetod(7), u""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CostSharingToLetters(c.method), QStringView(c.letters));
        // Methods without a letter are skipped, since an empty text reads back as icmNONE; for the
        // out-of-range value 7 that would not match.
        if (c.method != icmNONE && *c.letters) {
            EXPECT_EQ(LettersToCostSharing(c.letters), c.method);
        }
    }
    EXPECT_EQ(LettersToCostSharing(u"GC"), icmGAIN);
    // Characters that name no method are passed over: b, D, I, K and 5 are skipped before N
    // decides.
    EXPECT_EQ(LettersToCostSharing(u"bDIK5N"), icmCOUNT);
    EXPECT_EQ(LettersToCostSharing(u"bdik gcm"), icmNONE); // lower case is no method
    EXPECT_EQ(LettersToCostSharing(u""), icmNONE);
}

} // namespace
