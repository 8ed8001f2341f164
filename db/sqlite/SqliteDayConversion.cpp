/*
 * Converts the tool's short-date day text to ISO 'YYYY-MM-DD' on the writer connection in two
 * ways. SQL functions and temporary BEFORE INSERT triggers rewrite each inserted row of a day-text
 * table. A parse of a prepared insert's text finds which parameter carries Emissao, so the caller
 * can bind it already converted. installTriggers records in m_tables the tables that got a
 * trigger, and dayParameter answers only for those, so triggers must be installed first. The
 * triggers act only while setBoundConverted(false) holds, and convert keeps the last text with its
 * ISO form so that a repeated day is not parsed again.
 */
#include "db/sqlite/SqliteDayConversion.h"

#include "db/DayTextTables.h"
#include "db/RuntimeError.h"
#include "db/SqlText.h"
#include "db/sqlite/SqliteStatement.h"

#include <QCoreApplication>
#include <array>
#include <cctype>
#include <cstdio>
#include <sqlite3.h>

namespace {

// Compared ignoring case, both when triggers are built and when an insert's columns are read.
const char* const kDayColumn = "Emissao";

// A cursor over a statement's shape, for the little of SQL that dayParameter() reads.
class ShapeReader {
public:
    // Holds a view, so the text must outlive the reader.
    explicit ShapeReader(std::string_view text) : m_text(text) {}

    void skipSpace() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
    }
    // The next word (letters, digits, _ and .), after any whitespace.
    std::string_view word() {
        skipSpace();
        const std::size_t start = m_at;
        // Stops at any other character: "main.OrvekMestre(" yields "main.OrvekMestre", and a name
        // opening with a quote yields an empty word that matches nothing.
        while (m_at < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[m_at])) ||
                                        m_text[m_at] == '_' || m_text[m_at] == '.'))
            ++m_at;
        return m_text.substr(start, m_at - start);
    }
    bool punctuation(char c) {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // The items of a parenthesised list just opened, split at its top-level commas, through its
    // closing parenthesis. False when it does not close.
    bool list(std::vector<std::string_view>& items, std::vector<std::size_t>& starts) {
        // depth counts only parentheses nested inside the list, so "(a, f(b, c))" splits into "a"
        // and "f(b, c)". Each start is the item's untrimmed offset in the whole text, which
        // dayParameter uses to count the '?' before an item.
        int depth = 0;
        std::size_t start = m_at;
        for (; m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '(') {
                ++depth;
            } else if (c == ')' && depth > 0) {
                --depth;
            } else if ((c == ',' || c == ')') && depth == 0) {
                items.push_back(trimmed(m_text.substr(start, m_at - start)));
                starts.push_back(start);
                start = m_at + 1;
                if (c == ')') {
                    ++m_at;
                    return true;
                }
            }
        }
        // Reached when the text ends before the list closes, with m_at left at the end.
        return false;
    }
    bool atEnd() {
        skipSpace();
        return m_at == m_text.size();
    }

private:
    static std::string_view trimmed(std::string_view text) {
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
            text.remove_prefix(1);
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
            text.remove_suffix(1);
        return text;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// An empty a matches only an empty b.
bool sameName(std::string_view a, const char* b) {
    return QByteArrayView(a).compare(QByteArrayView(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void SqliteDayConversion::setPattern(const DayPattern& pattern) {
    m_pattern = pattern;
    // A text cached under the old pattern could mean another day under the new one: "03/04/2024"
    // is 3 April or 4 March depending on the pattern.
    m_lastText = QByteArray();
}

const char* SqliteDayConversion::convert(QByteArrayView text, QString& error) {
    if (!m_lastText.isNull() && text == m_lastText)
        return m_lastIso;
    const QString written = QString::fromUtf8(text);
    const QDate day = m_pattern.read(written);
    if (!day.isValid()) {
        error = m_pattern.valid()
                    ? QCoreApplication::translate("SqliteDayConversion",
                                                  "'%1' is not a day written as %2")
                          .arg(written, m_pattern.text())
                    : QStringLiteral("The short date pattern %1 does not name a day, a month and a "
                                     "year, so no day can be written")
                          .arg(m_pattern.text());
        return nullptr;
    }
    // Eleven bytes hold the ten characters and the NUL: 15 March 2024 gives "2024-03-15".
    std::snprintf(m_lastIso, sizeof m_lastIso, "%04d-%02d-%02d", day.year(), day.month(),
                  day.day());
    // Only a text that converted is cached, so a refused text is parsed again each time it comes.
    m_lastText = text.toByteArray();
    return m_lastIso;
}

// orvek_day(text): the ISO form of day text written by the connection's short date pattern;
// an error, so the insert is refused, when the text names no day in that pattern.
void SqliteDayConversion::dayFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    // NULL stays NULL instead of being refused as no day.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The object passed as user data in registerFunctions, which must therefore outlive the
    // connection's use of these functions.
    auto* conversion = static_cast<SqliteDayConversion*>(sqlite3_user_data(context));
    // sqlite3_value_text is called before sqlite3_value_bytes, so the byte count is that of the
    // UTF-8 text.
    const QByteArrayView utf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])),
                              sqlite3_value_bytes(argv[0]));
    QString error;
    const char* iso = conversion->convert(utf8, error);
    if (iso == nullptr) {
        const QByteArray message = error.toUtf8();
        // SQLite copies the message, so the local buffer may go out of scope.
        sqlite3_result_error(context, message.constData(), int(message.size()));
        return;
    }
    // The length excludes the NUL, and SQLITE_TRANSIENT makes SQLite copy, because m_lastIso is
    // overwritten by the next conversion.
    sqlite3_result_text(context, iso, 10, SQLITE_TRANSIENT);
}

// orvek_day_pending(): whether the row's day still has to be converted.
void SqliteDayConversion::pendingFunction(sqlite3_context* context, int, sqlite3_value**) {
    auto* conversion = static_cast<SqliteDayConversion*>(sqlite3_user_data(context));
    // 1 means convert: the trigger's WHEN clause fires only while the caller has not bound the day
    // itself.
    sqlite3_result_int(context, conversion->m_boundConverted ? 0 : 1);
}

void SqliteDayConversion::registerFunctions(sqlite3* db) {
    // Neither is deterministic: the pattern and the flag change between runs of one statement.
    if (sqlite3_create_function_v2(db, "orvek_day", 1, SQLITE_UTF8, this, dayFunction, nullptr,
                                   nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(db, "orvek_day_pending", 0, SQLITE_UTF8, this, pendingFunction,
                                   nullptr, nullptr, nullptr) != SQLITE_OK)
        throw RuntimeError(sqliteErrorText(db));
}

bool SqliteDayConversion::installTriggers(sqlite3* db) {
    bool complete = true;
    // Rebuilt on each call, so it lists only the tables handled this time.
    m_tables.clear();
    for (const char* table : kDayTextTables) {
        const QString tableName = QString::fromLatin1(table);
        const QByteArray info =
            QStringLiteral("PRAGMA main.table_info(%1)").arg(quotedIdentifier(tableName)).toUtf8();
        // Columns 1, 2 and 5 of table_info are the name, the declared type and the primary-key
        // position. A missing table yields no rows, so names stays empty.
        SqliteStatement columns(db, info.constData(), int(info.size()));
        QStringList names;
        QStringList values;
        bool hasDay = false;
        while (sqlite3_step(columns.get()) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 1)));
            const QString type = QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 2)));
            const bool primaryKey = sqlite3_column_int(columns.get(), 5) != 0;
            // A rowid alias reads as -1 in a BEFORE trigger; leaving it out lets SQLite
            // number the row.
            if (primaryKey && type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
                continue;
            // For columns Id INTEGER PRIMARY KEY, Emissao and Serial, the trigger inserts Emissao
            // and Serial with values orvek_day(NEW.Emissao) and NEW.Serial, each name quoted.
            const QString column = QLatin1String("NEW.") + quotedIdentifier(name);
            const bool isDay = name.compare(QLatin1String(kDayColumn), Qt::CaseInsensitive) == 0;
            hasDay = hasDay || isDay;
            names.append(quotedIdentifier(name));
            values.append(isDay ? QStringLiteral("orvek_day(%1)").arg(column) : column);
        }
        if (names.isEmpty()) {
            // The remaining tables still get their triggers; the caller is to call again once the
            // table exists.
            complete = false;
            continue;
        }
        // A table with no day column needs no trigger and stays out of m_tables.
        if (!hasDay)
            continue;
        // The trigger writes the converted row itself and drops the original insert. With
        // recursive triggers off (the back-end makes sure), the inner insert goes straight to
        // the table.
        const QByteArray trigger =
            QStringLiteral("CREATE TEMP TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON main.%2 "
                           "WHEN orvek_day_pending() "
                           "BEGIN INSERT INTO %2(%3) VALUES(%4); SELECT RAISE(IGNORE); END")
                .arg(quotedIdentifier(QLatin1String("orvek_day_") + tableName),
                     quotedIdentifier(tableName), names.join(QLatin1Char(',')),
                     values.join(QLatin1Char(',')))
                .toUtf8();
        // IF NOT EXISTS lets repeated calls pass over triggers already made. A TEMP trigger
        // belongs to this connection only.
        sqliteExec(db, trigger.constData());
        m_tables.append(tableName);
    }
    return complete;
}

int SqliteDayConversion::dayParameter(std::string_view shape) const {
    ShapeReader reader(shape);
    // Only INSERT INTO passes: "INSERT OR REPLACE" has OR as its second word and gets 0.
    if (!sameName(reader.word(), "INSERT") || !sameName(reader.word(), "INTO"))
        return 0;
    std::string_view table = reader.word();
    // The size check keeps a bare "main." from being stripped to an empty name.
    if (table.size() > 5 && sameName(table.substr(0, 5), "main."))
        table.remove_prefix(5);
    bool converted = false;
    for (const QString& name : m_tables)
        converted = converted || sameName(table, qPrintable(name));
    std::vector<std::string_view> columns;
    std::vector<std::string_view> values;
    std::vector<std::size_t> starts;
    if (!converted || !reader.punctuation('(') || !reader.list(columns, starts) ||
        !sameName(reader.word(), "VALUES") || !reader.punctuation('('))
        return 0;
    // Cleared so that starts lines up with values rather than with columns.
    starts.clear();
    // atEnd refuses a second VALUES row or any trailing text, and unequal counts leave the trigger
    // to convert.
    if (!reader.list(values, starts) || !reader.atEnd() || values.size() != columns.size())
        return 0;
    int day = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!sameName(columns[i], kDayColumn))
            continue;
        // A column named twice is the engine's to refuse.
        if (day != 0 || values[i] != "?")
            return 0;
        // The day's number is one more than the '?' before its value. In "INSERT INTO
        // OrvekMestre(Serial,Emissao) VALUES(?,?)", one '?' precedes the second value, giving 2.
        day = 1;
        for (std::size_t at = 0; at < starts[i]; ++at)
            day += shape[at] == '?' ? 1 : 0;
    }
    // 0 when no column is named Emissao.
    return day;
}
