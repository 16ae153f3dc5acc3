/*
 * Converts flag sets to and from the letter strings kept in files, and moves item options in and
 * out of a 32-bit word. Each kind of set has one constant table of rows in writing order, and a
 * lookup indexed by character is built from it at compile time. Readers go through ReadLetters and
 * the lookup, writers through WriteLetters and the table, so a row added to a table serves both
 * directions. The functions share no changing state and can be called in any order.
 */
#include "core/FlagLetters.h"

#include <array>

namespace {

template <typename Enum>
struct Letter
{
    Enum member;
    char16_t letter;
};

// Letters that files hold lie below U+0450 (ASCII and the basic Cyrillic
// block), so a reader looks a character up in one small array.
constexpr int kLookupSize = 0x450;
using Lookup = std::array<qint8, kLookupSize>;

// Turns a write table round, from member-to-letter into letter-to-member. If two rows share a
// letter, the later row wins on reading. Two rows with the same member are fine: both letters then
// read as that member.
template <typename Enum, std::size_t N>
constexpr Lookup MakeLookup(const std::array<Letter<Enum>, N> &letters)
{
    Lookup table{};
    // The filler has to be -1 because 0 is a real member in every enumeration used here, such as
    // efTOTAL. The qint8 entries hold ordinals up to 127, well above the largest set's 74 members.
    for (auto &slot : table)
        slot = -1;
    for (const auto &l : letters)
        table[l.letter] = static_cast<qint8>(l.member);
    return table;
}

// A table sized larger than its rows would hold zero letters; refuse that.
template <typename Enum, std::size_t N>
constexpr bool AllLettersSet(const std::array<Letter<Enum>, N> &letters)
{
    // The upper bound matters as much as the zero test: a letter at 0x450 or above would index
    // past the end of the lookup.
    for (const auto &l : letters)
        if (l.letter == 0 || l.letter >= kLookupSize)
            return false;
    return true;
}

// Set and Enum are named explicitly by the callers, since Enum appears in no parameter and cannot
// be deduced.
template <typename Set, typename Enum>
void ReadLetters(const QString &text, const Lookup &lookup, Set &flags)
{
    // The set is emptied first, so the result depends on the text alone and an empty text gives an
    // empty set.
    flags = Set();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // The range test must stay ahead of the lookup, which has no entry for characters from
        // 0x450 up. Those and the -1 entries are skipped.
        if (u < kLookupSize && lookup[u] >= 0)
            flags.Include(static_cast<Enum>(lookup[u]));
    }
}

// Walks the table rather than the set, so the output order is the row order whatever the ordinals
// are: efSUB with efTOTAL gives "GL". A member with two rows is written twice, and one without a
// row leaves no trace in the text.
template <typename Set, typename Enum, std::size_t N>
QString WriteLetters(const Set &flags, const std::array<Letter<Enum>, N> &order)
{
    QString text;
    for (const auto &l : order)
        if (flags.Contains(l.member))
            text += QChar(l.letter);
    return text;
}

// Letters of economic items, in the order the writer puts them. efINVISIBLE
// is written twice, as `v` among the others and as `H` at the end.
constexpr std::array<Letter<TEcoFlag>, 71> kEcoWriteOrder{{
    {efTOTAL, u'G'}, {efSUBTOTAL, u'1'}, {efSUBSUBTOTAL, u'2'}, {efSUB, u'L'},
    {efNDS, u'N'}, {efPROPERTY, u'I'}, {efSALARY, u'S'}, {efTAX, u'X'}, {efOPF, u'O'},
    {efWEARFUNDS, u'W'}, {efGOODS, u'g'}, {efMATRES, u't'}, {efOWNMATERIAL, u'w'},
    {efLAND, u'l'}, {efHASNATDATA, u'm'}, {efNONDS, u'n'}, {efHASNDS, u'\u043D'},
    {efNODELETE, u'd'}, {efDELETED, u'D'}, {efNEGATIVE, u'-'}, {efNOSUM, u'u'},
    {efNOSUMCHILD, u'!'}, {efNOIDX, u'i'}, {efNOEDIT, u'e'}, {efNONATEDIT, u'k'},
    {efNONAMEEDIT, u'r'}, {efONLYCOST, u'q'}, {efNOADDSUBITEMS, u's'},
    {efCOSTEDITED, u'j'}, {efLOCALTUNING, u'J'}, {efAUTOCALC, u'\u0410'},
    {efONLYPRODUCTION, u'P'}, {efONLYTRADE, u'T'}, {efONLYAGRO, u'\u0413'},
    {efONLYAGROECXN, u'\u0433'}, {efNOECXN, u'Y'}, {efONLYPLAN, u'p'}, {efONLYFACT, u'f'},
    {efNOANL, u'h'}, {efONLYSUM, u'+'}, {efINVISIBLE, u'v'}, {efNODATA, u'y'},
    {efFOROLDINVESTPRJ, u'z'}, {efONREALISATION, u'R'}, {efRBP, u'F'}, {efSERVICE, u'V'},
    {efALLPRODUCTS, u'\u0412'}, {efSOMEPRODUCTS, u'\u0427'}, {efPARENTTUNING, u'\u0414'},
    {efGAIN_SHARING, u'\u0447'}, {efMATRES_SHARING, u'\u044C'},
    {efSALARY_SHARING, u'\u0437'}, {efALLDIRECT_SHARING, u'\u044B'},
    {efPRICE_SHARING, u'\u0446'}, {efCOUNT_SHARING, u'\u0439'},
    {efNOSALEPRODUCT, u'\u041F'}, {efNZP, u'\u0417'}, {efNZPBYPERCENT, u'%'},
    {efPRODUCTASMATERIAL, u'\u042C'}, {efSEMIPRODUCT, u'\u0424'}, {efCALCNORM, u'\u041B'},
    {efMINERAL, u'\u0438'}, {efNAME_TEMPLATE, u'\u0428'}, {efNOCHECKDATA, u'\u043F'},
    {efINSURANCETAX, u'\u042B'}, {efADDINSURANCECOSTS, u'\u0449'}, {efNOTMAIN, u'Z'},
    {efCODESHOW, u'K'}, {efAFTERCHILDREN, u'^'}, {efLOCALEXPORT, u'\u043B'},
    {efINVISIBLE, u'H'},
}};
// efJOINUNITCODE, efADDINSURANCETAX, efExcised and efINSURANCEBASEINFO have no row, so a trip
// through text loses them.
static_assert(AllLettersSet(kEcoWriteOrder));
constexpr Lookup kEcoLookup = MakeLookup(kEcoWriteOrder);

// The letters of the reported cash-flow items, in their writing order.
constexpr std::array<Letter<TEcoFlag>, 14> kFlowWriteOrder{{
    {efTOTAL, u'G'}, {efSUBTOTAL, u'1'}, {efSUBSUBTOTAL, u'2'}, {efNEGATIVE, u'-'},
    {efNOEDIT, u'e'}, {efNODELETE, u'd'}, {efDELETED, u'D'}, {efNOTMAIN, u'Z'},
    {efNODATA, u'y'}, {efNOADDSUBITEMS, u's'}, {efCODESHOW, u'K'}, {efAFTERCHILDREN, u'^'},
    {efLOCALEXPORT, u'\u043B'}, {efINVISIBLE, u'H'},
}};
static_assert(AllLettersSet(kFlowWriteOrder));
// Adds to the reading side only. A text with `b` therefore reads as efNOADDSUBITEMS and is written
// back with `s`.
constexpr Lookup MakeFlowLookup()
{
    Lookup table = MakeLookup(kFlowWriteOrder);
    table[u'b'] = efNOADDSUBITEMS;   // an older letter of the same flag
    return table;
}
constexpr Lookup kFlowLookup = MakeFlowLookup();

// Some Latin and Cyrillic letters look alike but are different flags: Latin `B` is ffLikeBalance
// while U+0412 is ffSignificantKPE. ffOnlyStd and ffStdAndSMP have no row and do not pass through
// text.
constexpr std::array<Letter<TFinFlagsSet>, 65> kFinWriteOrder{{
    {ffPercent, u'%'}, {ffDoubleValue, u'2'}, {ffFourValues, u'4'}, {ffActiv, u'A'},
    {ffLikeBalance, u'B'}, {ffCalc, u'C'}, {ffEdit, u'E'}, {ffKoeff, u'F'},
    {ffEnglish, u'G'}, {ffHide, u'H'}, {ffSaveHide, u'h'}, {ffInvisible, u'v'},
    {ffChecked, u'K'}, {ffMainName, u'M'}, {ffNameTable, u'N'}, {ffOtherCase, u'O'},
    {ffPassiv, u'P'}, {ffLikeReport96, u'R'}, {ffStruct, u'S'}, {ffXField, u'X'},
    {ffYearTime, u'Y'}, {ffNotMoney, u'Z'}, {ffEconomy, u'e'}, {ffIndustryOnly, u'i'},
    {ffUslugiOnly, u'u'}, {ffOthersOnly, u'o'}, {ffAgroOnly, u'g'}, {ffBuildingOnly, u'b'},
    {ffNotInBuilding, u'\u0438'}, {ffYearValue, u'k'}, {ffPermanentUserSt, u'p'},
    {ffSaleOnly, u's'}, {ffComment, u't'}, {ffDays, u'd'}, {ffAlwaysPercent, u'a'},
    {ffCompare, u'c'}, {ffInteger, u'I'}, {ffSetToZero, u'0'}, {ffCanHaveUserSt, u'U'},
    {ffTradeVyruchka, u'Q'}, {ffTradeNadbavka, u'q'}, {ffNonSt2004Items, u'f'},
    {ffNoCode, u'n'}, {ffConstSt, u'\u043A'}, {ffRashod, u'-'}, {ffPlusOrZero, u'+'},
    {ffUSNOUserPok, u'|'}, {ffCanBeTotal, u'T'}, {ffUnionSum, u'#'},
    {ffUnionAverage, u'~'}, {ffUnionAverageNonZero, u'@'}, {ffPeriodData, u'\u041F'},
    {ffUserInGrandTotal, u'\u043D'}, {ffStrategic, u'\u0442'},
    {ffStrategicCalc, u'\u043F'}, {ffUniversalKPE, u'\u0443'},
    {ffSignificantKPE, u'\u0412'}, {ffSecondaryKPE, u'\u0432'}, {ffOtherType, u'?'},
    {ffPlanUserPok, u'\u041B'}, {ffFactPlanUserPok, u'\u0423'}, {ffQuantity, u'\u044A'},
    {ffExtend2011Items, u'1'}, {ffUseRaschet, u'r'}, {ffSMPUserPok, u'^'},
}};
static_assert(AllLettersSet(kFinWriteOrder));
constexpr Lookup kFinLookup = MakeLookup(kFinWriteOrder);

// Latin `a` is pioExciseToCost and the identical-looking U+0430 is pioExciseNoPrc, so the escape
// must not be replaced by a typed letter without care.
constexpr std::array<Letter<TItemOption>, 16> kOptionWriteOrder{{
    {pioExcised, u'A'}, {pioExciseToCost, u'a'}, {pioCustoms, u'C'}, {pioExpCustoms, u'x'},
    {pioOil, u'o'}, {pioMineral, u'M'}, {pioCattle, u'\u0436'}, {pioPlant, u'\u0434'},
    {pioProductTaxBase, u'B'}, {pioMainWork, u'0'}, {pioAddWork, u'Q'},
    {pioAdminWork, u'U'}, {pioCommercialWork, u'c'}, {pioForSale, u'R'},
    {pioNormCost, u'b'}, {pioExciseNoPrc, u'\u0430'},
}};
static_assert(AllLettersSet(kOptionWriteOrder));
constexpr Lookup kOptionLookup = MakeLookup(kOptionWriteOrder);

// New bit of every old bit of the item flag word; -1 drops the bit.
constexpr std::array<qint8, 32> kRemapItemFlags{{
    0, 1, 2, 3, 17, -1, 13, 16, 18, 19, -1, 6, 4, 25, 26, 27,
    31, 5, 28, 8, 9, 29, 14, 12, 20, 20, 10, 30, 22, 23, 7, 31,
}};

} // namespace

// The member of ordinal i becomes bit i of the word, on any byte order of the machine. pioMainWork
// has ordinal 10, so it sits in byte 1 as 4 and gives 0x400.
quint32 ItemOptionsToUInt32(const TItemOptions &options)
{
    const auto &b = options.Bytes();
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// FromBytes keeps only the bits of the 18 members, so bits 18 to 31 of the word are dropped and do
// not come back from ItemOptionsToUInt32.
TItemOptions ItemOptionsFromUInt32(quint32 value)
{
    const quint8 bytes[4] = {quint8(value), quint8(value >> 8), quint8(value >> 16),
                             quint8(value >> 24)};
    return TItemOptions::FromBytes(bytes);
}

// Despite the name, this fills TEcoFlags and is the reverse of EcoFlagsToStr; TFinFlags are read
// by StrToFinFlagsSet.
void StrToFinFlags(const QString &text, TEcoFlags &flags)
{
    ReadLetters<TEcoFlags, TEcoFlag>(text, kEcoLookup, flags);
}

QString EcoFlagsToStr(const TEcoFlags &flags)
{
    return WriteLetters(flags, kEcoWriteOrder);
}

// Letters outside the cash-flow table are skipped even when the full economic table knows them:
// `v` is ignored here, and only `H` gives efINVISIBLE.
void StrToBaseFinFlags(const QString &text, TEcoFlags &flags)
{
    ReadLetters<TEcoFlags, TEcoFlag>(text, kFlowLookup, flags);
}

// Flags without a cash-flow letter are left out, so efTOTAL with efNDS gives just "G".
QString BaseFinFlagsToStr(const TEcoFlags &flags)
{
    return WriteLetters(flags, kFlowWriteOrder);
}

void StrToFinFlagsSet(const QString &text, TFinFlags &flags)
{
    ReadLetters<TFinFlags, TFinFlagsSet>(text, kFinLookup, flags);
}

// Row order decides, not ordinals: ffMainName with ffPercent gives "%M".
QString FinFlagsSetToStr(const TFinFlags &flags)
{
    return WriteLetters(flags, kFinWriteOrder);
}

TItemOptions StrToItemFlags(const QString &text)
{
    TItemOptions options;
    ReadLetters<TItemOptions, TItemOption>(text, kOptionLookup, options);
    return options;
}

// pioNoSaleTax and pioSaleTax have no letter and are lost here; the 32-bit word keeps them as bits
// 4 and 5.
QString ItemFlagsToStr(const TItemOptions &options)
{
    return WriteLetters(options, kOptionWriteOrder);
}

// The mapping is one way: old bits 24 and 25 both become 20, old bits 16 and 31 both become 31,
// and bits 5 and 10 vanish. It must run once per word, because a second pass would move the bits
// again: old bit 4 becomes 17, and 17 would become 5.
quint32 RemapItemFlags(quint32 old)
{
    quint32 result = 0;
    // For the old word 0x30, bit 4 goes to 17 and bit 5 is dropped, which gives 0x20000.
    for (int bit = 0; bit < 32; ++bit)
        if ((old >> bit) & 1u && kRemapItemFlags[bit] >= 0)
            result |= 1u << kRemapItemFlags[bit];
    return result;
}
