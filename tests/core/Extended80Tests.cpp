#include "core/Extended80.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

QByteArray Encode(double v)
{
    unsigned char b[10];
    Extended80::FromDouble(v, b);
    return QByteArray(reinterpret_cast<const char *>(b), 10).toHex(' ');
}

double Decode(const QByteArray &hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    return Extended80::ToDouble(reinterpret_cast<const unsigned char *>(b.constData()));
}

TEST(Extended80, KnownEncodings)
{
    struct Case {
        double value;
        const char *bytes;
    };
    const Case cases[] = {
        {1.0, "00 00 00 00 00 00 00 80 ff 3f"},
        {-2.5, "00 00 00 00 00 00 00 a0 00 c0"},
        {0.0, "00 00 00 00 00 00 00 00 00 00"},
        {-0.0, "00 00 00 00 00 00 00 00 00 80"},
        {41000.0, "00 00 00 00 00 00 28 a0 0e 40"},
        {std::numeric_limits<double>::infinity(), "00 00 00 00 00 00 00 80 ff 7f"},
        {-std::numeric_limits<double>::infinity(), "00 00 00 00 00 00 00 80 ff ff"},
        // The least double denormal, 2^-1074, is a normal extended value.
        {std::numeric_limits<double>::denorm_min(), "00 00 00 00 00 00 00 80 cd 3b"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Encode(c.value), QByteArray(c.bytes));
        const double back = Decode(c.bytes);
        EXPECT_EQ(std::bit_cast<quint64>(back), std::bit_cast<quint64>(c.value));
    }
}

TEST(Extended80, DoublesRoundTripExactly)
{
    std::mt19937_64 rng(12345);
    for (int i = 0; i < 200000; ++i) {
        const quint64 bits = rng();
        const double v = std::bit_cast<double>(bits);
        unsigned char b[10];
        Extended80::FromDouble(v, b);
        const double back = Extended80::ToDouble(b);
        if (std::isnan(v))
            ASSERT_TRUE(std::isnan(back));
        else
            ASSERT_EQ(std::bit_cast<quint64>(back), bits) << v;
    }
    for (double v : {DBL_MAX, -DBL_MAX, DBL_MIN, DBL_MIN / 3, 1e-310, 0.1, 1.0 / 3})
        EXPECT_EQ(Decode(Encode(v)), v);
}

TEST(Extended80, NarrowingRoundsAndSaturates)
{
    // 1 + 2^-53 is a tie between 1 and 1 + 2^-52: ties go to even (1).
    EXPECT_EQ(Decode("00 04 00 00 00 00 00 80 ff 3f"), 1.0);
    // 1 + 3·2^-53 is a tie between 1 + 2^-52 and 1 + 2^-51: even is 1 + 2^-51.
    EXPECT_EQ(Decode("00 0c 00 00 00 00 00 80 ff 3f"), 1.0 + std::ldexp(1.0, -51));
    // Just above the tie rounds up.
    EXPECT_EQ(Decode("01 04 00 00 00 00 00 80 ff 3f"), 1.0 + std::ldexp(1.0, -52));
    // All 64 significand bits set rounds up into the next binade: 2.
    EXPECT_EQ(Decode("ff ff ff ff ff ff ff ff ff 3f"), 2.0);
    // Beyond the double range: infinity; below half the least denormal: zero.
    EXPECT_EQ(Decode("00 00 00 00 00 00 00 80 ff 43"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Decode("00 00 00 00 00 00 00 80 00 80"), -0.0);
    EXPECT_TRUE(std::signbit(Decode("00 00 00 00 00 00 00 80 00 80")));
    // Exactly half the least denormal is a tie to zero; a little more gives the denormal.
    EXPECT_EQ(Decode("00 00 00 00 00 00 00 80 cc 3b"), 0.0);
    EXPECT_EQ(Decode("00 00 00 00 00 00 00 c0 cc 3b"), std::numeric_limits<double>::denorm_min());
    // NaN stays NaN, also when its payload lies below the bits a double keeps.
    EXPECT_TRUE(std::isnan(Decode("00 00 00 00 00 00 00 c0 ff 7f")));
    EXPECT_TRUE(std::isnan(Decode("01 00 00 00 00 00 00 80 ff 7f")));
    // An extended denormal far below the double range is zero.
    EXPECT_EQ(Decode("01 00 00 00 00 00 00 00 00 00"), 0.0);
}

#if defined(__x86_64__) || defined(__i386__)
// On x86 the hardware's own narrowing is an independent oracle for canonical
// extended values (integer bit set, or exponent 0).
TEST(Extended80, NarrowingAgreesWithTheHardware)
{
    static_assert(LDBL_MANT_DIG == 64);
    std::mt19937_64 rng(777);
    for (int i = 0; i < 300000; ++i) {
        unsigned char b[16] = {};
        const quint64 sig = rng();
        std::memcpy(b, &sig, 8);
        // Exponents near the double range are the interesting ones.
        const unsigned exp = i % 4 == 0 ? unsigned(rng() & 0x7FFF) : unsigned(15300 + rng() % 2200);
        const unsigned se = exp | (rng() & 1 ? 0x8000u : 0u);
        b[8] = static_cast<unsigned char>(se);
        b[9] = static_cast<unsigned char>(se >> 8);
        if ((exp != 0 && !(b[7] & 0x80)) || exp == 0x7FFF)
            b[7] |= 0x80; // skip unnormals and test the special exponent separately
        if (exp == 0x7FFF)
            continue;
        long double ld;
        std::memcpy(&ld, b, sizeof ld);
        const double expected = static_cast<double>(ld);
        const double got = Extended80::ToDouble(b);
        ASSERT_EQ(std::bit_cast<quint64>(got), std::bit_cast<quint64>(expected))
            << QByteArray(reinterpret_cast<const char *>(b), 10).toHex(' ').constData();
    }
}
#endif

} // namespace
