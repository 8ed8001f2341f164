/*
 * Turns a QLocale into RegionalSettings. The locale's short date format is kept only when it holds
 * nothing but numeric day, month and year fields; otherwise dd/MM/yyyy takes its place and
 * numericShortDate becomes false. The chosen format goes through shortDatePatternFromQt for the
 * pattern and separator, and the decimal separator is the first character of the locale's decimal
 * point. The same settings then decide how sentences write a day and whether a refused amount
 * looks like a decimal comma.
 */
#include "export/RegionalSettings.h"

#include <QLocale>

namespace {

// Whether a Qt date format writes the day, the month and the year, and nothing but numbers.
bool writesNumbersAlone(const QString& format) {
    // quoted flips at each apostrophe, so letters inside quoted text are skipped like separators.
    bool quoted = false;
    bool day = false;
    bool month = false;
    bool year = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (quoted || !c.isLetter()) {
            ++i;
            continue;
        }
        // A run of one repeated letter is one field: "yyyy" is a run of 4 and sets year, while
        // "MMM" (a month name) or "ddd" (a weekday) fails with a run of 3, as does any other
        // letter.
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run;
        if (c == u'd' && run <= 2)
            day = true;
        else if (c == u'M' && run <= 2)
            month = true;
        else if (c == u'y' && (run == 2 || run == 4))
            year = true;
        else
            return false;
    }
    return day && month && year;
}

} // namespace

QString dayMonthYearFormat() {
    return QStringLiteral("dd/MM/yyyy");
}

QString numericShortDateFormat(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    return writesNumbersAlone(format) ? format : dayMonthYearFormat();
}

RegionalSettings regionalSettingsOf(const QLocale& locale) {
    const QString format = numericShortDateFormat(locale);
    const ShortDatePattern date = shortDatePatternFromQt(format);
    const QString point = locale.decimalPoint();
    // numericShortDate holds only when the locale's own format was kept rather than replaced by
    // dayMonthYearFormat().
    return {date.pattern, date.separator, point.isEmpty() ? QChar(u'.') : point.front(),
            format == locale.dateFormat(QLocale::ShortFormat)};
}

RegionalSettings regionalSettingsFromHost() {
    return regionalSettingsOf(QLocale::system());
}

bool decimalCommaRefused(const RegionalSettings& settings, const QStringList& reasons) {
    // Settings that already read a decimal comma cannot have refused a value for being written
    // with one.
    if (settings.decimalSeparator == u',')
        return false;
    for (const QString& reason : reasons)
        if (reason.contains(QLatin1String(" is not a valid floating point value")) &&
            reason.contains(u','))
            return true;
    return false;
}

QString dayInSentence(QDate day, const RegionalSettings& settings) {
    if (!settings.numericShortDate || !day.isValid())
        return day.toString(Qt::ISODate);
    QString pattern = settings.shortDatePattern;
    // The year in four digits, whatever the pattern's own width.
    const qsizetype year = pattern.indexOf(u'y', 0, Qt::CaseInsensitive);
    if (year >= 0) {
        qsizetype end = year;
        while (end < pattern.size() && pattern[end].toLower() == u'y')
            ++end;
        pattern.replace(year, end - year, QStringLiteral("yyyy"));
    }
    return writeDayText(day, pattern, settings.dateSeparator);
}
