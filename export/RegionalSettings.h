// The host's regional settings that the value text rules depend on, as a plain value.
#pragma once

#include "db/DayPattern.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

class QLocale;

struct RegionalSettings {
    // In the rules' pattern language: d, dd, m, mm, y/yy, yyy+ (letters in any case), "/" for
    // the date separator, any other character copied.
    QString shortDatePattern;
    QChar dateSeparator;
    QChar decimalSeparator;
    // Whether the locale writes its short date in numbers alone. Where it does not (the C
    // locale's "d MMM yyyy", a scheduler's or a container's usual locale), the pattern is
    // dd/mm/yyyy, and messages write days as YYYY-MM-DD.
    bool numericShortDate = true;

    bool operator==(const RegionalSettings&) const = default;
};

// The settings of the host locale (QLocale::system(), which follows LC_ALL, LC_TIME,
// LC_NUMERIC and LANG), with Qt's short date format turned into the rules' pattern language.
// Callers take them afresh when a run starts.
RegionalSettings regionalSettingsFromHost();

// The same for a given locale: its numeric short date format (numericShortDateFormat) and its
// decimal point.
RegionalSettings regionalSettingsOf(const QLocale& locale);

// Day, month and four-digit year with slashes, as a Qt date format: our users' habit, used where
// a locale has no numeric short date of its own.
QString dayMonthYearFormat();

// The locale's short date format (a Qt date format) when it writes day, month and year in
// numbers alone (d, dd, M, MM, yy, yyyy, with any separators and quoted text); otherwise, when
// it names the month or the weekday, dayMonthYearFormat().
QString numericShortDateFormat(const QLocale& locale);

// Whether one of reasons (the messages of refused values) is an amount written with a decimal
// comma, such as "12,00", that settings could not read because they read a decimal point.
bool decimalCommaRefused(const RegionalSettings& settings, const QStringList& reasons);

// A day as sentences write it: in the settings' short date with the year in four digits, since
// two would not say which century; YYYY-MM-DD when the locale has no numeric short date.
QString dayInSentence(QDate day, const RegionalSettings& settings);
