/*
 * Checks the text helpers with literal tables and short call sequences, from reading numbers to
 * filling fixed ANSI buffers. ParseCurrencyText and ParseDoubleText get their separators from the
 * caller and hand back a code and a message, while TextToCurrency and TextToDouble take no
 * separators and report through the message service that the test has put in place. Code 0 means
 * the number was read, a positive code is the one-based position where reading stopped, and -1
 * means the number is too large. A refused text leaves the target variable as it was.
 */
#include "core/TextHelpers.h"

#include "common/ScriptedMessageService.h"
#include "core/DataPrecisions.h"
#include "core/DateSerials.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QChar kNbsp(0x00A0);

// Decodes the text and turns each '~' into a no-break space, which would look like an ordinary
// blank in the tables.
QString Nbsp(const char *utf8)
{
    return QString::fromUtf8(utf8).replace(u'~', kNbsp);
}

} // namespace

TEST(TextHelpers, NumbersReadWithRussianSeparators)
{
    // The raw value is the amount times 10000, so "1 234,5" is 12345000. A fault past the end
    // gives the length plus one: "1e" stops at 3. In "1 234 56" the second blank, at position 6,
    // is refused because only two digits follow it.
    const struct {
        const char *text; // '~' stands for a no-break space
        int code;
        qint64 raw; // the value read, when code is 0
    } cases[] = {
        {"", 0, 0},
        {"1 234,5", 0, 12345000},
        {"1~234,5", 0, 12345000},
        {"-1~234~567,25", 0, -12345672500},
        {"12.5", 0, 125000},
        {"   7", 0, 70000},
        {"7 ", 0, 70000},       // blanks around the number are allowed
        {"~12~500~", 0, 125000000},
        {"1 234 567,5", 0, 12345675000},
        {"+1 000e3", 0, 10000000000},
        // A blank inside a number only separates groups of three digits.
        {"12 5", 3, 0},
        {"1 23", 2, 0},
        {"12 5000", 3, 0},
        {"1234 567", 5, 0},
        {"12  500", 3, 0},
        {"1 234 56", 6, 0},
        {"- 5", 2, 0},
        {"1,5 000", 4, 0},
        {"1 000,000 5", 10, 0},
        {"1e 3", 3, 0},
        {"1.23456", 0, 12346},  // four decimals, ties to even
        {"+3", 0, 30000},
        {",5", 0, 5000},
        {"2,", 0, 20000},
        {"1e3", 0, 10000000},
        {"1E-2", 0, 100},
        {"1,234,5", 6, 0},      // only the first comma is the decimal point
        {"-", 2, 0},
        {"12a", 3, 0},
        {"1e", 3, 0},
        {"1e+", 4, 0},
        {".", 2, 0},
        {"a", 1, 0},
        {"1E30", -1, 0},
        {"1E400", -1, 0},
    };
    for (const auto &c : cases) {
        // No accepted row expects a raw value of -1, so finding it afterwards proves that nothing
        // was written.
        Currency value = Currency::FromRaw(-1);
        const TNumberTextResult result = ParseCurrencyText(Nbsp(c.text), value, u',', kNbsp);
        EXPECT_EQ(result.Code, c.code) << c.text;
        if (c.code == 0) {
            EXPECT_EQ(value.Raw(), c.raw) << c.text;
            EXPECT_TRUE(result.Message.isEmpty());
        } else {
            EXPECT_EQ(value.Raw(), -1) << c.text << ": a refused text keeps the old value";
        }
    }
}

TEST(TextHelpers, RefusedNumbersNameTheCharacterAndTheTextAsRead)
{
    // The quoted text is the one being parsed, not the one typed: the first decimal comma has
    // become a point and accepted group blanks are gone, so "1 234x" is shown as 1234x. A refused
    // blank stays visible. "1e" names an empty character because the fault lies after the last
    // one.
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"-", "Недопустимый символ \"-\""},
        {"12a", "Недопустимый символ \"a\" в строке <12a>."},
        {"1,234,5", "Недопустимый символ \",\" в строке <1.234,5>."},
        {"1 234x", "Недопустимый символ \"x\" в строке <1234x>."},
        {"12 5", "Недопустимый символ \" \" в строке <12 5>."},
        {"12\u00a05,5", "Недопустимый символ \"\u00a0\" в строке <12\u00a05.5>."},
        {"1E30", "Ошибка: слишком большое число 1E30"},
        {"1e", "Недопустимый символ \"\" в строке <1e>."},
    };
    for (const auto &c : cases) {
        Currency value;
        EXPECT_EQ(ParseCurrencyText(QString::fromUtf8(c.text), value, u',', kNbsp).Message,
                  QString::fromUtf8(c.message));
    }
}

TEST(TextHelpers, DoublesAndOtherSeparators)
{
    double value = -1;
    EXPECT_EQ(ParseDoubleText(u"1 234,5", value, u',', kNbsp).Code, 0);
    EXPECT_EQ(value, 1234.5);
    // The same text is too large for Currency but fits a double, so the limit belongs to the
    // target type and not to the syntax.
    EXPECT_EQ(ParseDoubleText(u"1E30", value, u',', kNbsp).Code, 0);
    EXPECT_EQ(value, 1e30);
    value = -1;
    EXPECT_EQ(ParseDoubleText(u"1E400", value, u',', kNbsp).Code, -1); // no infinity reaches a value
    EXPECT_EQ(value, -1);
    // A number too small for a double is read as 0 with success; only overflow is refused.
    EXPECT_EQ(ParseDoubleText(u"1E-5000", value, u',', kNbsp).Code, 0);
    EXPECT_EQ(value, 0);

    // With a point between thousands the decimal comma is not swallowed.
    EXPECT_EQ(ParseDoubleText(u"1.234,5", value, u',', u'.').Code, 0);
    EXPECT_EQ(value, 1234.5);
    // A blank is a plain character when another thousands separator is set.
    EXPECT_EQ(ParseDoubleText(u"1 234", value, u'.', u',').Code, 2);
    EXPECT_EQ(ParseDoubleText(u"1,234.5", value, u'.', u',').Code, 0);
    EXPECT_EQ(value, 1234.5);
    // Nothing but separators is refused, not read as zero.
    value = -1;
    const TNumberTextResult blanks = ParseDoubleText(u"   ", value, u',', kNbsp);
    // The code is 1 here, not the length plus one as for other texts that end too early.
    EXPECT_EQ(blanks.Code, 1);
    EXPECT_EQ(value, -1);
}

TEST(TextHelpers, TextToCurrencyReportsThroughTheMessageService)
{
    // Must exist before the first conversion, since the counts below are of the messages it has
    // collected.
    ScriptedMessageService messages;
    Currency value = Currency::FromInt(5);
    EXPECT_EQ(TextToCurrency(value, QStringLiteral("1 234,5")), 0);
    EXPECT_EQ(value, Currency::FromDouble(1234.5));
    EXPECT_EQ(messages.Count(), 0);

    // The return value is the parser's code, here the position of 'a'. A bad character is reported
    // as a warning, while the -1 for an oversized number below gets the error caption.
    EXPECT_EQ(TextToCurrency(value, QStringLiteral("12a")), 3);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last().Caption, QStringLiteral("Предупреждение"));
    EXPECT_EQ(messages.Last().Kind, mdtWarning);

    EXPECT_EQ(TextToCurrency(value, QStringLiteral("1E30")), -1);
    ASSERT_EQ(messages.Count(), 2);
    EXPECT_EQ(messages.Last().Caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(messages.Last().Text, QStringLiteral("Ошибка: слишком большое число 1E30"));
    // Still the value of the first call, after two refused texts.
    EXPECT_EQ(value, Currency::FromDouble(1234.5));

    double d = 0;
    EXPECT_EQ(TextToDouble(d, QStringLiteral("-")), 2);
    EXPECT_EQ(messages.Last().Text, QStringLiteral("Недопустимый символ \"-\""));
}

TEST(TextHelpers, CharacterTests)
{
    EXPECT_TRUE(IsDigitChar(u'7'));
    EXPECT_FALSE(IsDigitChar(QChar(0xFF11))); // full-width one
    EXPECT_FALSE(IsDigitChar(QChar(0x0661)));  // Arabic-Indic one
    EXPECT_TRUE(IsLetterChar(u'Ж'));
    EXPECT_TRUE(IsLetterChar(u'я'));
    EXPECT_TRUE(IsLetterChar(u'q'));
    // Ё and ё lie outside the unbroken Unicode run from А to я, and IsLetterChar does not count
    // them, although WideCharToAnsi below does convert ё.
    EXPECT_FALSE(IsLetterChar(u'Ё'));
    EXPECT_FALSE(IsLetterChar(u'ё'));
    EXPECT_FALSE(IsLetterChar(u'5'));
    EXPECT_FALSE(IsLetterChar(QChar(0x4E2D)));
    EXPECT_TRUE(IsCyrillicChar(u'А'));
    EXPECT_FALSE(IsLatinLetter(u'А')); // Cyrillic, not Latin
    // 184 is the place of ё in Windows-1251.
    EXPECT_EQ(WideCharToAnsi(u'ё'), 184);
    EXPECT_EQ(CountChar(u"a,b,,c", u','), 3);
    EXPECT_EQ(CountChar(u"", u','), 0);
    EXPECT_EQ(FloatSign(-0.5L), -1);
    EXPECT_EQ(FloatSign(0.0L), 0);
    EXPECT_EQ(FloatSign(2.0L), 1);
    EXPECT_TRUE(HasAnyBits(0x0110, 0x0100));
    EXPECT_FALSE(HasAnyBits(0x0110, 0x0001));
}

TEST(TextHelpers, CharacterSets)
{
    // A set keeps neither order nor repeats, so the text comes back in ascending byte order. The
    // second argument of StrToCharSet decides whether a blank becomes a member or is skipped.
    EXPECT_EQ(CharSetToStr(StrToCharSet("cab", false)), QByteArray("abc"));
    EXPECT_EQ(CharSetToStr(StrToCharSet("b a", false)), QByteArray("ab"));
    EXPECT_EQ(CharSetToStr(StrToCharSet("b a", true)), QByteArray(" ab"));
    // The length is given explicitly. Bytes sort as unsigned values, which puts 0xFF last and not
    // before 0x01.
    EXPECT_EQ(CharSetToStr(AnsiStrToCharSet(QByteArray("\xff\x01 ", 3))), QByteArray("\x01 \xff", 3));
    EXPECT_EQ(CharSetToStr(TSysCharSet()), QByteArray());
}

TEST(TextHelpers, WordsAndCutting)
{
    const TSysCharSet seps = StrToCharSet(" ,", true);
    // Positions count from 1, which leaves 0 free to mean that there is no such word. In "  ab,
    // cd" the words start at 3 and 7.
    EXPECT_EQ(NthWordPosition(1, u"  ab, cd", seps), 3);
    EXPECT_EQ(NthWordPosition(2, u"  ab, cd", seps), 7);
    EXPECT_EQ(NthWordPosition(3, u"  ab, cd", seps), 0);
    EXPECT_EQ(ExtractNthWord(2, u"  ab, cd", seps), QStringLiteral("cd"));
    EXPECT_EQ(ExtractNthWord(3, u"  ab, cd", seps), QString());

    // The limit counts the letters of the words without the blanks between them: "один два" has 4
    // + 3 = 7 and passes a limit of 7, though it is 8 characters long. Cutting stops at the first
    // word that does not fit, so a long first word gives an empty result even if a later one is
    // short enough.
    const struct {
        const char *text;
        int maxLen;
        const char *expected;
    } cases[] = {
        {"один два три", 7, "один два"},
        {"один два три", 6, "один"},
        {"один два три", 100, "один два три"},
        {"один,  два!три", 100, "один два три"},
        {"", 10, ""},
        {" ,.; ", 10, ""},
        {"длинноеслово два", 5, ""},
        {"a\xe2\x80\x94" "b c", 10, "a\xe2\x80\x94" "b c"}, // a dash above 255 is no separator
    };
    for (const auto &c : cases)
        EXPECT_EQ(CutToWords(QString::fromUtf8(c.text), c.maxLen), QString::fromUtf8(c.expected)) << c.text;
}

TEST(TextHelpers, FlagSetsAndModes)
{
    TEcoFlags flags{efTOTAL, efSUB};
    SetEcoFlags(flags, TEcoFlags(), false);
    EXPECT_EQ(flags, (TEcoFlags{efTOTAL, efSUB}));
    SetEcoFlags(flags, TEcoFlags{efNDS}, true);
    EXPECT_TRUE(flags.Contains(efNDS));
    SetEcoFlags(flags, TEcoFlags{efNDS, efTOTAL}, false);
    EXPECT_EQ(flags, TEcoFlags{efSUB});

    EXPECT_TRUE(EcoFlagsIntersect(TEcoFlags{efSUB, efTAX}, TEcoFlags{efTAX}));
    EXPECT_FALSE(EcoFlagsIntersect(TEcoFlags{efSUB}, TEcoFlags{efTAX}));
    // An empty second set intersects nothing, yet below it counts as contained in any set.
    EXPECT_FALSE(EcoFlagsIntersect(TEcoFlags{efSUB}, TEcoFlags()));
    EXPECT_TRUE(EcoFlagsContain(TEcoFlags{efSUB, efTAX}, TEcoFlags{efTAX}));
    EXPECT_TRUE(EcoFlagsContain(TEcoFlags{efSUB}, TEcoFlags()));
    EXPECT_FALSE(EcoFlagsContain(TEcoFlags{efSUB}, TEcoFlags{efSUB, efTAX}));

    // With both flags set, the material mode takes precedence over the semi-product mode.
    EXPECT_EQ(GetOwnProductMode(TEcoFlags{efPRODUCTASMATERIAL, efSEMIPRODUCT}), opmASMATERIAL);
    EXPECT_EQ(GetOwnProductMode(TEcoFlags{efSEMIPRODUCT}), opmSEMIPRODUCT);
    EXPECT_EQ(GetOwnProductMode(TEcoFlags{efTOTAL}), opmNONE);
    EXPECT_TRUE(SameAnalysisType({atIndex, btPrev}, {atIndex, btPrev}));
    EXPECT_FALSE(SameAnalysisType({atIndex, btPrev}, {atIndex, btFirst}));
}

TEST(TextHelpers, FixedBuffersStayWithinTheirBounds)
{
    char buffer[8];
    // The filler makes a write beyond the terminator visible: three characters and the zero take
    // indexes 0 to 3, so index 4 must still hold 'X'.
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_STREQ(StrPLCopyAnsi(buffer, u"Привет", 3), "\xcf\xf0\xe8");
    EXPECT_EQ(buffer[4], 'X');
    // The limit is for the whole string and not for the added part: three characters are there
    // already, so only "ab" fits into 5.
    StrPLCatAnsi(buffer, u"abcdef", 5);
    EXPECT_STREQ(buffer, "\xcf\xf0\xe8" "ab");
    StrPLCatAnsi(buffer, u"zz", 5); // already full
    EXPECT_STREQ(buffer, "\xcf\xf0\xe8" "ab");
    // Here the number is the size of the buffer including the terminator, so 8 bytes hold seven
    // characters. The limit of StrPLCopyAnsi leaves the terminator out.
    EXPECT_STREQ(StrPCopyAnsi(buffer, sizeof buffer, u"0123456789"), "0123456");
    EXPECT_STREQ(StrPCopyAnsi(buffer, sizeof buffer, u"ok"), "ok");
    EXPECT_STREQ(StrPLCopyAnsi(buffer, u"x", -4), "");
}

TEST(TextHelpers, StoredDatesHelpAndErrors)
{
    // The text shows the day before the stored date, across month and year ends: 1 April is
    // printed as 31 March.
    EXPECT_EQ(KvorDateToStr(EncodeDate(2012, 4, 1)), QStringLiteral("31.03.2012"));
    EXPECT_EQ(KvorDateToStr(EncodeDate(2013, 1, 1)), QStringLiteral("31.12.2012"));
    EXPECT_TRUE(GetHelpFileName().endsWith(QStringLiteral("/core_tests.chm")));
    const ENotRealizedException error(QStringLiteral("Export"));
    EXPECT_EQ(error.Message(), QStringLiteral("Функция \"Export\" еще не реализована"));
    WaitProcessingMessages(0); // processes once and returns
    // Nothing is compared here; the call passes by returning, as a negative wait must not block.
    WaitProcessingMessages(-5);
}
