/*
 * Pins down the text that Format builds from a format string, typed arguments and a set of
 * separators. Most tests fill a table of rows, and Check compares the whole result of each, so
 * padding, sign and separators count. Malformed formats and unsuitable arguments go through a loop
 * of their own that expects an EConvertError with an exact message. The last test changes the
 * settings used by calls that pass none, and has to put them back.
 */
#include "core/FormatStrings.h"
#include "core/Exceptions.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

const TFormatSettings kRussian{u',', QChar(0x00A0)};
const TFormatSettings kPoint{u'.', u','};
// A null QChar as thousand separator turns grouping off: %.2n of 1234.5 gives 1234.50 here and
// 1,234.50 with kPoint.
const TFormatSettings kNoGrouping{u'.', QChar()};

struct Case {
    const char *format;
    std::vector<TFormatArg> args;
    QString expected;
    const TFormatSettings *settings = &kRussian;
};

void Check(const std::vector<Case> &cases)
{
    for (const auto &c : cases) {
        const QString format = QString::fromUtf8(c.format);
        // The exception is caught inside the loop, so a row that raises is reported with its
        // format and the rows after it still run.
        try {
            EXPECT_EQ(Format(format, c.args, *c.settings), c.expected) << c.format;
        } catch (const Exception &e) {
            ADD_FAILURE() << c.format << ": " << e.what();
        }
    }
}

const QString nb(QChar(0x00A0));

TEST(FormatStrings, IntegersAndTexts)
{
    // Precision sets the least number of digits and does not count the sign, so %.5d of -12 gives
    // -00012. Unsigned and hex forms follow the width of the argument: -1 as int gives 4294967295,
    // as qint64 18446744073709551615.
    Check({
        {"%d", {42}, "42"},
        {"%D", {-42}, "-42"},
        {"[%5d]", {42}, "[   42]"},
        {"[%-5d]", {42}, "[42   ]"},
        {"%.5d", {-12}, "-00012"},
        {"%.3d", {12345}, "12345"},
        {"%d", {std::numeric_limits<qint64>::min()}, "-9223372036854775808"},
        {"%u", {-1}, "4294967295"},
        {"%u", {qint64(-1)}, "18446744073709551615"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%X", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
        {"%s", {"Отчёт"}, "Отчёт"},
        {"[%6s]", {QStringLiteral("abc")}, "[   abc]"},
        {"[%-6s]", {QStringLiteral("abc")}, "[abc   ]"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%s%s", {QChar(u'Я'), u'!'}, "Я!"},
    });
}

TEST(FormatStrings, IndexStarAndPercent)
{
    // An explicit index also moves the position for what follows: after %1:s and %0:s a plain %s
    // takes argument 1, hence "b a b". Stars draw on the same sequence, width first, then
    // precision, then the value, so %1:*.*f skips the leading 0 and uses 6, 1 and 2.25.
    Check({
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%s %s %0:s", {"a", "b"}, "a b a"},
        {"[%*d]", {5, 42}, "[   42]"},
        {"[%-*d]", {4, 7}, "[7   ]"},
        {"[%*d]", {-4, 7}, "[7   ]"},
        {"%.*f", {3, 1.5}, "1,500"},
        {"%1:*.*f", {0, 6, 1, 2.25}, "   2,3"},
        {"100%%", {}, "100%"},
        {"%%s", {}, "%s"},
        {"Итого: %s", {"1"}, "Итого: 1"},
    });
}

TEST(FormatStrings, FloatsRoundHalfAwayFromTheirDecimalDigits)
{
    // In %e the precision counts significant digits, so %.3e of -0.00012345 keeps 1,23. %g turns
    // to an exponent when the whole part needs more digits than the precision allows, as 1234.5
    // does at three. The 1.0L row needs a long double wider than double, or it would print the
    // digits of the row above it.
    Check({
        {"%f", {1234.5}, "1234,50"},
        {"%.0f", {0.5}, "1"},
        {"%.0f", {-0.5}, "-1"},
        {"%.2f", {0.125}, "0,13"},            // an exact binary tie goes away from zero
        {"%.2f", {2.675}, "2,67"},            // the double lies below 2.675
        {"%.2f", {-0.001}, "0,00"},           // no minus on a shown zero
        {"%.1f", {9.96}, "10,0"},
        {"[%8.2f]", {3.14159}, "[    3,14]"},
        {"%n", {1234567.891}, "1" + nb + "234" + nb + "567,89"},
        {"%.0n", {999.5}, "1" + nb + "000"},
        {"%n", {-1234.5}, "-1" + nb + "234,50"},
        {"%.3n", {0.0}, "0,000"},
        {"%.2n", {1234.5}, "1,234.50", &kPoint},
        {"%.2n", {1234.5}, "1234.50", &kNoGrouping},
        {"%.2f", {1234.5}, "1234.50", &kPoint},
        {"%e", {1234.5}, "1,23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1,23E-004"},
        {"%.2e", {9.96}, "1,0E+001"},
        {"%.1e", {5.0}, "5E+000"},
        {"%e", {0.0}, "0,00000000000000E+000"},
        {"%g", {1234.5}, "1234,5"},
        {"%g", {0.1}, "0,1"},
        {"%g", {1.0 / 3}, "0,333333333333333"},
        {"%.18g", {1.0 / 3}, "0,333333333333333315"},    // the double's own digits
        {"%.18g", {1.0L / 3}, "0,333333333333333333"},   // an extended argument keeps its precision
        {"%g", {0.00001}, "0,00001"},
        {"%g", {0.000001}, "1E-006"},
        {"%g", {123456789012345.0}, "123456789012345"},
        {"%g", {1e15}, "1E015"},
        {"%.3g", {1234.5}, "1,23E003"},
        {"%g", {-2.5e-10}, "-2,5E-010"},
        {"%f", {std::numeric_limits<double>::quiet_NaN()}, "NAN"},
        {"%g", {-std::numeric_limits<double>::infinity()}, "-INF"},
        {"%.2f", {1e20}, "1E020"},              // no fixed form beyond 18 whole digits
    });
}

TEST(FormatStrings, MoneyFromItsIntegerDigits)
{
    // One raw unit is a ten-thousandth, so the largest value is 922337203685477.5807. The
    // magnitude of the smallest is one raw unit more and does not fit in qint64, so negating it in
    // that type would overflow.
    const Currency max = Currency::FromRaw(std::numeric_limits<qint64>::max());
    const Currency min = Currency::FromRaw(std::numeric_limits<qint64>::min());
    Check({
        {"%.2f", {Currency::FromRaw(25)}, "0,00"},
        {"%.3f", {Currency::FromRaw(25)}, "0,003"},     // 0.0025: half away from zero
        {"%.3f", {Currency::FromRaw(-25)}, "-0,003"},
        {"%.2f", {Currency::FromRaw(26750)}, "2,68"},   // money 2.675 is exact
        {"%.6f", {Currency::FromInt(1) + Currency::FromRaw(5000)}, "1,500000"},
        {"%.4f", {max}, "922337203685477,5807"},         // beyond a double's digits
        {"%.4n", {min}, "-922" + nb + "337" + nb + "203" + nb + "685" + nb + "477,5808"},
        {"%.2n", {Currency::FromRaw(123456789012345678)}, "12" + nb + "345" + nb + "678" + nb + "901" + nb + "234,57"},
        {"%e", {Currency::FromRaw(12345)}, "1,23450000000000E+000"},
        {"%g", {Currency::FromRaw(12345)}, "1,2345"},
        {"%g", {Currency()}, "0"},
        {"%.0n", {Currency::FromInt(-1000)}, "-1" + nb + "000"},
    });
}

TEST(FormatStrings, BadFormatsAndMismatchedArgumentsRaiseEConvertError)
{
    struct Bad {
        const char *format;
        std::vector<TFormatArg> args;
        bool missing; // "No argument" rather than "invalid"
    };
    // Arguments are not converted to fit: %f refuses the integer 1 and %d refuses 1.5. In the last
    // row the star uses up the 5, which leaves no value for %d, so the argument counts as missing.
    const Bad bad[] = {
        {"%d", {1.5}, false},
        {"%d", {Currency()}, false},
        {"%d", {"7"}, false},
        {"%f", {1}, false},
        {"%n", {"1"}, false},
        {"%s", {1}, false},
        {"%s", {1.0}, false},
        {"%q", {1}, false},
        {"abc%", {}, false},
        {"%5", {1}, false},
        {"%:d", {1}, false},
        {"%*d", {"x", 1}, false},
        {"%99999d", {1}, false},
        {"%*d", {100000, 1}, false},
        {"%d %d", {1}, true},
        {"%2:d", {1, 2}, true},
        {"%s", {}, true},
        {"%*d", {5}, true},
    };
    for (const auto &b : bad) {
        const QString format = QString::fromUtf8(b.format);
        try {
            Format(format, b.args, kRussian);
            ADD_FAILURE() << b.format << " was accepted";
        } catch (const EConvertError &e) {
            const QString expected = b.missing
                ? QStringLiteral("No argument for format '%1'").arg(format)
                : QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format);
            EXPECT_EQ(e.Message(), expected);
        }
    }
}

TEST(FormatStrings, DefaultSettingsAreTheProgramsRussianOnes)
{
    TFormatSettings &fs = DefaultFormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, u',');
    EXPECT_EQ(fs.ThousandSeparator, QChar(0x00A0));
    EXPECT_EQ(Format(QStringLiteral("%.1n"), {12345.25}), "12" + nb + "345,3");
    // fs refers to the shared settings, so the change below reaches later Format calls. Without
    // the restored copy, tests run afterwards in this process would see a point as decimal
    // separator.
    const TFormatSettings saved = fs;
    fs.DecimalSeparator = u'.';
    EXPECT_EQ(Format(QStringLiteral("%.1f"), {0.25}), QStringLiteral("0.3"));
    fs = saved;
}

} // namespace
