// Exact conversions between decimal digits and the 80-bit extended type, free of any locale.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The values here are those of the 80-bit extended type the older program computed in, held in
// a long double. On x86 that is the type itself; elsewhere (ARM's 128-bit long double) each
// value is rounded to the extended type's 64-bit mantissa and exponent range through the
// 10-byte form below, so every platform reads and writes the same numbers. A long double too
// small for every extended value (Windows' 64-bit one) cannot do that, and does not compile.

// The 10 bytes of an extended value, as the older program stores one: the 64-bit mantissa with
// its integer bit, little-endian, then the 15-bit biased exponent and the sign in the top bit.
using ExtendedBytes = std::array<unsigned char, 10>;

// The extended value nearest to value (ties to the even mantissa), as bytes: infinity beyond the
// largest one, zero or a denormal below the smallest normal one, the quiet NaN for a NaN.
ExtendedBytes extendedBytes(long double value);

// The value of 10 extended bytes, decoded from their sign, exponent and mantissa: exact.
// Unnormal and pseudo-denormal patterns, which no processor produces, read as their mantissa
// times two to their exponent; the pseudo-infinities and pseudo-NaNs as NaN.
long double fromExtendedBytes(const ExtendedBytes& bytes);

// A decimal number split into its parts, as the readers found it: the value is
// sign × integerDigits.fractionDigits × 10^exponent. Digits are ASCII '0'..'9'; either digit
// string may be empty.
struct DecimalParts {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    // Already saturated by the reader: anything beyond ±10^12 behaves the same.
    long long exponent = 0;
};

// The extended value nearest to 'parts' (round to nearest, like the processor's own load).
// Returns nullopt when the magnitude lies beyond the largest extended value; a magnitude below
// the smallest one reads as zero.
std::optional<long double> extendedFromDecimal(const DecimalParts& parts);

// Whether a number written in the "C" form (digits, optionally a point and digits, optionally
// e and an exponent; a sign is ignored) lies beyond the largest double: the type the engines
// read such a literal as (SQLite then stores it as infinity).
bool beyondDoubleRange(std::string_view number);

// A finite value v written as sign × 0.d1d2…dn × 10^exponent, with d1 not zero, at most
// 'significant' digits, rounded half up and with trailing zeros dropped. Zero has no digits.
struct RoundedDecimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// Rounds half up on the decimal digits of an 18-digit expansion (nearest, as the processor's
// decimal store gives it), not on the binary value: an input of up to 18 significant digits
// round-trips through the extended type, so "…5" in the 16th digit still rounds up.
// Requires 1 <= significant <= 17 and a finite value.
RoundedDecimal roundedDecimal(long double value, int significant);
