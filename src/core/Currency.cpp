/*
 * Implements the money operations that are not inline, working on the raw count of
 * ten-thousandths. Products and quotients go through long double into RoundHalfEvenToInt64, which
 * raises EOverflow for a result out of range, while FromInt and negation stay in integers and test
 * the range themselves. ToString also uses integers alone, but rounds half away from zero.
 */
#include "core/Currency.h"

#include "core/Exceptions.h"

#include <limits>

void RaiseCurrencyOverflow()
{
    throw EOverflow(QStringLiteral("Floating point overflow"));
}

namespace {

[[noreturn]] void RaiseZeroDivide()
{
    throw EZeroDivide(QStringLiteral("Floating point division by zero"));
}

} // namespace

Currency Currency::FromInt(qint64 whole)
{
    qint64 raw = 0;
    // The largest whole amount that fits is 922 337 203 685 477.
    if (__builtin_mul_overflow(whole, kScale, &raw))
        RaiseCurrencyOverflow();
    return Currency(raw);
}

Currency Currency::FromLongDouble(long double value)
{
    return Currency(RoundHalfEvenToInt64(value * kScale));
}

Currency Currency::operator-() const
{
    // The minimum has no positive counterpart in 64 bits.
    if (m_raw == std::numeric_limits<qint64>::min())
        RaiseCurrencyOverflow();
    return Currency(-m_raw);
}

Currency Currency::operator*(Currency other) const
{
    // Both raw values carry the scale, so one is divided out: 2.5 * 4 is 25000 * 40000 / 10000 =
    // 100000, or 10.0000.
    const long double product =
        static_cast<long double>(m_raw) * static_cast<long double>(other.m_raw) / kScale;
    return Currency(RoundHalfEvenToInt64(product));
}

Currency Currency::operator/(Currency other) const
{
    if (other.m_raw == 0)
        RaiseZeroDivide();
    // The scales cancel in the division, so one is multiplied back in.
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
    // A NaN divisor passes this test and ends as EOverflow in the rounding.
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
    // With 2 decimals the divisor is 100: raw 123450 leaves 1234 and rest 50, which rounds up to
    // 1235, shown as 12.35.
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
        // Going from right to left keeps the positions still to come valid.
        for (int pos = int(digits.size()) - 3; pos > 0; pos -= 3)
            digits.insert(pos, thousandSeparator);
    }
    QString text;
    // An amount rounded to zero gets no minus: raw -4 with 2 decimals gives 0.00.
    if (negative && (whole != 0 || frac != 0))
        text += u'-';
    text += digits;
    if (decimals > 0) {
        text += decimalSeparator;
        text += QString::number(frac).rightJustified(decimals, u'0');
    }
    return text;
}
