// Reading the day text of the tool's inserts by the short date pattern in force.
#include "db/DayPattern.h"

#include <gtest/gtest.h>

namespace {

TEST(DayPattern, ReadsTheDayThePatternWrites) {
    struct Case {
        const char* pattern;
        const char* text;
        const char* iso; // "" when the text names no day
    };
    const Case cases[] = {
        {"dd/mm/yyyy", "05/03/2024", "2024-03-05"},
        {"dd/mm/yyyy", "15.03.2024", "2024-03-15"},
        {"d/m/yyyy", "5/3/2024", "2024-03-05"},
        {"m/d/yy", "3/5/24", "2024-03-05"},
        {"M/d/yy", "12/31/99", "1999-12-31"},
        {"mm/dd/yy", "01/01/69", "2069-01-01"},
        {"mm/dd/yy", "01/01/70", "1970-01-01"},
        {"yyyy-mm-dd", "2024-03-05", "2024-03-05"},
        {"yy.mm.dd", "24.03.05", "2024-03-05"},
        {"yyyy. mm. dd.", "2024. 03. 05.", "2024-03-05"},
        // ISO text reads as such whatever the pattern.
        {"dd/mm/yyyy", "2024-03-05", "2024-03-05"},
        {"dd/mm/yyyy", "29/02/2024", "2024-02-29"},
        {"dd/mm/yyyy", "29/02/2023", ""},
        {"dd/mm/yyyy", "15/13/2024", ""},
        {"dd/mm/yyyy", "00/01/2024", ""},
        {"dd/mm/yyyy", "15/03/202", ""},
        {"dd/mm/yyyy", "15/03", ""},
        {"dd/mm/yyyy", "15/03/2024/1", ""},
        {"dd/mm/yyyy", "15/mar/2024", ""},
        {"dd/mm/yyyy", "", ""},
        {"dd/mm/yyyy", "150/03/2024", ""},
        {"mm/yyyy", "03/2024", ""},
    };
    for (const Case& c : cases) {
        const DayPattern pattern =
            DayPattern::fromShortDatePattern(QString::fromLatin1(c.pattern), QLatin1Char('/'));
        const QDate day = pattern.read(QString::fromLatin1(c.text));
        EXPECT_EQ(day.isValid() ? day.toString(Qt::ISODate).toStdString() : std::string(), c.iso)
            << c.pattern << " " << c.text;
    }
}

TEST(DayPattern, OrderAndText) {
    EXPECT_EQ(DayPattern::fromShortDatePattern("dd/MM/yyyy", '-').order(), QStringLiteral("DMY"));
    EXPECT_EQ(DayPattern::fromShortDatePattern("dd/MM/yyyy", '-').text(),
              QStringLiteral("dd-MM-yyyy"));
    EXPECT_EQ(DayPattern::fromShortDatePattern("M/d/yy", '/').order(), QStringLiteral("MDY"));
    EXPECT_EQ(DayPattern::fromShortDatePattern("yyyy-MM-dd", '/').order(), QStringLiteral("YMD"));
    EXPECT_FALSE(DayPattern::fromShortDatePattern("dd/mm", '/').valid());
    EXPECT_FALSE(DayPattern::fromShortDatePattern("dd/mm/dd/yy", '/').valid());
}

// What the inserts write, the layer reads back as the same day: under every kind of pattern,
// for the zero day a NULL column reads as, both sides of the two-digit-year pivot and 29
// February. A two-digit year keeps only the day within the pivot's hundred years.
TEST(DayPattern, ReadsBackEveryDayTheWriterWrites) {
    const char* const patterns[] = {"dd/mm/yyyy", "d/m/yyyy",   "mm/dd/yyyy",   "M/d/yy",
                                    "m/d/yyyy",   "yyyy-mm-dd", "yy.mm.dd",     "dd-MM-yy",
                                    "d.M.yy",     "yyyy/m/d",   "yyyy. mm. dd."};
    const QDate days[] = {QDate(1899, 12, 30), QDate(1969, 12, 31), QDate(1970, 1, 1),
                          QDate(1999, 12, 31), QDate(2000, 1, 1),   QDate(2000, 2, 29),
                          QDate(2024, 2, 29),  QDate(2069, 12, 31), QDate(2070, 1, 1)};
    for (const char* pattern : patterns) {
        for (QChar separator : {QChar(u'/'), QChar(u'.'), QChar(u'-')}) {
            const QString shortPattern = QString::fromLatin1(pattern);
            const DayPattern reader = DayPattern::fromShortDatePattern(shortPattern, separator);
            const bool twoDigitYear = !shortPattern.contains(QStringLiteral("yyy"));
            for (const QDate& day : days) {
                const QString text = writeDayText(day, shortPattern, separator);
                QDate expected = day;
                if (twoDigitYear) {
                    const int yy = day.year() % 100;
                    expected = QDate(yy < 70 ? 2000 + yy : 1900 + yy, day.month(), day.day());
                }
                EXPECT_EQ(reader.read(text), expected)
                    << pattern << " " << separator.toLatin1() << " " << text.toStdString();
            }
        }
    }
}

} // namespace
