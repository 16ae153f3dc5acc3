/*
 * Tests and changes groups of bits in 32-bit masks and finds the extremes of integer spans.
 */
#include "core/BitMasks.h"

#include <algorithm>

bool FlagsIntersect(quint32 A, quint32 B)
{
    return (A & B) != 0;
}

bool FlagsContain(quint32 A, quint32 B)
{
    return (A & B) == B;
}

void ChangeFlags(quint32 Bits, quint32 &Value, bool On)
{
    if (Bits == 0)
        return;
    if (On)
        Value |= Bits;
    else
        Value &= ~Bits;
}

int MaxOfInts(std::span<const int> Values)
{
    // For an empty span max_element returns the end, which must not be dereferenced.
    return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end());
}

int MinOfInts(std::span<const int> Values)
{
    return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end());
}
