// The extended type's values, portably: decimal text to the nearest extended value and the
// 10 bytes of each, the same on every processor (on ARM too, whose long double is wider).
#include "export/ExtendedDecimal.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace {

// "d.ddd" or "d.ddde±x" as parts.
struct Parsed {
    std::string integer;
    std::string fraction;
    DecimalParts parts;
};
Parsed parse(const std::string& text) {
    Parsed p;
    std::string number = text;
    p.parts.negative = !number.empty() && number[0] == '-';
    if (p.parts.negative)
        number.erase(0, 1);
    const auto e = number.find('e');
    if (e != std::string::npos) {
        p.parts.exponent = std::stoll(number.substr(e + 1));
        number.resize(e);
    }
    const auto point = number.find('.');
    p.integer = number.substr(0, point);
    p.fraction = point == std::string::npos ? std::string() : number.substr(point + 1);
    return p;
}

std::string hex(const ExtendedBytes& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The bytes of the extended value nearest to the decimal text; "none" beyond the range.
std::string bytesOfDecimal(const std::string& text) {
    Parsed p = parse(text);
    p.parts.integerDigits = p.integer;
    p.parts.fractionDigits = p.fraction;
    const std::optional<long double> value = extendedFromDecimal(p.parts);
    return value ? hex(extendedBytes(*value)) : "none";
}

TEST(ExtendedDecimal, DecimalTextGivesTheNearestExtendedValueTiesToEven) {
    struct Case {
        const char* decimal;
        const char* bytes; // mantissa low byte first, then exponent and sign
    };
    const Case cases[] = {
        {"1", "00 00 00 00 00 00 00 80 FF 3F"},
        {"-2.5", "00 00 00 00 00 00 00 A0 00 C0"},
        {"0.1", "CD CC CC CC CC CC CC CC FB 3F"},
        {"0", "00 00 00 00 00 00 00 00 00 00"},
        // A zero reads as zero, whatever its sign, as the older program read it.
        {"-0.0", "00 00 00 00 00 00 00 00 00 00"},
        // The largest value, the smallest normal one and the smallest denormal one.
        {"1.18973149535723176502e4932", "FF FF FF FF FF FF FF FF FE 7F"},
        {"1.18973149535723176509e4932", "none"},
        {"3.36210314311209350626e-4932", "00 00 00 00 00 00 00 80 01 00"},
        {"3.6451995318824746025e-4951", "01 00 00 00 00 00 00 00 00 00"},
        {"1.8e-4951", "00 00 00 00 00 00 00 00 00 00"},
        // Exactly halfway between 1 and the next value: the even mantissa, 1.
        {"1.0000000000000000000542101086242752217003726400434970855712890625",
         "00 00 00 00 00 00 00 80 FF 3F"},
        // A hair above halfway: the next value. A long double wider than the extended type reads
        // these digits as the halfway value itself, and must not round them down to 1.
        {"1.00000000000000000005421010862427522170037264004349708557128906250000000000000000000"
         "000000000000000000000000000001",
         "01 00 00 00 00 00 00 80 FF 3F"},
        {"-1.00000000000000000005421010862427522170037264004349708557128906249999999999999999999"
         "99999999999999999999999999999",
         "00 00 00 00 00 00 00 80 FF BF"},
        // Halfway between the first and second value above 1: the even one, the second.
        {"1.0000000000000000001626303258728256651011179201304912567138671875",
         "02 00 00 00 00 00 00 80 FF 3F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytesOfDecimal(c.decimal), c.bytes) << c.decimal;
}

TEST(ExtendedDecimal, BytesDecodeToTheirValueAndBack) {
    const ExtendedBytes patterns[] = {
        {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F},
        {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF},
        {1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0x80, 1, 0},
        {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F},
        {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80},
    };
    for (const ExtendedBytes& bytes : patterns)
        EXPECT_EQ(hex(extendedBytes(fromExtendedBytes(bytes))), hex(bytes));
    EXPECT_EQ(fromExtendedBytes(patterns[0]), 1.0L);
    EXPECT_EQ(fromExtendedBytes(patterns[3]), -fromExtendedBytes(patterns[2]));
    EXPECT_EQ(fromExtendedBytes(patterns[7]), std::numeric_limits<long double>::infinity());
    EXPECT_TRUE(std::isnan(fromExtendedBytes({0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F})));
    EXPECT_EQ(hex(extendedBytes(std::numeric_limits<long double>::quiet_NaN())),
              "00 00 00 00 00 00 00 C0 FF 7F");
}

} // namespace
