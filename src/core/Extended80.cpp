#include "core/Extended80.h"

#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t kIntegerBit = std::uint64_t(1) << 63;
constexpr std::uint64_t kMantissa52 = (std::uint64_t(1) << 52) - 1;

void Store(unsigned char *out, std::uint64_t significand, unsigned signExponent)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<unsigned char>(significand >> (8 * i));
    out[8] = static_cast<unsigned char>(signExponent);
    out[9] = static_cast<unsigned char>(signExponent >> 8);
}

} // namespace

namespace Extended80 {

void FromDouble(double value, unsigned char out[kSize])
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const unsigned sign = (bits >> 63) ? 0x8000u : 0u;
    const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t mantissa = bits & kMantissa52;

    if (exponent == 0x7FF) { // infinity or NaN: the fraction bits follow the integer bit
        Store(out, kIntegerBit | (mantissa << 11), sign | 0x7FFF);
    } else if (exponent == 0) {
        if (mantissa == 0) {
            Store(out, 0, sign);
        } else { // a denormal double is a normal extended value
            const int shift = std::countl_zero(mantissa);
            Store(out, mantissa << shift, sign | static_cast<unsigned>(15372 - shift));
        }
    } else {
        Store(out, kIntegerBit | (mantissa << 11), sign | static_cast<unsigned>(exponent - 1023 + 16383));
    }
}

double ToDouble(const unsigned char in[kSize])
{
    std::uint64_t significand = 0;
    for (int i = 7; i >= 0; --i)
        significand = (significand << 8) | in[i];
    const unsigned signExponent = in[8] | (unsigned(in[9]) << 8);
    const std::uint64_t sign = std::uint64_t(signExponent >> 15) << 63;
    int exponent = static_cast<int>(signExponent & 0x7FFF);

    if (exponent == 0x7FFF) {
        const std::uint64_t fraction = significand & ~kIntegerBit;
        if (fraction == 0 && (significand & kIntegerBit))
            return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));
        // NaN: keep the top fraction bits; a payload lost to narrowing still
        // gives a (quiet) NaN, never an infinity.
        std::uint64_t payload = (fraction >> 11) & kMantissa52;
        if (payload == 0 || !(significand & kIntegerBit))
            payload |= std::uint64_t(1) << 51;
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52) | payload);
    }
    if (significand == 0)
        return std::bit_cast<double>(sign);

    // value = significand * 2^(e - 16383 - 63), with e = 1 for extended denormals.
    if (exponent == 0)
        exponent = 1;
    const int shift = std::countl_zero(significand);
    significand <<= shift;
    const int unbiased = exponent - 16383 - shift; // value = 1.f * 2^unbiased

    if (unbiased > 1023)
        return std::bit_cast<double>(sign | (std::uint64_t(0x7FF) << 52));

    std::uint64_t kept;       // the 53 (or fewer, for denormals) bits kept
    std::uint64_t rest;       // the bits dropped, left-aligned in 64 bits
    std::uint64_t exponentField;
    if (unbiased >= -1022) {
        kept = significand >> 11;
        rest = significand << 53;
        exponentField = static_cast<std::uint64_t>(unbiased + 1022);
    } else {
        // Denormal result: units of 2^-1074.
        const int drop = 11 + (-1022 - unbiased);
        if (drop > 64)
            return std::bit_cast<double>(sign);
        kept = drop == 64 ? 0 : significand >> drop;
        rest = drop == 64 ? significand : significand << (64 - drop);
        exponentField = 0;
    }
    constexpr std::uint64_t half = kIntegerBit;
    if (rest > half || (rest == half && (kept & 1)))
        ++kept;
    // The integer bit (2^52) in `kept` adds one to the exponent field; a rounding
    // carry into 2^53 adds another, which is exactly the next binade (or infinity).
    const std::uint64_t result = (exponentField << 52) + kept;
    return std::bit_cast<double>(sign | result);
}

} // namespace Extended80
