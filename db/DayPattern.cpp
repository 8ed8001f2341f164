/*
 * Works in a short date pattern language of d, m and y runs, where "/" stands for the date
 * separator. writeDayText writes a QDate in such a pattern. DayPattern records the order of the
 * pattern's three fields and reads day text back in that order. shortDatePatternFromQt turns a Qt
 * date format into such a pattern together with its separator.
 */
#include "db/DayPattern.h"

#include <vector>

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QChar(u'0'));
}

// 'd', 'm' or 'y' when c is one of the pattern's field letters, in either case; else 0.
char fieldLetter(QChar c) {
    switch (c.unicode()) {
    case u'd':
    case u'D':
        return 'd';
    case u'm':
    case u'M':
        return 'm';
    case u'y':
    case u'Y':
        return 'y';
    default:
        return 0;
    }
}

} // namespace

// 5 March 2024 with "dd/mm/yyyy" and separator '.' gives "05.03.2024"; with "d/m/yy" and '-' it
// gives "5-3-24".
QString writeDayText(QDate day, const QString& pattern, QChar dateSeparator) {
    QString result;
    for (qsizetype i = 0; i < pattern.size();) {
        const char field = fieldLetter(pattern[i]);
        qsizetype run = 1;
        // A run counts only the same field letter in either case, so "Dd" is one day field but
        // "dm" is two fields.
        while (field != 0 && i + run < pattern.size() && fieldLetter(pattern[i + run]) == field)
            ++run;
        switch (field) {
        case 'y':
            // Any number of y's is one field: two of them or fewer give the two-digit year.
            result += run <= 2 ? twoDigits(day.year() % 100)
                               : QStringLiteral("%1").arg(day.year(), 4, 10, QChar(u'0'));
            i += run;
            break;
        case 'd':
        case 'm': {
            // Longer runs read two letters at a time; host patterns never hold them.
            const int value = field == 'd' ? day.day() : day.month();
            result += run >= 2 ? twoDigits(value) : QString::number(value);
            i += run >= 2 ? 2 : 1;
            break;
        }
        default:
            // Characters that are not field letters are copied as they are, except "/", which
            // becomes the separator.
            result += pattern[i] == u'/' ? dateSeparator : pattern[i];
            ++i;
        }
    }
    return result;
}

// The order is the first appearance of each field: "dd/mm/yyyy" gives DMY and "yyyy-mm-dd" gives
// YMD. A pattern naming fewer than three fields leaves the order unset.
DayPattern DayPattern::fromShortDatePattern(const QString& pattern, QChar dateSeparator) {
    DayPattern result;
    result.m_text = pattern;
    result.m_text.replace(QLatin1Char('/'), dateSeparator);

    std::array<char, 3> order{};
    int found = 0;
    for (QChar c : pattern) {
        const char part = c.toUpper().toLatin1();
        if (part != 'D' && part != 'M' && part != 'Y')
            continue;
        bool seen = false;
        // A letter already seen is accepted only when it continues the most recent field, which
        // allows runs such as "dd".
        for (int i = 0; i < found; ++i)
            seen = seen || order[i] == part;
        if (!seen) {
            if (found == 3)
                return result;
            order[found++] = part;
        } else if (order[found - 1] != part) {
            // "dd/mm/dd" names a part twice in different places: no single reading exists.
            return result;
        }
    }
    if (found == 3)
        result.m_order = order;
    return result;
}

QString DayPattern::order() const {
    if (!valid())
        return {};
    return QString::fromLatin1(m_order.data(), 3);
}

// The text is split into at most three digit groups of at most four digits each; any non-digit
// that is not a letter or number separates groups, and anything else refuses the text.
QDate DayPattern::read(QStringView text) const {
    if (!valid())
        return {};
    struct Group {
        int value = 0;
        int digits = 0;
    };
    std::vector<Group> groups;
    bool inGroup = false;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (!inGroup) {
                // A fourth group refuses the text rather than being ignored.
                if (groups.size() == 3)
                    return {};
                groups.push_back({});
                inGroup = true;
            }
            Group& g = groups.back();
            if (++g.digits > 4)
                return {};
            g.value = g.value * 10 + (c.unicode() - '0');
        } else {
            if (c.isLetterOrNumber())
                return {};
            inGroup = false;
        }
    }
    if (groups.size() != 3)
        return {};

    std::array<char, 3> order = m_order;
    // A four-digit first group is read year-month-day whatever the pattern says, so "2024-03-05"
    // read under DMY gives 5 March 2024.
    if (groups[0].digits == 4)
        order = {'Y', 'M', 'D'};
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        const Group& g = groups[i];
        switch (order[i]) {
        case 'D':
            if (g.digits > 2)
                return {};
            day = g.value;
            break;
        case 'M':
            if (g.digits > 2)
                return {};
            month = g.value;
            break;
        default:
            // Two-digit years below 70 fall in the 2000s: "24" gives 2024 and "85" gives 1985.
            // One- or three-digit years are refused.
            if (g.digits == 2)
                year = g.value < 70 ? 2000 + g.value : 1900 + g.value;
            else if (g.digits == 4)
                year = g.value;
            else
                return {};
        }
    }
    // A day that does not exist, such as 31/02/2024, gives an invalid QDate.
    return QDate(year, month, day);
}

namespace {

// One piece of a Qt date format: a run of one field letter (d, M, y) or literal text.
struct QtToken {
    char field = 0;
    qsizetype count = 0;
    QString literal;
};

// Only d, M and y form field runs, case-sensitive, so any other letter, lowercase m included,
// becomes a one-character literal.
std::vector<QtToken> tokenize(const QString& format) {
    std::vector<QtToken> tokens;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format[i];
        if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype run = 1;
            while (i + run < n && format[i + run] == c)
                ++run;
            tokens.push_back({static_cast<char>(c.unicode()), run, {}});
            i += run;
        } else if (c == u'\'') {
            // Qt quotes literal text with single quotes; two of them stand for one.
            QString literal;
            // Two quotes in a row give a single quote. Text between quotes is taken literally, and
            // an unclosed quote takes the rest of the format.
            if (i + 1 < n && format[i + 1] == u'\'') {
                literal = QStringLiteral("'");
                i += 2;
            } else {
                for (++i; i < n; ++i) {
                    if (format[i] != u'\'') {
                        literal += format[i];
                    } else if (i + 1 < n && format[i + 1] == u'\'') {
                        literal += u'\'';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                }
            }
            tokens.push_back({0, 0, literal});
        } else {
            tokens.push_back({0, 0, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// Fields that the pattern language writes as numbers; weekday names have no equivalent.
bool isDateField(const QtToken& token) {
    // "ddd" and "dddd" are weekday names, so they are neither day fields nor separator bounds.
    return token.field == 'M' || token.field == 'y' || (token.field == 'd' && token.count <= 2);
}

QChar separatorOf(const std::vector<QtToken>& tokens) {
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype k = 0; k < qsizetype(tokens.size()); ++k) {
        if (isDateField(tokens[k])) {
            if (first < 0)
                first = k;
            last = k;
        }
    }
    // Only literals between the first and the last date field are searched. With no date field the
    // loop never runs and "/" is returned.
    for (qsizetype k = first + 1; first >= 0 && k < last; ++k) {
        // Right-to-left locales put invisible direction marks next to the real separator.
        for (const QChar c : tokens[k].literal)
            if (!c.isLetter() && c.category() != QChar::Other_Format)
                return c;
    }
    return u'/';
}

bool isPatternField(QChar c) {
    switch (c.unicode()) {
    case u'd':
    case u'D':
    case u'm':
    case u'M':
    case u'y':
    case u'Y':
        return true;
    default:
        return false;
    }
}

} // namespace

// "dd.MM.yyyy" gives separator '.' and pattern "dd/mm/yyyy"; "M/d/yy" gives "m/d/yy" with '/'.
ShortDatePattern shortDatePatternFromQt(const QString& qtFormat) {
    const std::vector<QtToken> tokens = tokenize(qtFormat);
    ShortDatePattern result{QString(), separatorOf(tokens)};
    for (const QtToken& token : tokens) {
        switch (token.field) {
        case 'd':
            // Weekday runs are dropped, because the pattern language has no field for them.
            if (token.count <= 2)
                result.pattern += QString(token.count, u'd');
            break;
        case 'M':
            result.pattern += token.count == 1 ? QStringLiteral("m") : QStringLiteral("mm");
            break;
        case 'y':
            // A year run of one or two letters becomes "yy", and any longer run becomes "yyyy".
            result.pattern += token.count <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        default:
            // A literal separator is written as "/". Any other "/" and any field letter are
            // dropped, since either would otherwise be read as the separator or as a field.
            for (const QChar c : token.literal)
                if (c == result.separator)
                    result.pattern += u'/';
                else if (c != u'/' && !isPatternField(c))
                    result.pattern += c;
        }
    }
    return result;
}
