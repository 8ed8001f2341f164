/*
 * Gives the shortest text that reads back as the same double, and counts its significant digits to
 * judge whether that text is the decimal that was stored.
 */
#include "db/DecimalText.h"

#include <charconv>
#include <cmath>

QString floatDecimalText(double value, bool* exact) {
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    const QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (!std::isfinite(value)) {
        *exact = true;
        return text;
    }
    // Significant digits: those of the mantissa, without the leading zeros of "0.000…".
    int significant = 0;
    bool started = false;
    // Only mantissa digits count: the scan stops at 'e' and skips sign and point, so "1.5e+16"
    // gives 2 and "-0.05" gives 1.
    for (const char* c = buffer; c != written.ptr && *c != 'e'; ++c) {
        if (*c < '0' || *c > '9')
            continue;
        started = started || *c != '0';
        if (started)
            ++significant;
    }
    *exact = significant <= 15;
    return text;
}
