#pragma once
// The money type of the model: a 64-bit integer scaled by 10000 (four decimals).
// Sums and differences are exact; products and quotients are formed in extended
// floating point and rounded to four decimals, ties to even, when stored back.
// A result beyond the 64-bit range raises EOverflow.

#include <QChar>
#include <QString>
#include <QtGlobal>
#include <compare>

class Currency
{
public:
    static constexpr qint64 kScale = 10000;

    constexpr Currency() noexcept = default;
    static constexpr Currency FromRaw(qint64 raw) noexcept { return Currency(raw); }
    static Currency FromInt(qint64 whole);
    // Rounds to four decimals, ties to even; NaN, infinity or a value beyond the
    // range raises EOverflow.
    static Currency FromDouble(double value);
    static Currency FromLongDouble(long double value);

    constexpr qint64 Raw() const noexcept { return m_raw; }
    double ToDouble() const noexcept { return static_cast<double>(m_raw) / kScale; }
    long double ToLongDouble() const noexcept { return static_cast<long double>(m_raw) / kScale; }
    constexpr bool IsZero() const noexcept { return m_raw == 0; }

    Currency operator+(Currency other) const;
    Currency operator-(Currency other) const;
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

// Rounds a floating value half to even to a whole number; raises EOverflow
// when it does not fit 64 bits.
qint64 RoundHalfEvenToInt64(long double value);
