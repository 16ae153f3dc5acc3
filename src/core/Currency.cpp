#include "core/Currency.h"

#include "core/Exceptions.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace {

[[noreturn]] void RaiseOverflow()
{
    throw EOverflow(QStringLiteral("Floating point overflow"));
}

[[noreturn]] void RaiseZeroDivide()
{
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
}

} // namespace

qint64 RoundHalfEvenToInt64(long double value)
{
    // Rounded, ties to even, a value reaches 2^63 from 2^63 - 1/2 up (that
    // tie goes to the even 2^63) and passes -2^63 only from -2^63 - 1 down
    // (the long doubles there are whole). Both bounds are exact long doubles.
    // Written as one test that holds inside the bounds, it also fails for a
    // NaN (every comparison with it is false) and for the infinities.
    constexpr long double upper = 9223372036854775807.5L;
    constexpr long double lower = -9223372036854775808.0L;
    if (!(value < upper && value >= lower)) [[unlikely]]
        RaiseOverflow();
    // The x87 store rounds the value as it stores it, in the current mode,
    // which the program never changes from round-to-nearest-even. It gives
    // what nearbyint and a cast give without saving and restoring the
    // floating-point environment (~90 ns a value), and without the switch of
    // the unit's control word to truncation and back that the cast makes.
#if defined(__x86_64__) || defined(__i386__)
    qint64 result;
    asm("fistpll %0" : "=m"(result) : "t"(value) : "st");
    return result;
#else
    return static_cast<qint64>(std::rint(value));
#endif
}

Currency Currency::FromInt(qint64 whole)
{
    qint64 raw = 0;
    if (__builtin_mul_overflow(whole, kScale, &raw))
        RaiseOverflow();
    return Currency(raw);
}

Currency Currency::FromDouble(double value)
{
    // As FromLongDouble, without the call: costing converts every figure.
    return Currency(RoundHalfEvenToInt64(static_cast<long double>(value) * kScale));
}

Currency Currency::FromLongDouble(long double value)
{
    return Currency(RoundHalfEvenToInt64(value * kScale));
}

Currency Currency::operator+(Currency other) const
{
    qint64 raw = 0;
    if (__builtin_add_overflow(m_raw, other.m_raw, &raw))
        RaiseOverflow();
    return Currency(raw);
}

Currency Currency::operator-(Currency other) const
{
    qint64 raw = 0;
    if (__builtin_sub_overflow(m_raw, other.m_raw, &raw))
        RaiseOverflow();
    return Currency(raw);
}

Currency Currency::operator-() const
{
    if (m_raw == std::numeric_limits<qint64>::min())
        RaiseOverflow();
    return Currency(-m_raw);
}

Currency Currency::operator*(Currency other) const
{
    const long double product =
        static_cast<long double>(m_raw) * static_cast<long double>(other.m_raw) / kScale;
    return Currency(RoundHalfEvenToInt64(product));
}

Currency Currency::operator/(Currency other) const
{
    if (other.m_raw == 0)
        RaiseZeroDivide();
    const long double quotient =
        static_cast<long double>(m_raw) * kScale / static_cast<long double>(other.m_raw);
    return Currency(RoundHalfEvenToInt64(quotient));
}

Currency Currency::operator*(double factor) const
{
    return Currency(RoundHalfEvenToInt64(static_cast<long double>(m_raw) * factor));
}

Currency Currency::operator/(double divisor) const
{
    if (divisor == 0.0)
        RaiseZeroDivide();
    return Currency(RoundHalfEvenToInt64(static_cast<long double>(m_raw) / divisor));
}

QString Currency::ToString(int decimals, QChar decimalSeparator, QChar thousandSeparator) const
{
    decimals = qBound(0, decimals, 4);
    const bool negative = m_raw < 0;
    // Work on the magnitude as unsigned so that the minimum value is safe.
    quint64 magnitude = negative ? quint64(0) - quint64(m_raw) : quint64(m_raw);
    quint64 divisor = 1;
    for (int i = decimals; i < 4; ++i)
        divisor *= 10;
    if (divisor > 1) {
        const quint64 rest = magnitude % divisor;
        magnitude /= divisor;
        if (rest * 2 >= divisor)
            ++magnitude; // half away from zero
    }
    quint64 fracDivisor = 1;
    for (int i = 0; i < decimals; ++i)
        fracDivisor *= 10;
    const quint64 whole = magnitude / fracDivisor;
    const quint64 frac = magnitude % fracDivisor;

    QString digits = QString::number(whole);
    if (!thousandSeparator.isNull()) {
        for (int pos = int(digits.size()) - 3; pos > 0; pos -= 3)
            digits.insert(pos, thousandSeparator);
    }
    QString text;
    if (negative && (whole != 0 || frac != 0))
        text += u'-';
    text += digits;
    if (decimals > 0) {
        text += decimalSeparator;
        text += QString::number(frac).rightJustified(decimals, u'0');
    }
    return text;
}
