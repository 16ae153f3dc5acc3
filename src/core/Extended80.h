#pragma once
// The 10-byte 80-bit extended floating-point form of the stream: bytes 0..7 the
// 64-bit significand with its integer bit explicit (bit 63), bytes 8..9 the
// 15-bit exponent biased by 16383 and the sign in bit 15; little-endian.
// The codec is portable: it never relies on the layout of long double.

#include <cstdint>

namespace Extended80 {

constexpr int kSize = 10;

// Exact: every double has an extended form (zeros keep their sign, denormals are
// normalised, NaN keeps its payload bits and quiet bit).
void FromDouble(double value, unsigned char out[kSize]);

// Rounds to the nearest double, ties to even; values beyond the double range
// become infinities, values below half the least denormal become zeros.
// Unnormals (integer bit clear with a non-zero exponent) are read by their
// numeric value; pseudo-infinities and pseudo-NaNs read as NaN.
double ToDouble(const unsigned char in[kSize]);

} // namespace Extended80
