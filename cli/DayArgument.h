// Days given on the command line.
#pragma once

#include <QDate>
#include <QString>

struct RegionalSettings;

// The day text names, in any form the window takes typed: YYYY-MM-DD always; the short date of
// settings with its separators, the day and the month in one or two digits and the year in two
// or four ("15/03/2024", "5/3/24" under Brazilian settings); or its digits alone, two for the
// day, two for the month and four or two for the year, in its order ("15032024"). Two-digit
// years are 1970..2069. Returns an invalid date when the text names no day.
QDate readDayArgument(const QString& text, const RegionalSettings& settings);

// The short date of settings as a person reads it: "dd/mm/yyyy", "m/d/yy"... Where the locale
// has no numeric short date (the C locale, a scheduler's usual one) it is "dd/mm/yyyy".
QString shortDateForm(const RegionalSettings& settings);
