/*
 * Checks the Cp1251 conversions with sampled pairs in both directions, a round trip over all 256
 * byte values, and text holding characters that the code page lacks.
 */
#include "core/Cp1251.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(Cp1251, KnownCharactersBothWays)
{
    struct Case {
        char16_t ch;
        unsigned char byte;
    };
    const Case cases[] = {
        {u'A', 0x41}, {u'Ы', 0xDB}, {u'Ё', 0xA8}, {u'ё', 0xB8}, {u'№', 0xB9}, {u'А', 0xC0},
        {u'я', 0xFF}, {u'Ђ', 0x80}, {u'€', 0x88}, {u'\u00A0', 0xA0}, {u'Ґ', 0xA5}, {u'ї', 0xBF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(Cp1251::DecodeByte(c.byte), QChar(c.ch));
        // Where plain char is signed, byte 0xFF comes back as -1 and would not equal 255 without
        // the cast.
        EXPECT_EQ(static_cast<unsigned char>(Cp1251::EncodeChar(QChar(c.ch))), c.byte);
    }
}

TEST(Cp1251, EveryByteRoundTripsAndDecodesToADistinctCharacter)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = Cp1251::Decode(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(Cp1251::Encode(text), all);
    // A set drops duplicates, so 256 entries prove that no two bytes share a character.
    QSet<QChar> distinct(text.begin(), text.end());
    EXPECT_EQ(distinct.size(), 256);
}

TEST(Cp1251, UnmappableCharactersBecomeQuestionMarks)
{
    // Latin-1 letter, CJK, and one character beyond the basic plane (a pair).
    EXPECT_EQ(Cp1251::Encode(QString::fromUtf8("Дé中😀!")), QByteArray("\xC4???" "!"));
}

} // namespace
