/*
 * Checks a money type that counts ten-thousandths in a signed 64-bit integer, so raw 10000 is one
 * whole unit. Most cases are given and compared as raw counts, which keeps floating point and text
 * out of the comparison. Two rounding rules live side by side: arithmetic and conversion from
 * floating point send ties to the even neighbour, while ToString sends them away from zero. A
 * result outside the 64-bit range raises EOverflow instead of wrapping.
 */
#include "core/Currency.h"
#include "core/Exceptions.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

Currency Raw(qint64 raw) { return Currency::FromRaw(raw); }

constexpr qint64 kMinRaw = std::numeric_limits<qint64>::min();
constexpr qint64 kMaxRaw = std::numeric_limits<qint64>::max();

TEST(Currency, SumsAreExact)
{
    // 0.1 + 0.2 is not 0.3 in binary floating point; in the money type it is.
    EXPECT_EQ((Currency::FromDouble(0.1) + Currency::FromDouble(0.2)).Raw(), 3000);
    // A default amount is zero. After 100000 additions of the smallest unit the total must be
    // exactly 10.0000, with no drift.
    Currency total;
    for (int i = 0; i < 100000; ++i)
        total += Raw(1);
    EXPECT_EQ(total.Raw(), 100000);
    EXPECT_EQ((total - Raw(1)).Raw(), 99999);
}

struct BinaryCase {
    qint64 a, b, expected;
};

// The product of two raw counts is scaled twice and has to be divided by 10000 once: 5000 × 5 =
// 25000 gives 2.5 units, a tie that goes to 2, while 5000 × 15 gives 7.5 and goes to 8. In the
// last row the product before that division does not fit in 64 bits, though the result does.
TEST(Currency, ProductsRoundTiesToEven)
{
    const BinaryCase cases[] = {
        {5000, 5, 2},             // 0.5 × 0.0005 = 0.00025 → 0.0002
        {5000, 15, 8},            // 0.5 × 0.0015 = 0.00075 → 0.0008
        {-5000, 5, -2},
        {-5000, 15, -8},
        {25000, 10001, 25002},    // 2.5 × 1.0001 = 2.50025 → 2.5002
        {25000, 10003, 25008},    // 2.50075 → 2.5008
        {12345, 12345, 15240},    // 1.52399025, no tie
        {kMinRaw, 10000, kMinRaw},// the minimum times one stays representable
    };
    for (const auto &c : cases)
        EXPECT_EQ((Raw(c.a) * Raw(c.b)).Raw(), c.expected) << c.a << " * " << c.b;

    EXPECT_EQ((Raw(5) * 0.5).Raw(), 2);
    EXPECT_EQ((Raw(15) * 0.5).Raw(), 8);
}

// The dividend is scaled up before the division: 5 × 10000 / 20000 = 2.5 units goes to 2, and 15
// gives 7.5, which goes to 8.
TEST(Currency, QuotientsRoundTiesToEven)
{
    const BinaryCase cases[] = {
        {5, 20000, 2},            // 0.0005 / 2 → 0.0002
        {15, 20000, 8},           // 0.0015 / 2 → 0.0008
        {-5, 20000, -2},
        {10000, 30000, 3333},     // 1/3
        {20000, 30000, 6667},     // 2/3
        {-20000, 30000, -6667},
    };
    for (const auto &c : cases)
        EXPECT_EQ((Raw(c.a) / Raw(c.b)).Raw(), c.expected) << c.a << " / " << c.b;

    EXPECT_EQ((Raw(5) / 2.0).Raw(), 2);
    EXPECT_EQ((Raw(15) / 2.0).Raw(), 8);
    EXPECT_THROW(Raw(1) / Currency(), EZeroDivide);
    // Floating-point division would give infinity here; the money type refuses a zero divisor of
    // either kind.
    EXPECT_THROW(Raw(1) / 0.0, EZeroDivide);
}

TEST(Currency, FromDoubleRoundsInExtendedPrecisionTiesToEven)
{
    struct Case {
        double value;
        qint64 expected;
    } const cases[] = {
        {0.03125, 312},    // exactly 312.5 units: tie to even
        {0.09375, 938},    // exactly 937.5 units
        {-0.03125, -312},
        {1.23456, 12346},
        {2.675, 26750},    // the binary value lies just below, still nearest 26750
        // 0.00015 lies just below 1.5 units; a double product would round it up
        // to 1.5 and then to 2, the extended product keeps it below the tie.
        {0.00015, 1},
        {-922337203685477.0, -9223372036854770000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Currency::FromDouble(c.value).Raw(), c.expected) << c.value;
}

TEST(Currency, RoundHalfEvenToInt64KeepsTiesAndTheWholeRange)
{
    // The smallest positive long double checks that a value barely off zero is neither rounded up
    // to 1 nor down to -1.
    const long double denormal = std::numeric_limits<long double>::denorm_min();
    struct Case {
        long double value;
        qint64 expected;
    } const cases[] = {
        {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-0.5L, 0}, {-1.5L, -2}, {-2.5L, -2},
        {0.4999999999999999999L, 0}, {-0.5000000000000000001L, -1},
        {denormal, 0}, {-denormal, 0}, {-0.0L, 0},
        {4503599627370497.5L, 4503599627370498},    // a tie past the whole doubles
        {9223372036854775806.5L, 9223372036854775806},
        {9223372036854775807.0L, kMaxRaw},
        {-9223372036854775807.5L, kMinRaw},        // the tie goes to the even end, still in range
        {-9223372036854775808.0L, kMinRaw},
    };
    // The long literals need a long double with a 64-bit mantissa; held as a plain double,
    // 9223372036854775806.5 would already be 2^63 and out of range.
    for (const auto &c : cases)
        EXPECT_EQ(RoundHalfEvenToInt64(c.value), c.expected) << double(c.value);
    // Quarters about zero and about large whole numbers, against the rounding
    // of the C library.
    for (const long double base : {0.0L, 1e6L, -1e6L, 4503599627370496.0L, -4611686018427387904.0L})
        for (int quarter = -40; quarter <= 40; ++quarter) {
            const long double value = base + quarter / 4.0L;
            // Both sides receive the same stored value, so a quarter lost to the size of the base
            // does no harm. The comparison relies on the default rounding mode, in which nearbyint
            // sends ties to even.
            EXPECT_EQ(RoundHalfEvenToInt64(value), qint64(std::nearbyint(value))) << double(value);
        }

    EXPECT_THROW(RoundHalfEvenToInt64(9223372036854775807.5L), EOverflow);   // rounds to 2^63
    EXPECT_THROW(RoundHalfEvenToInt64(9223372036854775808.0L), EOverflow);
    EXPECT_THROW(RoundHalfEvenToInt64(-9223372036854775809.0L), EOverflow);
    EXPECT_THROW(RoundHalfEvenToInt64(std::numeric_limits<long double>::quiet_NaN()), EOverflow);
    EXPECT_THROW(RoundHalfEvenToInt64(std::numeric_limits<long double>::infinity()), EOverflow);
}

TEST(Currency, OverflowRaisesEOverflow)
{
    EXPECT_THROW(Raw(kMaxRaw) + Raw(1), EOverflow);
    EXPECT_THROW(Raw(kMinRaw) - Raw(1), EOverflow);
    // The range reaches one unit further below zero than above, so the minimum has no positive
    // counterpart.
    EXPECT_THROW(-Raw(kMinRaw), EOverflow);
    // Raw -10000 is minus one, so this division is a negation of the minimum and overflows in the
    // same way.
    EXPECT_THROW(Raw(kMinRaw) / Raw(-10000), EOverflow);
    // Each factor is 10^8 whole units; their product needs 10^20 raw units, while the limit is
    // about 9.2 × 10^18.
    EXPECT_THROW(Raw(1000000000000) * Raw(1000000000000), EOverflow);
    EXPECT_THROW(Raw(kMaxRaw) * 2.0, EOverflow);
    // The whole number fits in 64 bits, but multiplied by 10000 it becomes 10^19 and does not.
    EXPECT_THROW(Currency::FromInt(1000000000000000), EOverflow);
    EXPECT_THROW(Currency::FromDouble(1e15), EOverflow);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EOverflow);
    EXPECT_THROW(Currency::FromDouble(-std::numeric_limits<double>::infinity()), EOverflow);
    EXPECT_EQ((-Raw(kMaxRaw)).Raw(), kMinRaw + 1);
}

TEST(Currency, ToStringFromIntegerDigits)
{
    const QChar nbsp(0x00A0);
    struct Case {
        qint64 raw;
        int decimals;
        QChar thousands;
        QString expected;
    } const cases[] = {
        {12345678, 4, nbsp, QStringLiteral("1\u00A0234,5678")},
        {12345678, 2, nbsp, QStringLiteral("1\u00A0234,57")},
        {9990000, 0, nbsp, QStringLiteral("999")},
        {10000000, 0, nbsp, QStringLiteral("1\u00A0000")},
        {100000000, 1, u' ', QStringLiteral("10 000,0")},
        {-12345678901234, 4, u' ', QStringLiteral("-1 234 567 890,1234")},
        {12345678, 2, QChar(), QStringLiteral("1234,57")},
        // Dropped digits round half away from zero.
        {15000, 0, QChar(), QStringLiteral("2")},
        {25000, 0, QChar(), QStringLiteral("3")},
        {-25000, 0, QChar(), QStringLiteral("-3")},
        {125, 2, QChar(), QStringLiteral("0,01")},
        {-50, 2, QChar(), QStringLiteral("-0,01")},
        {99995, 2, QChar(), QStringLiteral("10,00")},    // the carry reaches the whole part
        // A value that rounds to zero shows no minus sign.
        {-4, 3, QChar(), QStringLiteral("0,000")},
        {-4, 0, QChar(), QStringLiteral("0")},
        {kMaxRaw, 4, QChar(), QStringLiteral("922337203685477,5807")},
        {kMinRaw, 4, u' ', QStringLiteral("-922 337 203 685 477,5808")},
        {kMinRaw, 2, QChar(), QStringLiteral("-922337203685477,58")},
        {kMinRaw, 0, QChar(), QStringLiteral("-922337203685478")},
    };
    // A null thousands character turns grouping off. The minimum is in the table because its
    // digits must be produced although it cannot be negated as a 64-bit number.
    for (const auto &c : cases)
        EXPECT_EQ(Raw(c.raw).ToString(c.decimals, u',', c.thousands), c.expected) << c.raw;

    // Without arguments the text has all four decimals after a dot.
    EXPECT_EQ(Raw(-12345).ToString(), QStringLiteral("-1.2345"));
}

} // namespace
