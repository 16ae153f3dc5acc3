/*
 * Checks a variant description in its three exchanges: loading and saving the binary head, taking
 * and giving back a creation record, and answering properties and information codes. Head builds
 * stored bytes by hand, ReadHead loads them under a chosen format version, and the tests compare
 * the resulting properties. TestVariant supplies the state, dates and families that the
 * description asks for through virtual methods, and TestManager above it receives the dirty mark.
 * Options are kept as a set of byte letters that several properties read or change, so many checks
 * compare the letters as well.
 */
#include "core/CurrencyGuides.h"
#include "core/DateManagers.h"
#include "core/Exceptions.h"
#include "core/KvorTypes.h"
#include "core/ProjectDescriptions.h"
#include "core/StreamFormat.h"
#include "core/Streams.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

namespace {

using namespace ProjectOptions;

TDateTime DateOf(int y, int m, int d) { return EncodeDate(y, m, d); }

// Only an exception of type E is turned into its message. Another type escapes and fails the test,
// and a call that throws nothing gives a text that no check expects.
template <class E>
QString MessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const E &e) {
        return e.Message();
    }
    return "no error";
}

// The project manager above a variant: it answers the year rule and records
// the dirty mark that climbs from the variant.
class TestManager : public TKvorHostObject
{
public:
    TestManager() : TKvorHostObject(nullptr) {}
    bool FinYear360 = true;
    bool Dirty = false;
    bool GetFinYear_360() override { return FinYear360; }
    void DoSetDirty(bool Value) override { Dirty = Value; }
};

// The balance sheet input: it records how it was asked to evaluate.
class BalanceFamily : public TLinkedHostObject
{
public:
    explicit BalanceFamily(TKvorHostObject *AOwner) : TLinkedHostObject(AOwner) {}
    // Kept in call order with repeats, so the tests can tell an unneeded evaluation from a missing
    // one.
    std::vector<std::pair<int, int>> Evaluations;
    void Evaluate(int FromIndex, int ToIndex) override { Evaluations.emplace_back(FromIndex, ToIndex); }
};

// A description answering what the variant document adds to it: its state,
// its period grid and its families.
class TestVariant : public TProjectDescription
{
public:
    explicit TestVariant(TKvorHostObject *AOwner) : TProjectDescription(AOwner) {}
    bool IsNew = false;
    bool Secondary = false;
    bool InUse = false;
    bool Loading = false;
    TDateManager Dates;
    // Null until a test creates it. SearchObject hands it out, so the description can be tried
    // both with and without a balance input.
    BalanceFamily *Balance = nullptr;

    bool DoGetIsNewProject() override { return IsNew; }
    bool DoGetSecondary() override { return Secondary; }
    bool DoGetInUse() override { return InUse; }
    bool DoGetLoading() override { return Loading; }
    TDateTime DoGetFromTime() override { return FFromTime; }
    // The last valid index, not the number of dates: five dates give 4.
    int GetRange() override { return Dates.Count() - 1; }
    int IndexOfDate(TDateTime ADate) override
    {
        // The date manager has its own value for a missing date, while this method reports one as
        // -1.
        const int i = Dates.IndexOf(ADate);
        return i == kDateNotFound ? -1 : i;
    }
    TKvorObject *SearchObject(qint16 AFamilyNo, qint16 AGroupNo, qint16 AIdentNo) override
    {
        return AFamilyNo == 104 && AGroupNo == 0 && AIdentNo == 0 ? Balance : nullptr;
    }
    TDateTime DoGetDate(int Idx) override { return Dates.GetDate(Idx); }
    int DoGetLookUpStartIndex() override { return 1; }
    int DoGetLookUpStopIndex() override { return 3; }
    // The kind is given with bit 0x80 set, yet information code 635 is expected to yield plain
    // ttQUARTER.
    TTimeType DoGetLookUpTimeType() override { return TTimeType(0x80 | ttQUARTER); }
    QString DoGetScaledCurrencyName() override { return "тыс. руб."; }
    QString DoGetLookUpScaledCurrencyName() override { return "млн.руб."; }
    quint16 GetInfo(TInfoDst Dst, quint16 Code, int I, int J) override
    {
        // Echoing the indices shows how code 631 is passed on: a request for (631, 0, 0) comes
        // back as 610 with the text "610:0,1", so it arrives here with J equal to 1.
        if (Code == 610) {
            Dst.Ref<QString>("TestVariant") = QStringLiteral("610:%1,%2").arg(I).arg(J);
            return 610;
        }
        return TProjectDescription::GetInfo(Dst, Code, I, J);
    }
};

// The manager has to stay the first member: members are built in the order of declaration, and the
// variant is constructed with the manager's address.
struct Fixture {
    TestManager manager;
    TestVariant *variant = new TestVariant(&manager); // owned by the manager
};

// ---- hand-made tagged values ---------------------------------------------------

class Head
{
public:
    // Tag 4, then the 32-bit value with its lowest byte first: 1000 is written as 04 E8 03 00 00.
    // The cast to unsigned lets negative values such as -1 be split by shifts in the same way.
    Head &I(qint32 v)
    {
        m_bytes.append('\x04');
        for (int k = 0; k < 4; ++k)
            m_bytes.append(char(quint32(v) >> (8 * k)));
        return *this;
    }
    // The tag itself carries the value, so no bytes follow it.
    Head &B(bool v)
    {
        m_bytes.append(v ? '\x09' : '\x08');
        return *this;
    }
    // Tag 0x12, a 32-bit length counted in bytes and not in characters, then UTF-16 with the low
    // byte first. "План" has length 8.
    Head &S(const QString &s)
    {
        m_bytes.append('\x12');
        const quint32 n = quint32(s.size() * 2);
        for (int k = 0; k < 4; ++k)
            m_bytes.append(char(n >> (8 * k)));
        for (QChar ch : s)
            m_bytes.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
        return *this;
    }
    // A whole non-negative number as an 80-bit float.
    Head &F(double v)
    {
        // Tag 5, then eight bytes of mantissa with its leading 1 stored in the top bit, then two
        // bytes of exponent biased by 16383. For 1000 the highest set bit is bit 9, so the
        // mantissa is 1000 shifted left by 54 and the exponent is 16392.
        m_bytes.append('\x05');
        // The fraction is lost here, which does no harm to the scales and whole-day dates that the
        // tests write.
        const quint64 n = quint64(v);
        quint64 mantissa = 0;
        quint16 exponent = 0;
        // Zero has no leading bit to move to the top, so it stays ten zero bytes.
        if (n != 0) {
            const int e = std::bit_width(n) - 1;
            mantissa = n << (63 - e);
            exponent = quint16(16383 + e);
        }
        for (int k = 0; k < 8; ++k)
            m_bytes.append(char(mantissa >> (8 * k)));
        m_bytes.append(char(exponent & 0xFF)).append(char(exponent >> 8));
        return *this;
    }
    // Rows 1 to 10: host head, activity code, numbers, names, fact flag, time type, period.
    Head &Common(qint32 activity, bool fact, TDateTime from, TDateTime to)
    {
        // After the activity code come the enterprise number 17 and the variant number 5. The
        // order of the calls is the order of the rows in the stream, so a row moved here shifts
        // all that follow it.
        return I(0).B(false).B(true).I(activity).I(17).I(5).S("Завод").S("План").B(fact).I(ttMONTH).F(from).F(to);
    }
    const QByteArray &Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads a head of the given version into a fresh description and checks that
// every byte was consumed.
void ReadHead(TestVariant &variant, const Head &head, qint32 version)
{
    TMemoryStream s(head.Bytes());
    // The head's bytes do not state their version. The load learns it from this guard, which
    // therefore has to be alive before the load begins.
    TStreamFormatVersionGuard guard(version);
    variant.LoadHeadFromStream(s);
    // Reading a row too few could still leave the compared properties right; the position reveals
    // it.
    EXPECT_EQ(s.Position(), s.Size()) << "version " << version;
}

QByteArray Letters(TKvorObject &o)
{
    QByteArray letters;
    // Walking the byte values upwards gives a sorted result whatever the order of insertion:
    // digits, then capitals, then small letters. The expected strings have to be written in that
    // order.
    for (int b = 0; b < 256; ++b)
        if (o.GetAddOptions().Contains(quint8(b)))
            letters.append(char(b));
    return letters;
}

// ---- heads by version ------------------------------------------------------------

TEST(DescriptionHead, OldestFormsVersions3To14)
{
    {   // version 3, plan: no letters, no codes; in-total forced; plan letters added
        Fixture f;
        ReadHead(*f.variant,
                 Head().Common(1, false, DateOf(2002, 1, 1), DateOf(2003, 1, 1))
                     .B(true).F(1000).I(55).I(3).I(2).I(9).B(true).I(meFORUNIT).I(4)
                     .S("руб.").S("7701").S("0042").S("0101").I(7),
                 3);
        TestVariant &v = *f.variant;
        EXPECT_EQ(v.GetEntType(), etPRODUCTION);
        EXPECT_EQ(v.GetEntName(), "Завод");
        EXPECT_EQ(v.GetPrjName(), "План");
        EXPECT_EQ(v.GetProjectType(), ptPlan);
        EXPECT_EQ(v.GetActivityType(), 0); // no activity code before version 15
        EXPECT_EQ(v.GetScaleValue(), 1000);
        // The head holds 55 here, but the stored directory number is not kept: after a load it is
        // -1.
        EXPECT_EQ(v.GetGuideID(), -1);
        EXPECT_EQ(v.GetScaleID(), 3);
        EXPECT_EQ(v.GetCurrencyCode(), 810);
        // The head stores meFORUNIT, so this value can come only from the rule for old versions.
        EXPECT_EQ(v.GetInTotal(), meINTOTAL);
        EXPECT_EQ(v.CachedCurrencyName(), "руб.");
        EXPECT_EQ(v.GetCodeINN(), "7701");
        EXPECT_EQ(v.GetCodeOKPO(), "0042");
        EXPECT_EQ(v.BranchCode(), "0101");
        EXPECT_EQ(v.BranchCodeId(), 7);
        EXPECT_EQ(Letters(v), "DIK");
        EXPECT_EQ(v.GetBalanceViewType(), balStdOnly);
    }
    {   // version 10, plan: letters read, in-total kept, plan letters added
        Fixture f;
        ReadHead(*f.variant,
                 Head().Common(2, false, DateOf(2002, 1, 1), DateOf(2003, 1, 1))
                     .B(false).F(1).I(55).I(0).I(11).I(9).B(true).I(meFOREACH).I(4)
                     .S("").S("").S("").S("").I(0).S("lO"),
                 10);
        EXPECT_EQ(f.variant->GetEntType(), etTRADE);
        EXPECT_EQ(f.variant->GetCurrencyCode(), 826);
        EXPECT_EQ(f.variant->GetInTotal(), meFOREACH);
        EXPECT_EQ(Letters(*f.variant), "DIKOl");
        EXPECT_TRUE(f.variant->GetAbolishByEnd());
        EXPECT_EQ(f.variant->GetIndirectCostByProduct(), icpSomeProducts);
    }
    {   // version 14, plan: form and ownership codes; no plan letters any more
        Fixture f;
        // Compared with version 10 there is one integer fewer before the strings, and two codes
        // follow the letters.
        ReadHead(*f.variant,
                 Head().Common(3, false, DateOf(2002, 1, 1), DateOf(2003, 1, 1))
                     .B(false).F(1).I(55).I(0).I(33).I(9).B(false).I(meFORUNIT)
                     .S("").S("").S("").S("").I(0).S("j").I(13).I(47),
                 14);
        EXPECT_EQ(f.variant->GetCurrencyCode(), 392);
        EXPECT_EQ(Letters(*f.variant), "j");
        EXPECT_EQ(f.variant->GetCodeKFS(), 13);
        EXPECT_EQ(f.variant->GetCodeOPF(), 47);
        EXPECT_TRUE(f.variant->GetIsOAO());
    }
}

TEST(DescriptionHead, KindOfVariantCountedFromThePlanVersions16To25)
{
    {   // version 16, fact: the activity code follows the kind; a late period gains the full balance
        Fixture f;
        ReadHead(*f.variant,
                 Head().Common(100, true, DateOf(2004, 1, 1), DateOf(2005, 3, 1))
                     .I(0).F(1).I(55).I(0).I(199).I(meFORUNIT)
                     .S("").S("").S("").S("0101").I(7).S("").I(12).I(41).I(1234).S("15.11"),
                 16);
        TestVariant &v = *f.variant;
        EXPECT_EQ(v.GetEntType(), etOTHER);
        // From this version on the number 100 is kept as the activity code besides choosing
        // etOTHER, while the version 3 head above leaves the code at 0.
        EXPECT_EQ(v.GetActivityType(), 100);
        EXPECT_EQ(v.GetProjectType(), ptFact);
        EXPECT_EQ(v.GetCurrencyCode(), 978);
        EXPECT_EQ(Letters(v), "b");
        EXPECT_EQ(v.GetBalanceViewType(), balFull);
        EXPECT_EQ(v.GetOKVEDId(), 1234);
        EXPECT_EQ(v.GetOKVEDCode(), "15.11");
        EXPECT_TRUE(v.GetIsGUP());
    }
    // Version 20 with c = 2 and a basis plan variant number: the plan reads as
    // a new investment variant, the fact as a fact variant.
    for (bool fact : {false, true}) {
        Fixture f;
        // Set beforehand, so that the empty code checked below proves that the load replaces the
        // old value.
        f.variant->SetOKVEDCode("old");
        ReadHead(*f.variant,
                 Head().Common(1, fact, DateOf(2008, 1, 1), DateOf(2009, 1, 1))
                     .I(2).I(77).F(1).I(55).I(0).I(1).I(meFORUNIT)
                     .S("").S("").S("").S("").I(0).S("1").I(0).I(0).S("Частная").S("ООО").I(0).S(""),
                 20);
        TestVariant &v = *f.variant;
        EXPECT_EQ(v.GetProjectType(), fact ? ptFact : ptInvestNew);
        // The stored 77 is read but not kept. The lowest 32-bit integer stands for no variant, and
        // GetHasBasicPlanPrj is false accordingly.
        EXPECT_EQ(v.BasisPlanVar(), qint32(0x80000000u));
        EXPECT_FALSE(v.GetHasBasicPlanPrj());
        EXPECT_EQ(v.GetCurrencyCode(), 840);
        EXPECT_EQ(v.KFSTitle(), "Частная");
        EXPECT_EQ(v.OPFTitle(), "ООО");
        EXPECT_EQ(v.GetOKVEDCode(), "");
        EXPECT_EQ(v.GetBalanceViewType(), balFull2011); // the letters of the file, no late-period rule
    }
    // Version 23: stored currency directory identifiers become ISO codes.
    const std::pair<qint32, qint32> currencies[] = {{1, 840}, {2, 810}, {11, 826}, {33, 392}, {199, 978}, {5, 5}};
    // The last pair shows that an identifier without a conversion passes through unchanged. The
    // version 25 head further down stores 810 itself and gets it back.
    for (auto [stored, code] : currencies) {
        Fixture f;
        // Kind 0 is followed directly by the scale. The heads with kind 1 or 2 have the number of
        // the basis plan variant in between, 8 and 77 in these tests.
        ReadHead(*f.variant,
                 Head().Common(1, false, DateOf(2008, 1, 1), DateOf(2009, 1, 1))
                     .I(0).F(1).I(55).I(0).I(stored).I(meFORUNIT)
                     .S("").S("").S("").S("0101").I(7).S("").I(0).I(0).S("").S("").I(0).S(""),
                 23);
        EXPECT_EQ(f.variant->GetCurrencyCode(), code) << stored;
        EXPECT_EQ(f.variant->GetProjectType(), ptPlan);
        EXPECT_EQ(f.variant->BranchCode(), "0101");
    }
    {   // version 25: the tax registration code replaces the economic-sector code
        Fixture f;
        ReadHead(*f.variant,
                 Head().Common(1, false, DateOf(2008, 1, 1), DateOf(2009, 1, 1))
                     .I(1).I(8).F(1).I(55).I(0).I(810).I(meFORUNIT)
                     .S("").S("").S("").S("770101001").S("").I(0).I(0).S("").S("").I(0).S(""),
                 25);
        EXPECT_EQ(f.variant->GetProjectType(), ptInvestOld);
        EXPECT_EQ(f.variant->GetCurrencyCode(), 810);
        EXPECT_EQ(f.variant->KPPCode(), "770101001");
        EXPECT_EQ(f.variant->BranchCode(), "");
    }
}

TEST(DescriptionHead, CurrentFormsVersions27To36)
{
    {   // version 27: kind of variant by ordinal; registration number and beginning of work
        Fixture f;
        ReadHead(*f.variant,
                 Head().Common(3, false, DateOf(2010, 1, 1), DateOf(2011, 1, 1))
                     .I(ptStrategic).F(1).I(55).I(0).I(810).I(meINTOTAL)
                     .S("").S("").S("").S("").S("1027700132195").F(DateOf(2010, 6, 1)).S("j").I(0).I(0).S("").S("")
                     .I(0).S(""),
                 27);
        TestVariant &v = *f.variant;
        EXPECT_EQ(v.GetProjectType(), ptStrategic);
        // There is no separate row for the activity code in this head, so it equals the 3 given to
        // Common.
        EXPECT_EQ(v.GetActivityType(), 3);
        EXPECT_EQ(v.GetInTotal(), meINTOTAL);
        EXPECT_EQ(v.OGRNCode(), "1027700132195");
        // The date is visible because the letter j is among the options; without its option the
        // getter gives 0, as the Properties test shows.
        EXPECT_EQ(v.GetBeginningWorkDate(), DateOf(2010, 6, 1));
        EXPECT_EQ(v.GetCostSharing(), icmNONE);
    }
    for (qint32 version : {33, 36}) { // the activity code and the cost-sharing method are stored
        Fixture f;
        // Here 101 decides the enterprise type and 42 is the activity code, so the two checks
        // below cannot both be met by one row.
        ReadHead(*f.variant,
                 Head().Common(101, true, DateOf(2012, 1, 1), DateOf(2013, 1, 1))
                     .I(42).I(ptFactMP).F(1000).I(55).I(2).I(810).I(meFORUNIT)
                     .S("тыс. руб.").S("7701").S("0042").S("770101001").S("1027700132195").F(0).S("M")
                     .I(icmMATRES).I(16).I(65).S("Частная").S("АО").I(9).S("15.11"),
                 version);
        TestVariant &v = *f.variant;
        EXPECT_EQ(v.GetEntType(), etSIMPLE);
        EXPECT_EQ(v.GetActivityType(), 42);
        EXPECT_EQ(v.GetProjectType(), ptFactMP);
        EXPECT_EQ(v.GetCostSharing(), icmMATRES);
        EXPECT_EQ(v.GetCodeOPF(), 65);
        EXPECT_EQ(v.GetOKVEDId(), 9);
    }
}

TEST(DescriptionHead, UnsupportedActivityAndDamagedValuesAreRefused)
{
    const auto read = [](qint32 activity, bool fact) {
        Fixture f;
        ReadHead(*f.variant,
                 Head().Common(activity, fact, DateOf(2012, 1, 1), DateOf(2013, 1, 1))
                     .I(0).I(ptFact).F(1).I(0).I(0).I(810).I(0).S("").S("").S("").S("").S("").F(0).S("").I(0)
                     .I(0).I(0).S("").S("").I(0).S(""),
                 36);
    };
    // Activities 6 and 5 have no name to put between the quotes. Activity 101 has one, but it is
    // refused for a plan and accepted for a fact variant.
    EXPECT_EQ(MessageOf<Exception>([&] { read(6, true); }),
              "Вид деятельности \"\" не поддерживается данной программой!");
    EXPECT_EQ(MessageOf<Exception>([&] { read(5, false); }),
              "Вид деятельности \"\" не поддерживается данной программой!");
    EXPECT_EQ(MessageOf<Exception>([&] { read(101, false); }),
              "Вид деятельности \"упрощенная система налогообложения\" не поддерживается данной программой!");
    EXPECT_NO_THROW(read(101, true));

    // A time type or a kind of variant outside its enumeration is a damaged file.
    Fixture f;
    // The bytes stop at the time type 9, because the load has to give up on that value.
    TMemoryStream badTime(Head().I(0).B(false).B(true).I(1).I(1).I(1).S("").S("").B(true).I(9).Bytes());
    TStreamFormatVersionGuard guard(36);
    EXPECT_THROW(f.variant->LoadHeadFromStream(badTime), EReadError);
    TMemoryStream badKind(Head().Common(1, false, 0, 0).I(0).I(8).Bytes());
    EXPECT_THROW(f.variant->LoadHeadFromStream(badKind), EReadError);
    // A head that ends where the kind of variant should follow raises the same error as a damaged
    // value.
    TMemoryStream cut(Head().Common(1, false, 0, 0).I(0).Bytes());
    EXPECT_THROW(f.variant->LoadHeadFromStream(cut), EReadError);
}

// A description with every stored field set to something distinct.
void FillDescription(TestVariant &v)
{
    TProjectCreateStruct r;
    // Gives the record its size and its default values first; CreateParam refuses a record whose
    // size is wrong.
    KvorInitProjectCreateStruct(&r);
    r.PrjEntType = 4;
    r.PrjEntNum = 17;
    r.PrjVarNum = 5;
    r.PrjEntName.Set(u"ООО \"Поле\"");
    r.PrjPrjName.Set(u"План 2012");
    r.PrjIsFact = 0;
    r.PrjTimeType = ttQUARTER;
    r.PrjFromTime = DateOf(2012, 1, 1);
    r.PrjToTime = DateOf(2013, 1, 1);
    r.PrjActivityType = 4;
    r.PrjProjectType = ptInvestOld;
    r.PrjScaleID = 2;
    r.PrjScaleValue = 1000;
    r.PrjCurrencyCode = 978;
    r.PrjINN.Set(u"7701234567");
    r.PrjOKPO.Set(u"00420042");
    r.PrjKPP.Set(u"770101001");
    r.PrjOGRN.Set(u"102770013219");
    r.PrjKFSCode = 16;
    r.PrjOPFCode = 65;
    r.PrjKFSTitle.Set(u"Частная");
    r.PrjOPFTitle.Set(u"ООО");
    r.PrjOKVEDId = 9;
    r.PrjOKVEDCode.Set(u"01.11");
    r.PrjIDGuide = 3;
    // The two letters have effects of their own: S makes cost sharing icmSALARY, which no other
    // field here sets, and j lets the date of beginning work be read.
    r.PrjFlags.Set(u"Sj");
    r.PrjInTotal = meFOREACH;
    r.PrjBasisPlanVar = 12;
    r.PrjBegWorkDate = DateOf(2012, 6, 1);
    r.PrjCredOrg = 8;
    v.CreateParam(&r);
}

TEST(DescriptionHead, WrittenInTheCurrentLayoutByteForByte)
{
    Fixture f;
    FillDescription(*f.variant);
    TMemoryStream s;
    f.variant->SaveHeadToStream(s);
    // Only the directory number is a parameter, since it is the one row that differs after a
    // reload: 3 at first, then -1.
    const auto expected = [](qint32 guide) {
        return Head()
            .I(0).B(false).B(true).I(4).I(17).I(5).S("ООО \"Поле\"").S("План 2012").B(false).I(ttQUARTER)
            .F(DateOf(2012, 1, 1)).F(DateOf(2013, 1, 1)).I(4).I(ptInvestOld).F(1000).I(guide).I(2).I(978).I(meFOREACH)
            .S("").S("7701234567").S("00420042").S("770101001").S("102770013219").F(DateOf(2012, 6, 1)).S("Sj")
            .I(icmSALARY).I(16).I(65).S("Частная").S("ООО").I(9).S("01.11")
            .Bytes();
    };
    EXPECT_EQ(s.Bytes().toHex(' '), expected(3).toHex(' '));

    // Read back at the current version (and, outside any file, by default).
    for (qint32 version : {36, 0}) {
        TestManager manager;
        auto *back = new TestVariant(&manager);
        // The same bytes are read on each pass, so the stream has to be rewound.
        s.SetPosition(0);
        TStreamFormatVersionGuard guard(version);
        back->LoadHeadFromStream(s);
        EXPECT_EQ(back->GetFullName(), "ООО \"Поле\": План 2012");
        EXPECT_EQ(back->GetEntType(), etAGRO);
        EXPECT_EQ(back->GetProjectType(), ptInvestOld);
        EXPECT_EQ(back->GetTimeType(), ttQUARTER);
        EXPECT_EQ(back->HeadToTime(), DateOf(2013, 1, 1));
        EXPECT_EQ(back->GetGuideID(), -1);
        EXPECT_EQ(back->GetUnionStatus(), 0);
        EXPECT_EQ(back->GetCostSharing(), icmSALARY);
        EXPECT_EQ(back->GetInTotal(), meFOREACH);
        EXPECT_EQ(back->OGRNCode(), "102770013219");
        EXPECT_EQ(back->GetBeginningWorkDate(), DateOf(2012, 6, 1));
        EXPECT_EQ(Letters(*back), Letters(*f.variant));
        TMemoryStream again;
        back->SaveHeadToStream(again);
        EXPECT_EQ(again.Bytes().toHex(' '), expected(-1).toHex(' ')); // the directory entry is looked up again
    }
}

// ---- creation records ------------------------------------------------------------

TEST(DescriptionRecord, WrongRecordIsAProgrammingError)
{
    Fixture f;
    TProjectCreateStruct r;
    KvorInitProjectCreateStruct(&r);
    r.Size = 1018;
    // Both directions check the size before using the record, and AskParam reports the name of
    // CreateParam too. A null record raises the same kind of exception.
    EXPECT_EQ(MessageOf<EAssertionFailed>([&] { f.variant->CreateParam(&r); }),
              "PrjDescs: TProjectDescription.CreateParam");
    EXPECT_EQ(MessageOf<EAssertionFailed>([&] { f.variant->AskParam(&r); }),
              "PrjDescs: TProjectDescription.CreateParam");
    EXPECT_THROW(f.variant->CreateParam(nullptr), EAssertionFailed);
}

TEST(DescriptionRecord, ABackwardPeriodChangesNothing)
{
    Fixture f;
    // Gives the variant values to lose, so the checks at the end can tell an untouched description
    // from an empty one.
    FillDescription(*f.variant);
    TProjectCreateStruct r;
    KvorInitProjectCreateStruct(&r);
    r.PrjEntName.Set(u"Другое");
    r.PrjFromTime = DateOf(2013, 1, 1);
    r.PrjToTime = DateOf(2012, 1, 1);
    r.PrjFlags.Set(u"U");
    // The period has to be checked before the first field is taken over; otherwise the new name or
    // the letter U would remain after the exception.
    EXPECT_EQ(MessageOf<Exception>([&] { f.variant->CreateParam(&r); }),
              "Некорректный период варианта (01.01.2013 - 01.01.2012)!");
    EXPECT_EQ(f.variant->GetEntName(), "ООО \"Поле\"");
    EXPECT_EQ(f.variant->HeadFromTime(), DateOf(2012, 1, 1));
    EXPECT_EQ(Letters(*f.variant), "Sj");
}

TEST(DescriptionRecord, CostSharingComesFromTheLettersOfMakingEnterprises)
{
    struct Case {
        qint32 activity;
        // The order of the letters decides here: "xSG" gives salary and "GS" gives gain. The
        // option set does not keep that order, so the method has to be found in the record's text.
        const char16_t *flags;
        quint16 union_;
        TIndirectCostsMetod expected;
    };
    const Case cases[] = {
        {1, u"xSG", 0, icmSALARY}, // the first method letter wins
        {3, u"GS", 0, icmGAIN},
        {4, u"x", 0, icmGAIN},     // no letter: by gain
        {2, u"S", 0, icmPRICE},    // trade keeps its method
        {1, u"S", 1, icmPRICE},    // so does a union (as it stood before the record)
    };
    for (const Case &c : cases) {
        Fixture f;
        TProjectCreateStruct r;
        KvorInitProjectCreateStruct(&r);
        r.PrjEntType = c.activity;
        r.PrjFlags.Set(c.flags);
        r.PrjUnionStatus = c.union_;
        if (c.union_)
            f.variant->CreateParam(&r); // the first record makes the variant a union
        // A starting value that no row's letters would produce, so a method left alone can be told
        // from one chosen by the record.
        f.variant->SetCostSharing(icmPRICE);
        f.variant->CreateParam(&r);
        EXPECT_EQ(f.variant->GetCostSharing(), c.expected) << c.activity;
    }
}

TEST(DescriptionRecord, LettersOfNewAndExistingVariants)
{
    struct Case {
        bool isNew, secondary, fact, year360;
        QByteArray expected;
    };
    const Case cases[] = {
        {true, false, false, false, QByteArray("5DIKbx") + char(199) + char(200)},
        {true, false, true, true, QByteArray("bx") + char(199) + char(200)},
        {true, true, false, true, "x"},
        {false, false, false, false, "5x"},
    };
    for (const Case &c : cases) {
        Fixture f;
        f.manager.FinYear360 = c.year360;
        f.variant->IsNew = c.isNew;
        f.variant->Secondary = c.secondary;
        TProjectCreateStruct r;
        KvorInitProjectCreateStruct(&r);
        r.PrjIsFact = BoolToWordBool(c.fact);
        r.PrjFlags.Set(u"UxЫ5");
        f.variant->CreateParam(&r);
        EXPECT_EQ(Letters(*f.variant), c.expected) << c.isNew << c.secondary << c.fact;
    }
}

TEST(DescriptionRecord, AskParamGivesBackWhatCreateParamTook)
{
    Fixture f;
    FillDescription(*f.variant);
    TProjectCreateStruct r;
    KvorInitProjectCreateStruct(&r);
    r.PrjOKONX.Set(u"71100");
    r.PrjOKONXId = 44;
    r.PrjUnionStatus = 2;
    f.variant->CreateParam(&r);
    EXPECT_EQ(f.variant->BranchCode(), "71100");

    // The new record has no branch code and no union status, so the empty text and the 0 checked
    // below show that CreateParam also takes over fields left at their defaults.
    FillDescription(*f.variant);
    TProjectCreateStruct out;
    KvorInitProjectCreateStruct(&out);
    out.PrjBegEcoDate = 123; // not the description's: kept
    f.variant->AskParam(&out);
    // The unary plus makes a plain value of the field, so the macro compares a temporary and not
    // the record's own storage.
    EXPECT_EQ(+out.PrjEntType, 4);
    EXPECT_EQ(+out.PrjEntNum, 17);
    EXPECT_EQ(+out.PrjVarNum, 5);
    EXPECT_EQ(out.PrjEntName.Get(), "ООО \"Поле\"");
    EXPECT_EQ(out.PrjPrjName.Get(), "План 2012");
    EXPECT_EQ(+out.PrjIsFact, 0);
    EXPECT_EQ(+out.PrjTimeType, ttQUARTER);
    EXPECT_EQ(+out.PrjFromTime, DateOf(2012, 1, 1));
    EXPECT_EQ(+out.PrjToTime, DateOf(2013, 1, 1));
    EXPECT_EQ(+out.PrjProjectType, ptInvestOld);
    EXPECT_EQ(+out.PrjUnionStatus, 0);
    EXPECT_EQ(+out.PrjBasisPlanVar, 12);
    EXPECT_EQ(+out.PrjIDGuide, 3);
    EXPECT_EQ(+out.PrjScaleValue, 1000);
    EXPECT_EQ(+out.PrjCurrencyCode, 978);
    EXPECT_EQ(+out.PrjInTotal, meFOREACH);
    EXPECT_EQ(out.PrjKPP.Get(), "770101001");
    EXPECT_EQ(out.PrjOGRN.Get(), "102770013219");
    EXPECT_EQ(out.PrjOKONX.Get(), "");
    EXPECT_EQ(out.PrjKFSTitle.Get(), "Частная");
    EXPECT_EQ(out.PrjOKVEDCode.Get(), "01.11");
    EXPECT_EQ(QByteArray(out.PrjFlags.Data), "Sj");
    EXPECT_EQ(+out.PrjBegWorkDate, DateOf(2012, 6, 1));
    EXPECT_EQ(+out.PrjCredOrg, 8);
    EXPECT_EQ(+out.PrjBegEcoDate, 123);
    EXPECT_EQ(+out.PrjBasicProject, qint32(0x80000000u));
    // True because the basis plan variant is 12, although PrjBasicProject itself holds the value
    // for none.
    EXPECT_TRUE(f.variant->GetHasBasicPlanPrj());

    // More letters than the field holds: the first 15, never past the field.
    TSysCharSet many;
    for (char c : QByteArray("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
        many.Include(quint8(c));
    f.variant->SetAddOptions(many);
    TProjectCreateStruct full;
    KvorInitProjectCreateStruct(&full);
    f.variant->AskParam(&full);
    // Taking all 16 bytes brings the closing zero into the comparison: 26 letters are set, 15 fit
    // and the last byte ends the text.
    EXPECT_EQ(QByteArray(full.PrjFlags.Data, 16), QByteArray("ABCDEFGHIJKLMNO") + '\0');
    EXPECT_EQ(+full.PrjInTotal, meFOREACH);
    EXPECT_EQ(+full.PrjBasicProject, qint32(0x80000000u));
}

// ---- properties and the balance form ---------------------------------------------------

TEST(Description, BalanceFormReEvaluatesTheBalanceInput)
{
    Fixture f;
    TestVariant &v = *f.variant;
    v.Dates.ResetDateManager(ttYEAR, DateOf(2003, 1, 1), DateOf(2006, 1, 1)); // 2002 .. 2006, 2004 at index 2
    TProjectCreateStruct r;
    KvorInitProjectCreateStruct(&r);
    r.PrjIsFact = -1;
    r.PrjFromTime = DateOf(2003, 1, 1);
    r.PrjToTime = DateOf(2006, 1, 1);
    v.CreateParam(&r);

    // Without the balance input the letters still change.
    v.SetBalanceViewType(balFull);
    EXPECT_EQ(Letters(v), "b");

    // From here on SearchObject finds a balance input, owned by the variant, and a change of form
    // can start an evaluation.
    v.Balance = new BalanceFamily(&v);
    v.SetBalanceViewType(balFull2011);
    EXPECT_EQ(Letters(v), "1");
    v.SetBalanceViewType(balFull2011); // unchanged: nothing
    v.InUse = true;
    v.SetBalanceViewType(balStdOnly);
    EXPECT_EQ(Letters(v), "");
    v.InUse = false;
    // Writing the letters directly bypasses the setter and starts no evaluation. With both letters
    // present the 2011 form wins.
    v.SetAddOptions(TSysCharSet{FullBalance, FullBalance2011});
    EXPECT_EQ(v.GetBalanceViewType(), balFull2011);
    v.SetBalanceViewType(balStdOnly); // removes both
    EXPECT_EQ(Letters(v), "");
    // Two of the calls evaluate, the change to the 2011 form and the removal of both letters. The
    // repeated value and the change made while the variant is in use do not. Each runs from index
    // 2, the date in 2004, to the last index 4.
    EXPECT_EQ(v.Balance->Evaluations, (std::vector<std::pair<int, int>>{{2, 4}, {2, 4}}));

    // A fact variant whose periods do not reach 2004 by a period date: nothing to evaluate.
    v.Dates.ResetDateManager(ttYEAR, DateOf(2001, 1, 1), DateOf(2003, 1, 1));
    // The grid now runs from 2000 to 2003, so its last index is 3 and 2004 is not in it.
    v.Balance->Evaluations.clear();
    v.SetBalanceViewType(balFull);
    EXPECT_TRUE(v.Balance->Evaluations.empty());

    // A plan variant evaluates from 0 with count 0; one starting in 2004 from 1.
    r.PrjIsFact = 0;
    // Taking the record again drops the letter b, since the record has no flags. Without this the
    // next balFull would equal the current form and start nothing.
    v.CreateParam(&r);
    v.SetBalanceViewType(balFull);
    r.PrjIsFact = -1;
    r.PrjFromTime = DateOf(2004, 1, 1);
    v.CreateParam(&r);
    v.SetBalanceViewType(balFull);
    EXPECT_EQ(v.Balance->Evaluations, (std::vector<std::pair<int, int>>{{0, 0}, {1, 3}}));
}

TEST(Description, Properties)
{
    Fixture f;
    TestVariant &v = *f.variant;
    // A new description holds the lowest 32-bit integer here, unlike the -1 left by loading a
    // head.
    EXPECT_EQ(v.GetGuideID(), qint32(0x80000000u));
    EXPECT_EQ(v.GetInTotal(), meFORUNIT);
    EXPECT_FALSE(v.GetIsFact());

    v.SetEntName("Завод");
    EXPECT_EQ(v.GetFullName(), "Завод");
    v.Loading = true;
    v.SetPrjName("План");
    EXPECT_FALSE(f.manager.Dirty);
    v.Loading = false;
    // The name set during loading did take effect, although it left no mark, so this call changes
    // nothing.
    v.SetPrjName("План"); // the same name: no mark
    EXPECT_FALSE(f.manager.Dirty);
    v.SetPrjName("План 2");
    EXPECT_TRUE(f.manager.Dirty);
    EXPECT_EQ(v.GetFullName(), "Завод: План 2");

    // Cost sharing keeps its letter in the options.
    v.SetCostSharing(icmMATRES);
    // The second method must take out the letter of the first, so a single N remains.
    v.SetCostSharing(icmCOUNT);
    EXPECT_EQ(Letters(v), "N");
    v.SetCostSharing(icmNONE);
    v.SetIndirectCostByProduct(icpSomeProducts);
    EXPECT_EQ(Letters(v), "O");
    v.SetIndirectCostByProduct(icpAllProducts);
    EXPECT_EQ(Letters(v), "");

    v.SetBeginningWorkDate(DateOf(2012, 3, 1));
    // The date has been stored but stays hidden until its option is set; the check after
    // SetAddOptions gets it without setting it again.
    EXPECT_EQ(v.GetBeginningWorkDate(), 0);
    v.SetAddOptions(TSysCharSet{BeginningWork});
    EXPECT_EQ(v.GetBeginningWorkDate(), DateOf(2012, 3, 1));

    // Ownership forms: (OPF, KFS) -> GUP, OAO.
    const std::tuple<quint16, quint16, bool, bool> forms[] = {
        {47, 43, false, true}, {47, 16, false, false}, {47, 33, false, true}, {41, 12, true, false},
        {68, 14, true, false}, {40, 11, false, false}};
    // The answer depends on the pair and not on one code: form 47 counts as OAO with ownership 43
    // or 33, but not with 16.
    for (auto [opf, kfs, gup, oao] : forms) {
        v.SetCodeOPF(opf);
        v.SetCodeKFS(kfs);
        EXPECT_EQ(v.GetIsGUP(), gup) << opf << "/" << kfs;
        EXPECT_EQ(v.GetIsOAO(), oao) << opf << "/" << kfs;
    }
}

TEST(Description, InformationCodes)
{
    Fixture f;
    TestVariant &v = *f.variant;
    FillDescription(v);
    v.Dates.ResetDateManager(ttQUARTER, DateOf(2012, 1, 1), DateOf(2013, 1, 1));
    const std::pair<quint16, QString> texts[] = {
        {630, "ООО \"Поле\""}, {631, "610:0,1"}, {632, "План 2012"}, {638, "млн.руб."}, {639, "7701234567"},
        {640, "00420042"}, {641, "65"}, {642, "16"}, {643, "тыс. руб."}};
    for (const auto &[code, expected] : texts) {
        QString text;
        // The return value is the code that was finally answered, which for 631 is 610.
        EXPECT_EQ(v.GetInfo(&text, code, 0, 0), code == 631 ? 610 : code);
        EXPECT_EQ(text, expected) << code;
    }
    const std::pair<quint16, int> numbers[] = {{628, 8}, {633, ptInvestOld}, {634, etAGRO}, {635, ttQUARTER}};
    for (auto [code, expected] : numbers) {
        // A starting value that none of the rows expects, so a code that writes nothing is
        // noticed.
        int value = -1;
        EXPECT_EQ(v.GetInfo(&value, code, 0, 0), code);
        EXPECT_EQ(value, expected) << code;
    }
    // Codes 636 and 637 match the look-up indices 1 and 3. The grid starts one quarter before the
    // period, on 1 October 2011, so index 1 is 1 January 2012 and index 3 is 1 July 2012.
    TDateTime date = 0;
    v.GetInfo(&date, 636, 0, 0);
    EXPECT_EQ(date, DateOf(2012, 1, 1));
    v.GetInfo(&date, 637, 0, 0);
    EXPECT_EQ(date, DateOf(2012, 7, 1));
    int count = -1;
    EXPECT_EQ(v.GetInfo(&count, 651, 0, 0), 651); // the host's own codes still answer
}

} // namespace
