#pragma once
// Small helpers over integer bit masks and integer arrays, shared by the
// document export settings and the investment, loan and leasing exports.

#include <QtGlobal>

#include <span>

// True when A and B have a bit in common.
bool FlagsIntersect(quint32 A, quint32 B);
// True when A holds every bit of B (always for B = 0).
bool FlagsContain(quint32 A, quint32 B);
// Sets (On) or clears the bits of Bits in Value; Bits = 0 changes nothing.
void ChangeFlags(quint32 Bits, quint32 &Value, bool On);
// The largest and the smallest element; 0 for an empty array.
int MaxOfInts(std::span<const int> Values);
int MinOfInts(std::span<const int> Values);
