#pragma once
// The money type of the model: a 64-bit integer scaled by 10000 (four decimals).
// Sums and differences are exact; products and quotients are formed in extended
// floating point and rounded to four decimals, ties to even, when stored back.
// A result beyond the 64-bit range raises EOverflow.

#include <QChar>
#include <QString>
#include <QtGlobal>
#include <compare>

// Raises EOverflow: what an out-of-range money result does.
[[noreturn]] void RaiseCurrencyOverflow();

// Rounds a floating value half to even to a whole number; raises EOverflow
// when it does not fit 64 bits. Inline: costing converts every figure.
inline qint64 RoundHalfEvenToInt64(long double value)
{
    // Rounded, ties to even, a value reaches 2^63 from 2^63 - 1/2 up (that
    // tie goes to the even 2^63) and passes -2^63 only from -2^63 - 1 down
    // (the long doubles there are whole). Both bounds are exact long doubles.
    // Written as one test that holds inside the bounds, it also fails for a
    // NaN (every comparison with it is false) and for the infinities.
    constexpr long double upper = 9223372036854775807.5L;
    constexpr long double lower = -9223372036854775808.0L;
    if (!(value < upper && value >= lower)) [[unlikely]]
        RaiseCurrencyOverflow();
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
    return static_cast<qint64>(__builtin_rintl(value));
#endif
}

class Currency
{
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() noexcept = default;
    static constexpr Currency FromRaw(qint64 raw) noexcept { return Currency(raw); }
    static Currency FromInt(qint64 whole);
    // Rounds to four decimals, ties to even; NaN, infinity or a value beyond the
    // range raises EOverflow.
    static Currency FromDouble(double value)
    {
        return Currency(RoundHalfEvenToInt64(static_cast<long double>(value) * kScale));
    }
    static Currency FromLongDouble(long double value);

    constexpr qint64 Raw() const noexcept { return m_raw; }
    double ToDouble() const noexcept { return static_cast<double>(m_raw) / kScale; }
    long double ToLongDouble() const noexcept { return static_cast<long double>(m_raw) / kScale; }
    constexpr bool IsZero() const noexcept { return m_raw == 0; }

    Currency operator+(Currency other) const
    {
        qint64 raw = 0;
        if (__builtin_add_overflow(m_raw, other.m_raw, &raw)) [[unlikely]]
            RaiseCurrencyOverflow();
        return Currency(raw);
    }
    Currency operator-(Currency other) const
    {
        qint64 raw = 0;
        if (__builtin_sub_overflow(m_raw, other.m_raw, &raw)) [[unlikely]]
            RaiseCurrencyOverflow();
        return Currency(raw);
    }
    Currency operator-() const;
    Currency &operator+=(Currency other) { return *this = *this + other; }
    Currency &operator-=(Currency other) { return *this = *this - other; }

    // Value times value and value by value (e.g. price times quantity).
    Currency operator*(Currency other) const;
    Currency operator/(Currency other) const;   // division by zero raises EZeroDivide
    Currency operator*(double factor) const;
    Currency operator/(double divisor) const;   // division by zero raises EZeroDivide

    constexpr auto operator<=>(const Currency &) const noexcept = default;

    // Decimal text formed from the integer digits (never through a binary double):
    // `decimals` digits after the separator (0..4), the dropped digits rounded half
    // away from zero as the decimal formatter of money does; `thousandSeparator`
    // null means no grouping.
    QString ToString(int decimals = 4, QChar decimalSeparator = u'.',
                     QChar thousandSeparator = QChar()) const;

private:
    constexpr explicit Currency(qint64 raw) noexcept : m_raw(raw) {}
    qint64 m_raw = 0;
};

