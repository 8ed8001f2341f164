#include "DayArgument.h"

#include "db/DayPattern.h"
#include "export/RegionalSettings.h"

#include <QStringList>

namespace {

// The digits of a day typed without its separators, given them in the pattern's order, or an
// empty text when there are not six or eight digits.
QString withSeparators(const QString& digits, const DayPattern& pattern) {
    if (digits.size() != 6 && digits.size() != 8)
        return {};
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return {};
    const qsizetype yearDigits = digits.size() - 4;
    QStringList parts;
    qsizetype at = 0;
    for (const QChar part : pattern.order()) {
        const qsizetype length = part == u'Y' ? yearDigits : 2;
        parts.append(digits.mid(at, length));
        at += length;
    }
    return parts.join(u'/');
}

} // namespace

QDate readDayArgument(const QString& text, const RegionalSettings& settings) {
    // The reading the back-ends apply to the day text of the tool's own inserts: ISO text is
    // understood whatever the pattern, and two-digit years fall in 1970..2069 everywhere.
    const DayPattern pattern =
        DayPattern::fromShortDatePattern(settings.shortDatePattern, settings.dateSeparator);
    const QString trimmed = text.trimmed();
    const QString separated = withSeparators(trimmed, pattern);
    return pattern.read(separated.isEmpty() ? trimmed : separated);
}

QString shortDateForm(const RegionalSettings& settings) {
    return DayPattern::fromShortDatePattern(settings.shortDatePattern, settings.dateSeparator)
        .text()
        .toLower();
}
