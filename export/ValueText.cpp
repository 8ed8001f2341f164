/*
 * Turns source text into the literals of the generated statements. The readers, readInteger and
 * readDecimal, throw ConversionError on anything outside their grammar. counterNumber and
 * rateNumber read with readDecimal and rewrite the value with generalNumber, while the amount
 * rules only rearrange the text and check its shape with isPlainNumber. Each rule that puts a
 * number unquoted into a statement passes it through beyondColumnRange last.
 */
#include "export/ValueText.h"

#include "db/DayPattern.h"
#include "db/RuntimeError.h"
#include "export/ConversionError.h"
#include "export/ExtendedDecimal.h"
#include "export/RegionalSettings.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr QChar kBlank = u' ';

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// -1 marks a character that is not a hexadecimal digit, and readInteger refuses the text on it.
int hexDigitValue(QChar c) {
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

[[noreturn]] void throwInvalidInteger(const QString& text) {
    throw ConversionError(
        QStringLiteral("'%1' is not a valid integer value").arg(sourceValueInMessage(text)));
}

[[noreturn]] void throwInvalidFloat(const QString& text) {
    throw ConversionError(
        QStringLiteral("'%1' is not a valid floating point value").arg(sourceValueInMessage(text)));
}

qsizetype skipBlanks(const QString& text, qsizetype i) {
    while (i < text.size() && text[i] == kBlank)
        ++i;
    return i;
}

// ASCII digits from 'i' on, as Latin-1 bytes for the extended reader.
std::string takeDigits(const QString& text, qsizetype& i) {
    std::string digits;
    // Advances i past the digits, so the caller continues at the first character that is not one.
    while (i < text.size() && isDigit(text[i]))
        digits += static_cast<char>(text[i++].unicode());
    return digits;
}

// Whether 'body' (an amount after the dots were deleted and the commas made points) can go
// into a statement unquoted and be read as the number it shows. The "0" that the zero-prefixed
// rule puts in front supplies a digit when no sign separates it from the rest.
bool isPlainNumber(const QString& body, bool zeroInFront) {
    qsizetype i = 0;
    const bool hasSign = i < body.size() && (body[i] == u'+' || body[i] == u'-');
    if (hasSign)
        ++i;
    int digits = 0;
    int points = 0;
    // Takes digits and at most one point up to the first blank. A second point or any other
    // character refuses the body: a comma left over, a letter, or a leading blank. "12.5.0" fails
    // at its second point.
    for (; i < body.size() && body[i] != kBlank; ++i)
        if (isDigit(body[i]))
            ++digits;
        else if (body[i] != u'.' || ++points > 1)
            return false;
    // Fixed-width character columns pad with blanks; SQL ignores them.
    if (skipBlanks(body, i) != body.size())
        return false;
    // With the zero in front, an empty body or a lone point still reads ("" becomes "0", "."
    // becomes "0."). A lone sign does not, since "0-" is no number.
    return digits > 0 || (zeroInFront && !hasSign);
}

QString pointedAmount(const QString& text) {
    // "1.234,56" loses its dots and gives "1234.56".
    return RetirarPontos(text).replace(u',', u'.');
}

// Whether a number written into a statement unquoted (point as the decimal separator) is
// larger than any column can hold: the engines read it as a double, which SQLite would store
// as infinity and the servers reject. Refused like any other value that is not a number.
bool beyondColumnRange(const QString& number) {
    // The largest double has 309 digits: shorter plain numbers, the usual ones, need no reading.
    constexpr qsizetype kShortest = 309;
    if (number.size() < kShortest && !number.contains(u'E') && !number.contains(u'e'))
        return false;
    const QByteArray latin1 = number.toLatin1();
    return beyondDoubleRange(std::string_view(latin1.constData(), std::size_t(latin1.size())));
}

} // namespace

QString quotedText(const QString& text) {
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

QString dateText(const QDate& date, const RegionalSettings& settings) {
    return writeDayText(date.isValid() ? date : QDate(1899, 12, 30), settings.shortDatePattern,
                        settings.dateSeparator);
}

QString integerText(qint32 value) {
    return QString::number(value);
}

qint32 readInteger(const QString& text) {
    qsizetype i = skipBlanks(text, 0);
    const qsizetype n = text.size();

    // hexStart is where the hexadecimal digits begin: after "$", "x" or "X", or after "0x". Only a
    // lowercase x counts there, so "0X1" is read as decimal and refused at the X.
    qsizetype hexStart = -1;
    if (i < n && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X'))
        hexStart = i + 1;
    else if (i + 1 < n && text[i] == u'0' && text[i + 1] == u'x')
        hexStart = i + 2;
    if (hexStart >= 0) {
        const qsizetype count = n - hexStart;
        // At most eight digits, so the pattern fits 32 bits. Trailing blanks are not skipped in
        // this branch and refuse the text as non-digits.
        if (count < 1 || count > 8)
            throwInvalidInteger(text);
        quint32 pattern = 0;
        for (qsizetype k = hexStart; k < n; ++k) {
            const int digit = hexDigitValue(text[k]);
            if (digit < 0)
                throwInvalidInteger(text);
            pattern = pattern << 4 | static_cast<quint32>(digit);
        }
        // The pattern is reinterpreted, not range-checked: "$80000000" gives -2147483648.
        return static_cast<qint32>(pattern);
    }

    const bool negative = i < n && text[i] == u'-';
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    // A sign with nothing after it, or a text of blanks only, is refused.
    if (i == n)
        throwInvalidInteger(text);
    // Stops growing once past the range, so any number of digits is safe.
    constexpr qint64 kBeyond = qint64(1) << 31;
    qint64 magnitude = 0;
    for (; i < n; ++i) {
        if (!isDigit(text[i]))
            throwInvalidInteger(text);
        // Once magnitude passes 2^31 it stops changing, so the largest it can reach is 2^31 × 10 +
        // 9, well inside 64 bits.
        if (magnitude <= kBeyond)
            magnitude = magnitude * 10 + (text[i].unicode() - u'0');
    }
    // The negative side allows one more: "-2147483648" passes, while "2147483648" throws.
    if (magnitude > (negative ? kBeyond : kBeyond - 1))
        throwInvalidInteger(text);
    return static_cast<qint32>(negative ? -magnitude : magnitude);
}

long double readDecimal(const QString& text, const RegionalSettings& settings) {
    const qsizetype n = text.size();
    qsizetype i = skipBlanks(text, 0);

    DecimalParts parts;
    if (i < n && (text[i] == u'-' || text[i] == u'+'))
        parts.negative = text[i++] == u'-';
    const std::string integerDigits = takeDigits(text, i);
    std::string fractionDigits;
    bool hasSeparator = false;
    // Only the regional separator starts a fraction. With "," as the separator, "1.5" stops at the
    // point and the trailing check below refuses it.
    if (i < n && text[i] == settings.decimalSeparator) {
        hasSeparator = true;
        ++i;
        fractionDigits = takeDigits(text, i);
    }
    if (integerDigits.empty() && !hasSeparator)
        throwInvalidFloat(text);

    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        const bool negativeExponent = i < n && text[i] == u'-';
        if (i < n && (text[i] == u'-' || text[i] == u'+'))
            ++i;
        // Saturates: past 10^12 every exponent gives the same overflow or zero.
        long long exponent = 0;
        for (; i < n && isDigit(text[i]); ++i)
            exponent = std::min(exponent * 10 + (text[i].unicode() - u'0'), 1'000'000'000'000LL);
        parts.exponent = negativeExponent ? -exponent : exponent;
    }
    // Anything but blanks after the number refuses it, including a letter after an E that had no
    // digits ("1Ex").
    if (skipBlanks(text, i) != n)
        throwInvalidFloat(text);

    parts.integerDigits = integerDigits;
    parts.fractionDigits = fractionDigits;
    // extendedFromDecimal gives nothing for a value beyond the extended range, which is refused
    // like bad text.
    const std::optional<long double> value = extendedFromDecimal(parts);
    if (!value)
        throwInvalidFloat(text);
    return *value;
}

QString generalNumber(long double value, const RegionalSettings& settings) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // The digits come with an exponent e, read as 0.digits × 10^e, which is how the E branch below
    // writes them: 123.45 is "12345" with e 3.
    const RoundedDecimal decimal = roundedDecimal(value, 15);
    if (decimal.digits.empty())
        return QStringLiteral("0");
    const QString digits = QString::fromLatin1(decimal.digits);
    const qsizetype count = digits.size();
    const int e = decimal.exponent;

    QString result = decimal.negative ? QStringLiteral("-") : QString();
    // With "," as the separator: e 3 and "12345" give "123,45"; e 16 and "1" give "1E15"; e -3 and
    // "1" give "0,0001"; e -4 and "1" give "1E-5"; e 4 and "12" give "1200".
    if (e > 15 || e < -3) {
        result += digits[0];
        if (count > 1)
            result += settings.decimalSeparator + digits.mid(1);
        result += u'E' + QString::number(e - 1);
    } else if (e <= 0) {
        result += u'0' + QString(settings.decimalSeparator) + QString(-e, u'0') + digits;
    } else if (count <= e) {
        result += digits + QString(e - count, u'0');
    } else {
        result += digits.left(e) + settings.decimalSeparator + digits.mid(e);
    }
    return result;
}

QString counterNumber(const QString& text, const RegionalSettings& settings) {
    // The "0" in front lets an empty or separator-only counter read as zero.
    const QString read = u'0' + text;
    const QString number = generalNumber(readDecimal(read, settings), settings);
    // beyondColumnRange reads a point as the decimal separator, so the regional separator is
    // turned back into one for the check only.
    if (beyondColumnRange(QString(number).replace(settings.decimalSeparator, u'.')))
        throwInvalidFloat(read);
    return number;
}

QString RetirarPontos(const QString& text) {
    QString result = text;
    result.remove(u'.');
    return result;
}

QString zeroPrefixedAmount(const QString& text) {
    const QString body = pointedAmount(text);
    // "-5" passes and gives "0-5", which the statement reads as 0 − 5; "1.234,56" gives
    // "01234.56".
    if (!isPlainNumber(body, true) || beyondColumnRange(body))
        throwInvalidFloat(text);
    return u'0' + body;
}

QString amount(const QString& text) {
    const QString body = pointedAmount(text);
    if (!isPlainNumber(body, false) || beyondColumnRange(body))
        throwInvalidFloat(text);
    return body;
}

QString rateNumber(const QString& text, const RegionalSettings& settings) {
    // Commas become points in the returned text even when the regional separator differs; the
    // separator itself becomes a point only in the copy that is range-checked.
    const QString number = generalNumber(readDecimal(text, settings), settings).replace(u',', u'.');
    if (beyondColumnRange(QString(number).replace(settings.decimalSeparator, u'.')))
        throwInvalidFloat(text);
    return number;
}
