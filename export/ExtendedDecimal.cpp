#include "export/ExtendedDecimal.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>

static_assert(std::numeric_limits<long double>::digits >= 64 &&
                  std::numeric_limits<long double>::max_exponent >= 16384 &&
                  std::numeric_limits<long double>::min_exponent <= -16381,
              "long double must hold every value of the 80-bit extended type");

namespace {

constexpr int kExponentBias = 16383;
constexpr int kMaxBiasedExponent = 0x7FFE;
// A denormal's mantissa counts units of 2^-16445.
constexpr int kDenormalShift = kExponentBias - 1 + 63;

struct Rounded {
    ExtendedBytes bytes{};
    // Whether the value lay exactly halfway between two extended values.
    bool tie = false;
};

ExtendedBytes pack(bool negative, int biased, std::uint64_t mantissa) {
    ExtendedBytes b{};
    for (int i = 0; i < 8; ++i)
        b[size_t(i)] = static_cast<unsigned char>(mantissa >> (8 * i));
    b[8] = static_cast<unsigned char>(biased & 0xFF);
    b[9] = static_cast<unsigned char>(((biased >> 8) & 0x7F) | (negative ? 0x80 : 0));
    return b;
}

Rounded roundToExtended(long double value) {
    Rounded r;
    const bool negative = std::signbit(value);
    if (std::isnan(value)) {
        r.bytes = pack(negative, 0x7FFF, 0xC000000000000000ull);
        return r;
    }
    const long double magnitude = std::fabs(value);
    if (std::isinf(magnitude)) {
        r.bytes = pack(negative, 0x7FFF, 0x8000000000000000ull);
        return r;
    }
    if (magnitude == 0.0L) {
        r.bytes = pack(negative, 0, 0);
        return r;
    }
    int e = 0;
    (void)std::frexp(magnitude, &e); // magnitude = m × 2^e, 0.5 <= m < 1
    int biased = e - 1 + kExponentBias;
    // The mantissa in units of its last place, before rounding: exact in a long double.
    const long double scaled =
        biased >= 1 ? std::ldexp(magnitude, 64 - e) : std::ldexp(magnitude, kDenormalShift);
    if (biased < 1)
        biased = 0;
    const long double whole = std::floor(scaled);
    const long double fraction = scaled - whole;
    r.tie = fraction == 0.5L;
    long double rounded = whole;
    if (fraction > 0.5L || (r.tie && std::fmod(whole, 2.0L) != 0.0L))
        rounded += 1.0L;
    constexpr long double kCarry = 18446744073709551616.0L; // 2^64
    if (biased >= 1 && rounded == kCarry) {
        rounded = kCarry / 2;
        ++biased;
    } else if (biased == 0 && rounded == kCarry / 2) {
        biased = 1; // the smallest normal value
    }
    if (biased > kMaxBiasedExponent) {
        r.bytes = pack(negative, 0x7FFF, 0x8000000000000000ull);
        return r;
    }
    r.bytes = pack(negative, biased, static_cast<std::uint64_t>(rounded));
    return r;
}

// Where 0.d1d2… × 10^e leaves the extended range (largest about 1.19e4932, smallest about
// 3.6e-4951); checked first so that strtold only ever sees a short exponent.
constexpr long long kAboveLargest = 4933;
constexpr long long kBelowSmallest = -4951;

// The "C" locale, so that a host whose numbers use a comma never changes how the digits read.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

std::optional<long double> extendedFromDecimal(const DecimalParts& parts) {
    std::string digits;
    digits.reserve(parts.integerDigits.size() + parts.fractionDigits.size());
    digits.append(parts.integerDigits);
    digits.append(parts.fractionDigits);
    // Value = 0.digits × 10^pointExponent once the leading zeros are gone.
    long long pointExponent = static_cast<long long>(parts.integerDigits.size()) + parts.exponent;
    const auto firstSignificant = digits.find_first_not_of('0');
    if (firstSignificant == std::string::npos)
        return 0.0L;
    digits.erase(0, firstSignificant);
    pointExponent -= static_cast<long long>(firstSignificant);
    if (pointExponent > kAboveLargest)
        return std::nullopt;
    if (pointExponent < kBelowSmallest)
        return 0.0L;

    const std::string text =
        (parts.negative ? "-0." : "0.") + digits + 'e' + std::to_string(pointExponent);
    long double value = strtold_l(text.c_str(), nullptr, cLocale());
    if constexpr (std::numeric_limits<long double>::digits > 64) {
        // Rounded twice, to the long double and then to the extended type, the digits could
        // land exactly halfway between two extended values although they are not: the digits
        // read towards zero and away from it then tell which side they lie on.
        Rounded once = roundToExtended(value);
        if (once.tie) {
            const int mode = std::fegetround();
            std::fesetround(FE_TOWARDZERO);
            const long double towardZero = strtold_l(text.c_str(), nullptr, cLocale());
            std::fesetround(parts.negative ? FE_DOWNWARD : FE_UPWARD);
            const long double awayFromZero = strtold_l(text.c_str(), nullptr, cLocale());
            std::fesetround(mode);
            // Not exact: the halfway value is one of the two, and the digits lie beyond it.
            if (towardZero != awayFromZero)
                once = roundToExtended(value == towardZero ? awayFromZero : towardZero);
        }
        value = fromExtendedBytes(once.bytes);
    }
    if (std::isinf(value))
        return std::nullopt;
    return value;
}

ExtendedBytes extendedBytes(long double value) {
    return roundToExtended(value).bytes;
}

long double fromExtendedBytes(const ExtendedBytes& bytes) {
    std::uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[size_t(i)];
    const bool negative = (bytes[9] & 0x80) != 0;
    const int biased = ((bytes[9] & 0x7F) << 8) | bytes[8];
    long double value = 0.0L;
    if (biased == 0x7FFF) {
        value = mantissa == 0x8000000000000000ull ? std::numeric_limits<long double>::infinity()
                                                  : std::numeric_limits<long double>::quiet_NaN();
    } else {
        // Exact: the mantissa fits the long double, and so does every power of two here.
        value = std::ldexp(static_cast<long double>(mantissa),
                           (biased == 0 ? 1 : biased) - kExponentBias - 63);
    }
    return negative ? -value : value;
}

bool beyondDoubleRange(std::string_view number) {
    const std::string text(number);
    const double value = strtod_l(text.c_str(), nullptr, cLocale());
    return std::isinf(value);
}

RoundedDecimal roundedDecimal(long double value, int significant) {
    RoundedDecimal result;
    if (value == 0.0L)
        return result;
    result.negative = std::signbit(value);

    // "d.ddddddddddddddddde±x": 18 significant digits, exact then rounded to nearest.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, 17);
    const std::string_view text(buffer, written.ptr - buffer);
    const auto e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = std::atoi(std::string(text.substr(e + 1)).c_str()) + 1;

    const bool roundUp = digits[significant] >= '5';
    digits.resize(significant);
    if (roundUp) {
        int i = significant - 1;
        while (i >= 0 && digits[i] == '9')
            digits[i--] = '0';
        if (i >= 0) {
            ++digits[i];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++exponent;
        }
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    result.digits = std::move(digits);
    result.exponent = exponent;
    return result;
}
