#include "core/FlagLetters.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEcoFlags Eco(const QString &text)
{
    TEcoFlags flags;
    StrToFinFlags(text, flags);
    return flags;
}

TEcoFlags Flow(const QString &text)
{
    TEcoFlags flags;
    StrToBaseFinFlags(text, flags);
    return flags;
}

TFinFlags Fin(const QString &text)
{
    TFinFlags flags;
    StrToFinFlagsSet(text, flags);
    return flags;
}

TEST(FlagLetters, EcoFlagsAreWrittenInTheirOwnOrderNotByOrdinal)
{
    struct Case {
        TEcoFlags flags;
        QString text;
    } cases[] = {
        {{}, u""_s},
        {{efINVISIBLE}, u"vH"_s},
        {{efNEGATIVE, efTOTAL}, u"G-"_s},
        // efNDS (21) goes before efNODELETE (7): the order is not the ordinal one.
        {{efNODELETE, efNDS, efSUB}, u"LNd"_s},
        {{efAUTOCALC, efONLYAGRO, efONLYAGROECXN}, u"\u0410\u0413\u0433"_s},
        {{efLOCALEXPORT, efCODESHOW, efINVISIBLE, efNOTMAIN},
         u"vZK\u043BH"_s},
        {{efGAIN_SHARING, efMATRES_SHARING, efNZPBYPERCENT}, u"\u0447\u044C%"_s},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EcoFlagsToStr(c.flags), c.text);
        EXPECT_EQ(Eco(c.text), c.flags) << c.text.toStdString();
    }
}

TEST(FlagLetters, EveryLetteredEcoFlagRoundTripsAlone)
{
    const TEcoFlag unlettered[] = {efJOINUNITCODE, efADDINSURANCETAX, efExcised,
                                   efINSURANCEBASEINFO};
    TEcoFlags all;
    for (int i = 0; i < kEcoFlagCount; ++i) {
        const auto member = static_cast<TEcoFlag>(i);
        all.Include(member);
        const QString text = EcoFlagsToStr({member});
        const bool lettered = std::find(std::begin(unlettered), std::end(unlettered), member)
                              == std::end(unlettered);
        EXPECT_EQ(text.isEmpty(), !lettered) << i;
        EXPECT_EQ(text.size(), member == efINVISIBLE ? 2 : (lettered ? 1 : 0)) << i;
        if (lettered) {
            EXPECT_EQ(Eco(text), TEcoFlags({member})) << i;
        }
    }
    // Members without a letter are lost by a write and read.
    TEcoFlags expected = all;
    for (TEcoFlag m : unlettered)
        expected.Exclude(m);
    EXPECT_EQ(Eco(EcoFlagsToStr(all)), expected);
}

TEST(FlagLetters, ReadingIgnoresUnknownAndRepeatedCharactersAndKeepsLatinApart)
{
    EXPECT_EQ(Eco(u"Hv"_s), Eco(u"H"_s));
    EXPECT_EQ(Eco(u"v"_s), TEcoFlags({efINVISIBLE}));
    // Latin A means nothing here; the Cyrillic А (U+0410) is efAUTOCALC.
    EXPECT_TRUE(Eco(u"A"_s).IsEmpty());
    EXPECT_EQ(Eco(u"\u0410"_s), TEcoFlags({efAUTOCALC}));
    // Latin "e" and the Cyrillic "е" (U+0435) look alike; only the Latin one counts.
    EXPECT_EQ(Eco(u"e\u0435GG ?\u20AC"_s), TEcoFlags({efNOEDIT, efTOTAL}));
    // Reading replaces the whole set.
    TEcoFlags flags{efDELETED};
    StrToFinFlags(u"G"_s, flags);
    EXPECT_EQ(flags, TEcoFlags({efTOTAL}));
}

TEST(FlagLetters, FlowLettersAreASubset)
{
    EXPECT_EQ(Flow(u"b"_s), TEcoFlags({efNOADDSUBITEMS}));
    EXPECT_EQ(Flow(u"s"_s), TEcoFlags({efNOADDSUBITEMS}));
    EXPECT_EQ(BaseFinFlagsToStr({efNOADDSUBITEMS}), u"s"_s);
    // Letters of the full table outside the subset mean nothing, including "v".
    EXPECT_TRUE(Flow(u"LNvq"_s).IsEmpty());
    EXPECT_EQ(Flow(u"H"_s), TEcoFlags({efINVISIBLE}));
    EXPECT_EQ(BaseFinFlagsToStr({efINVISIBLE, efLOCALEXPORT, efTOTAL, efNODATA, efSUB}),
              u"Gy\u043BH"_s);
    const QString all = u"G12-edDZysK^\u043BH"_s;
    EXPECT_EQ(BaseFinFlagsToStr(Flow(all)), all);
}

TEST(FlagLetters, StatementLineFlags)
{
    EXPECT_EQ(FinFlagsSetToStr({}), QString());
    EXPECT_EQ(FinFlagsSetToStr({ffMainName, ffPercent}), u"%M"_s);
    EXPECT_EQ(FinFlagsSetToStr({ffExtend2011Items, ffQuantity, ffSMPUserPok}), u"\u044A1^"_s);
    int lettered = 0;
    for (int i = 0; i < kFinFlagCount; ++i) {
        const auto member = static_cast<TFinFlagsSet>(i);
        const QString text = FinFlagsSetToStr({member});
        if (member == ffOnlyStd || member == ffStdAndSMP) {
            EXPECT_TRUE(text.isEmpty());
            continue;
        }
        ++lettered;
        ASSERT_EQ(text.size(), 1) << i;
        EXPECT_EQ(Fin(text), TFinFlags({member})) << i;
    }
    EXPECT_EQ(lettered, 65);
    // Cyrillic к (U+043A) is ffConstSt; Latin k is ffYearValue.
    EXPECT_EQ(Fin(u"\u043Ak"_s), TFinFlags({ffConstSt, ffYearValue}));
}

TEST(FlagLetters, ItemOptions)
{
    EXPECT_EQ(ItemFlagsToStr({pioNoSaleTax}), QString());
    EXPECT_EQ(ItemFlagsToStr({pioCustoms, pioExcised, pioExciseNoPrc, pioMainWork}),
              u"AC0\u0430"_s);
    // Latin a and Cyrillic а (U+0430) are different options.
    EXPECT_EQ(StrToItemFlags(u"a"_s), TItemOptions({pioExciseToCost}));
    EXPECT_EQ(StrToItemFlags(u"\u0430"_s), TItemOptions({pioExciseNoPrc}));
    TItemOptions all;
    for (int i = 0; i < kItemOptionCount; ++i)
        all.Include(static_cast<TItemOption>(i));
    TItemOptions expected = all;
    expected.Exclude(pioNoSaleTax);
    expected.Exclude(pioSaleTax);
    EXPECT_EQ(StrToItemFlags(ItemFlagsToStr(all)), expected);
    EXPECT_EQ(ItemFlagsToStr(all), u"AaCxoM\u0436\u0434B0QUcRb\u0430"_s);
    // Stored as bit i of a 32-bit word.
    EXPECT_EQ(ItemOptionsToUInt32({pioCustoms, pioExciseNoPrc}), (1u << 0) | (1u << 17));
    EXPECT_EQ(ItemOptionsFromUInt32(0xFFFFFFFFu), all);
}

TEST(FlagLetters, SetsKeepTheirStoredByteLayout)
{
    const TEcoFlags flags{efTOTAL, efLOCALEXPORT, efINSURANCEBASEINFO};
    const auto &bytes = flags.Bytes();
    ASSERT_EQ(bytes.size(), 10u);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[9], 0x03);   // ordinals 72 and 73
    // Bits beyond the last member do not survive a read of damaged bytes.
    const quint8 damaged[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF};
    EXPECT_EQ(TEcoFlags::FromBytes(damaged).Bytes()[9], 0x03);
}

TEST(FlagLetters, RemapItemFlags)
{
    EXPECT_EQ(RemapItemFlags(0), 0u);
    EXPECT_EQ(RemapItemFlags(1u << 5), 0u);
    EXPECT_EQ(RemapItemFlags(1u << 10), 0u);
    EXPECT_EQ(RemapItemFlags(1u << 25), 1u << 20);
    EXPECT_EQ(RemapItemFlags((1u << 24) | (1u << 25)), 1u << 20);
    EXPECT_EQ(RemapItemFlags(1u << 16), 1u << 31);
    EXPECT_EQ(RemapItemFlags(1u << 31), 1u << 31);
    const std::pair<int, int> moves[] = {{4, 17}, {6, 13}, {11, 6}, {12, 4}, {17, 5},
                                         {22, 14}, {26, 10}, {30, 7}};
    for (auto [from, to] : moves)
        EXPECT_EQ(RemapItemFlags(1u << from), 1u << to) << from;
    // Every new bit but 11, 15, 21 and 24 is reached; the map has no gaps elsewhere.
    EXPECT_EQ(RemapItemFlags(0xFFFFFFFFu), ~((1u << 11) | (1u << 15) | (1u << 21) | (1u << 24)));
}

} // namespace
