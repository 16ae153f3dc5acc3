#pragma once
// The percent arithmetic the fixed-asset rows share: a rate as a percent of
// a base, the part of a base at a rate, and A x B / C at four decimals.

#include "core/Currency.h"

namespace funds {

inline const Currency kOne = Currency::FromInt(1);

// A x B / C rounded to four decimals, halves to even; 0 when C is 0.
inline Currency MulDiv(Currency A, long double B, long double C)
{
    if (C == 0)
        return Currency();
    return Currency::FromLongDouble(A.ToLongDouble() * B / C);
}

inline Currency Percent(Currency Value, Currency Base)
{
    return Base.IsZero() ? Currency() : MulDiv(Value, 100, Base.ToLongDouble());
}

inline Currency PartOf(Currency Base, Currency PercentValue)
{
    return MulDiv(Base, PercentValue.ToLongDouble(), 100);
}

} // namespace funds
