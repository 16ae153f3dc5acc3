/*
 * Checks how argument text becomes a list of references and fixed numbers, and how such a list is
 * streamed, copied and kept as a slot of sparse data. Entries flattens a list into plain Ident
 * values, so that whole lists can be compared with expected ones built by Ref and Fixed. Streaming
 * loses the fixed numbers while Assign keeps them, and several tests rest on that difference. The
 * last two tests pin the group tables, the step bounds and the fit between flags and calculation
 * types.
 */
#include "core/CoreClasses.h"
#include "core/FormatStrings.h"
#include "core/Exceptions.h"
#include "core/FinReferences.h"
#include "core/KvorHostObjects.h"
#include "core/KvorTypes.h"
#include "core/SomeDatas.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

namespace {

// A plain copy of one entry. Comparing value exactly as a double works because the expected
// numbers are whole or end in .5, which binary holds without rounding.
struct Ident {
    qint32 family, group, ident, idx;
    bool fixed;
    double value;
};

std::vector<Ident> Entries(const TItemIdentsList &list)
{
    std::vector<Ident> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TItemIdents *e = list.Items(i);
        out.push_back({e->FamilyNo, e->GroupNo, e->IdentNo, e->IdxNo, e->IsFixedValue, e->FixedValue.ToDouble()});
    }
    return out;
}

bool operator==(const Ident &a, const Ident &b)
{
    return a.family == b.family && a.group == b.group && a.ident == b.ident && a.idx == b.idx &&
           a.fixed == b.fixed && a.value == b.value;
}

// GoogleTest finds this overload through the type's namespace and uses it to show the entries when
// a comparison fails.
void PrintTo(const Ident &e, std::ostream *os)
{
    *os << "{" << e.family << "," << e.group << "," << e.ident << "," << e.idx << (e.fixed ? ",fixed " : ",ref ")
        << e.value << "}";
}

// The short form leaves family and index at -1, the value they have when the text does not give
// them.
Ident Ref(qint32 g, qint32 i) { return {-1, g, i, -1, false, 0}; }
Ident Ref(qint32 f, qint32 g, qint32 i, qint32 x) { return {f, g, i, x, false, 0}; }
Ident Fixed(double v) { return {-1, 0, 0, -1, true, v}; }

// The user's settings as the program runs with them: a decimal comma.
class ArgumentLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are shared by the whole process, so they are saved here and put back in
        // TearDown; otherwise later tests would depend on the order of running.
        m_saved = DefaultFormatSettings();
        DefaultFormatSettings() = TFormatSettings{};
    }
    void TearDown() override { DefaultFormatSettings() = m_saved; }
    TFormatSettings m_saved;
};

TEST_F(ArgumentLists, ParseEntriesBetweenSeparators)
{
    struct Case {
        const char *text;
        std::vector<Ident> entries;
    };
    // Two parts are group and ident, four are family, group, ident and index. Brackets and
    // operators only separate entries, nothing is calculated. A minus counts as a sign straight
    // after a comma: "1_2,-3.5" gives -3.5, but after a space or at the start of the text it is
    // dropped and 3.5 remains.
    const Case cases[] = {
        {"", {}},
        {" ( ; ", {}},
        {"5_12, 103_0_7_2", {Ref(5, 12), Ref(103, 0, 7, 2)}},
        {"1_2,-3.5", {Ref(1, 2), Fixed(-3.5)}},
        {"1_2, -3.5", {Ref(1, 2), Fixed(3.5)}},
        {"-3.5", {Fixed(3.5)}},
        {"(1_2+3_4)*0.5", {Ref(1, 2), Ref(3, 4), Fixed(0.5)}},
        {"7_8_9", {Ref(7, 8)}},           // the third part is not used
        {"7_8_x", {Ref(7, 8)}},
        {"1_2/abc;4", {Ref(1, 2), Fixed(0), Fixed(4)}}, // an unreadable number is 0
        {"2.5.1", {Fixed(0)}},
    };
    for (const Case &c : cases) {
        const auto list = MakeSubItemsList(QString::fromUtf8(c.text));
        EXPECT_EQ(Entries(*list), c.entries) << c.text;
    }
}

TEST_F(ArgumentLists, ABadReferenceIsACatchableErrorNamingTheText)
{
    // In turn: a part that is not a number, an empty part, five parts, a sign before a reference,
    // and a number too large for 32 bits. An unreadable plain number gives 0 instead, without an
    // error.
    for (const char *text : {"1_x", "3_4, 1__2", "1_2_3_4_5", "1_2,-3_4", "99999999999_1"}) {
        try {
            MakeSubItemsList(QString::fromUtf8(text));
            ADD_FAILURE() << text << " parsed";
        } catch (const EAssertionFailed &e) {
            // The message carries the whole argument text, not just the entry that failed.
            EXPECT_EQ(e.Message(), QStringLiteral("MakeSubItemsList ошибка при разборе списка аргументов: ") +
                                       QString::fromUtf8(text));
        }
    }
}

TEST(ItemIdentsList, StreamKeepsFourIntegersPerEntryAndDropsFixedValues)
{
    TItemIdentsList list;
    auto *fixed = new TItemIdents;
    fixed->IsFixedValue = true;
    fixed->FixedValue = Currency::FromDouble(2.5);
    // The list now owns the entry, so the pointer stays usable only while the list holds it; the
    // Assign further down relies on that.
    list.Add(fixed);
    auto *ref = new TItemIdents;
    ref->FamilyNo = 104;
    ref->GroupNo = 3;
    ref->IdentNo = 300;
    ref->IdxNo = 2;
    list.Add(ref);

    TMemoryStream s;
    list.SaveToStream(s);
    // The count comes first, then family, group, ident and index of each entry. The fixed entry
    // writes its four defaults and nothing of its flag or number.
    EXPECT_EQ(s.Bytes().toHex(), QByteArray("0402000000"
                                            "04ffffffff" "0400000000" "0400000000" "04ffffffff"
                                            "0468000000" "0403000000" "042c010000" "0402000000"));
    TItemIdentsList back;
    back.Add(new TItemIdents); // loading appends
    s.SetPosition(0);
    back.LoadFromStream(s);
    // The first Ref(0, 0) is the entry added before loading, the second is the fixed entry without
    // its number.
    EXPECT_EQ(Entries(back), (std::vector<Ident>{Ref(0, 0), Ref(0, 0), Ref(104, 3, 300, 2)}));
    back.Delete(0); // frees the entry

    TItemIdentsList none; // a count of 0 or less reads nothing more
    TMemoryStream negative(QByteArray::fromHex("04ffffffff"));
    none.LoadFromStream(negative);
    EXPECT_EQ(none.Count(), 0);
    // Each integer takes 5 bytes: 5 for the count and 20 for the first entry make 25, so 30 bytes
    // end after the first integer of the second entry.
    TMemoryStream cut(s.Bytes().left(30)); // the second entry is cut off
    EXPECT_THROW(none.LoadFromStream(cut), EReadError);

    TItemIdents copy;
    copy.Assign(fixed);
    EXPECT_TRUE(copy.IsFixedValue);
    EXPECT_EQ(copy.FixedValue, Currency::FromDouble(2.5));
    // Assigning null changes nothing, so the flag copied above is still set.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.IsFixedValue);

    RegisterCoreClasses();
    EXPECT_TRUE(IsClassRegistered("titemidentslist"));
}

// A catalogue line keeps its formula arguments by date in sparse data; the
// slot must come back from a file and survive a copy of the line.
TEST(ItemIdentsList, SlotOfSparseDataRoundTripsThroughStreamAndAssign)
{
    // Repeated here so that this test also passes when it runs alone.
    RegisterCoreClasses();

    TSomeData data(12);
    data.Add(4, MakeSubItemsList(QStringLiteral("5_12, 103_0_7_2")));
    data.Add(9, MakeSubItemsList(QStringLiteral("1_2,-3.5")));

    TMemoryStream s;
    data.SaveToStream(s);
    TSomeData back;
    s.SetPosition(0);
    back.LoadFromStream(s);
    ASSERT_EQ(back.RangeBase(), 12);
    // Nothing was added at 7, so GetData answers with the list added at 4.
    auto *first = dynamic_cast<TItemIdentsList *>(back.GetData(7));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Entries(*first), (std::vector<Ident>{Ref(5, 12), Ref(103, 0, 7, 2)}));
    auto *second = dynamic_cast<TItemIdentsList *>(back.GetFixData(9));
    ASSERT_NE(second, nullptr);
    // The fixed number is not stored: it reads back as a reference of defaults.
    EXPECT_EQ(Entries(*second), (std::vector<Ident>{Ref(1, 2), Ref(0, 0)}));

    TSomeData copy;
    copy.Assign(&data);
    auto *copied = dynamic_cast<TItemIdentsList *>(copy.GetFixData(9));
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied, data.GetFixData(9));
    // A copy in memory keeps the fixed -3.5 that the stream loses.
    EXPECT_EQ(Entries(*copied), (std::vector<Ident>{Ref(1, 2), {-1, 0, 0, -1, true, -3.5}}));
    copied->Delete(0); // the copy owns its own entries
    EXPECT_EQ(static_cast<TItemIdentsList *>(data.GetFixData(9))->Count(), 2);

    TItemIdentsList list;
    // A source of another class is refused with an error, not ignored.
    EXPECT_THROW(list.Assign(&data), EConvertError);
}

TEST(FinGroups, Tables)
{
    // For groups 6, 510 and 511 the family also depends on the second argument: 6 gives 127 for
    // ptFact but 110 for ptPlan.
    EXPECT_EQ(FamilyNoOfFinGroup(6, ptFact), 127);
    EXPECT_EQ(FamilyNoOfFinGroup(6, ptPlan), 110);
    EXPECT_EQ(FamilyNoOfFinGroup(510, ptOperative), 135);
    EXPECT_EQ(FamilyNoOfFinGroup(510, ptPlan), 108);
    EXPECT_EQ(FamilyNoOfFinGroup(511, ptOperative), 136);
    EXPECT_EQ(FamilyNoOfFinGroup(511, ptFact), 109);
    // Groups may share a family, so the table cannot be read backwards: 9 and 203 both give 129.
    const std::pair<quint16, quint16> rows[] = {
        {0, 104}, {103, 104}, {104, 105}, {2, 106}, {3, 112}, {4, 111}, {5, 107}, {7, 128}, {9, 129},
        {203, 129}, {110, 108}, {111, 109}, {14, 121}, {18, 122}, {19, 126}, {21, 124}, {28, 124},
        {32, 124}, {41, 124}, {45, 124}, {49, 124}, {52, 124}, {58, 124}, {98, 124}, {99, 124},
        {114, 124}, {116, 124}, {559, 124}, {562, 124}, {566, 124}, {568, 124}, {30, 123}, {31, 123},
        {42, 123}, {112, 123}, {113, 123}, {43, 125}, {44, 142}, {117, 142}, {50, 151}, {51, 151},
        {101, 113}, {201, 130}, {204, 137}, {205, 138}, {206, 140}, {557, 131}, {558, 132}, {563, 141},
        {567, 139}, {8, 65535}, {12, 65535}, {13, 65535}, {15, 65535}, {16, 65535}, {20, 65535},
        {29, 65535}, {59, 65535}, {565, 65535}, {569, 65535}, {65535, 65535}};
    for (auto [group, family] : rows)
        EXPECT_EQ(FamilyNoOfFinGroup(group, ptPlan), family) << group;

    // The values sit on both sides of the bounds: 19 passes and 20 does not, 54 fails and 55
    // passes, 511 passes and 512 does not.
    for (quint32 g : {0u, 19u, 55u, 103u, 104u, 110u, 111u, 204u, 206u, 510u, 511u})
        EXPECT_TRUE(IsFinBaseGroupNo(g)) << g;
    for (quint32 g : {20u, 54u, 105u, 203u, 512u, 0xFFFFFFFFu})
        EXPECT_FALSE(IsFinBaseGroupNo(g)) << g;
    // A group can be both base and total: 55, 111 and 511 pass both checks.
    for (quint32 g : {11u, 55u, 111u, 511u})
        EXPECT_TRUE(IsFinTotalGroupNo(g)) << g;
    for (quint32 g : {0u, 10u, 510u})
        EXPECT_FALSE(IsFinTotalGroupNo(g)) << g;
}

TEST(FinGroups, StepsNormsAndActivityFit)
{
    const auto C = [](double v) { return Currency::FromDouble(v); };
    // Larger values give lower steps, and a bound belongs to the range below it: exactly 20 gives
    // 2, while 20.0001 gives 1.
    EXPECT_EQ(FinStepByValueA(C(20)), C(2));
    EXPECT_EQ(FinStepByValueA(C(20.0001)), C(1));
    EXPECT_EQ(FinStepByValueA(C(10)), C(3));
    EXPECT_EQ(FinStepByValueA(C(3)), C(4));
    EXPECT_EQ(FinStepByValueB(C(16.0001)), C(1));
    EXPECT_EQ(FinStepByValueB(C(8)), C(3));
    EXPECT_EQ(FinStepByValueB(C(2)), C(4));

    // -1 is accepted and returned unchanged; -2 is the first value refused.
    EXPECT_EQ(CheckNormIndex(-1), -1);
    EXPECT_EQ(CheckNormIndex(7), 7);
    try {
        CheckNormIndex(-2);
        ADD_FAILURE();
    } catch (const EAssertionFailed &e) {
        EXPECT_EQ(e.Message(), "Norm");
    }

    // An empty set restricts nothing, so it fits even etRESERVE, which ffOthersOnly shuts out.
    EXPECT_TRUE(FinFlagsFitCalcType(etRESERVE, TFinFlags{}));
    EXPECT_FALSE(FinFlagsFitCalcType(etRESERVE, TFinFlags{ffOthersOnly}));
    EXPECT_FALSE(FinFlagsFitCalcType(etSIMPLE, TFinFlags{ffOthersOnly, ffSaleOnly}));
    EXPECT_TRUE(FinFlagsFitCalcType(etFOOD, TFinFlags{ffOthersOnly}));
    EXPECT_TRUE(FinFlagsFitCalcType(etNONE, TFinFlags{ffOthersOnly}));
    EXPECT_TRUE(FinFlagsFitCalcType(etTRADE, TFinFlags{ffIndustryOnly, ffSaleOnly}));
    EXPECT_FALSE(FinFlagsFitCalcType(etPRODUCTION, TFinFlags{ffSaleOnly}));
    EXPECT_TRUE(FinFlagsFitCalcType(etSERVICE, TFinFlags{ffUslugiOnly}));
    EXPECT_TRUE(FinFlagsFitCalcType(etAGRO, TFinFlags{ffAgroOnly, ffBuildingOnly}));
    EXPECT_TRUE(FinFlagsFitCalcType(etAGRO, TFinFlags{ffBuildingOnly})); // not a restriction of activity
    EXPECT_FALSE(IntegralCalcInProgress);
}

} // namespace
