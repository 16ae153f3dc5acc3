#pragma once
// Products of fixed-point values in the leasing lines are taken on the raw
// integers in extended precision and rounded once, halves to even.

#include "core/Currency.h"

namespace leasing {

inline Currency Rounded(long double Raw)
{
    return Currency::FromRaw(RoundHalfEvenToInt64(Raw));
}

inline long double RawOf(Currency V)
{
    return static_cast<long double>(V.Raw());
}

} // namespace leasing
