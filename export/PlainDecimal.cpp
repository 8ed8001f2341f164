/*
 * Reads engine number text into sign, integer digits and fraction digits without binary floating
 * point, then turns it into whole cents and writes cents back as text. readPlainDecimal gathers
 * every mantissa digit into one string, remembers where the point fell, and moves that position by
 * the exponent; centsOf reads the result, and the two text functions format cents.
 */
#include "export/PlainDecimal.h"

#include <algorithm>

std::optional<PlainDecimal> readPlainDecimal(const QString& text) {
    qsizetype at = 0;
    const qsizetype size = text.size();
    const auto isDigit = [&](qsizetype i) {
        // QChar::isDigit also accepts digits of other scripts, which toLongLong would not read, so
        // only ASCII digits count.
        return i < size && text[i].isDigit() && text[i] < u'\x80';
    };
    PlainDecimal number;
    if (at < size && text[at] == u'-') {
        number.negative = true;
        ++at;
    }
    QString digits;
    while (isDigit(at))
        digits += text[at++];
    // The point sits after the digits read so far, so "12.5" gives digits "125" and pointAt 2.
    qsizetype pointAt = digits.size();
    if (at < size && text[at] == u'.') {
        ++at;
        while (isDigit(at))
            digits += text[at++];
    }
    if (digits.isEmpty())
        return std::nullopt;
    long long exponent = 0;
    if (at < size && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < size && (text[at] == u'+' || text[at] == u'-'))
            negativeExponent = text[at++] == u'-';
        if (!isDigit(at))
            return std::nullopt;
        while (isDigit(at)) {
            // Beyond this every non-zero value is too wide or too fine for any field alike.
            exponent = std::min(exponent * 10 + (text[at++].unicode() - u'0'), 100000LL);
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (at != size)
        return std::nullopt;
    if (digits.count(u'0') == digits.size())
        return PlainDecimal{}; // zero, whatever its sign or exponent
    // Example: "5e-3" gives digits "5", pointAt 1 and point -2, so fraction "005"; "1.25e1" gives
    // point 2, integer "12" and fraction "5".
    const long long point = pointAt + exponent;
    if (point <= 0) {
        number.fraction = QString(qsizetype(-point), u'0') + digits;
    } else if (point >= digits.size()) {
        number.integer = digits + QString(qsizetype(point - digits.size()), u'0');
    } else {
        number.integer = digits.left(qsizetype(point));
        number.fraction = digits.mid(qsizetype(point));
    }
    while (number.integer.startsWith(u'0'))
        number.integer.remove(0, 1);
    while (number.fraction.endsWith(u'0'))
        number.fraction.chop(1);
    return number;
}

std::optional<qint64> centsOf(const PlainDecimal& number) {
    if (number.integer.size() > 16)
        return std::nullopt;
    // At most 16 integer digits plus two fraction digits make 18 digits, which fit in qint64; an
    // empty integer reads as 0, so "0.05" gives 5.
    qint64 cents = (number.integer + number.fraction.left(2).leftJustified(2, u'0')).toLongLong();
    // Rounds the magnitude before the sign is applied, so "-12.345" gives -1235.
    if (number.fraction.size() > 2 && number.fraction[2] >= u'5')
        ++cents;
    return number.negative ? -cents : cents;
}

std::optional<qint64> centsOf(const QString& text) {
    const std::optional<PlainDecimal> number = readPlainDecimal(text);
    if (!number)
        return std::nullopt;
    return centsOf(*number);
}

QString centsText(qint64 cents) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString brazilianCentsText(qint64 cents) {
    const qint64 magnitude = cents < 0 ? -cents : cents;
    QString integer = QString::number(magnitude / 100);
    // Dots go in from the right every three digits: "1234567" becomes "1.234.567".
    for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
        integer.insert(at, u'.');
    return QStringLiteral("%1%2,%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString(), integer)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}
