/*
 * Reads the rows of one source query on a reader connection lent by SqliteBackend, and gives the
 * current row's columns as text, decimal text, 32-bit integers or date-times. start() opens a read
 * transaction, prepares the text, binds its day parameters, records each column's name and
 * declared-type class, and steps to the first row; next() steps on until eof. releaseResources()
 * finalizes the statement, commits the read transaction and hands the connection back to the
 * back-end, or nullptr in its place when the commit fails. The value accessors read the
 * statement's current row, so they mean something only while the last step returned a row.
 */
#include "db/sqlite/SqliteCursor.h"

#include "db/DecimalText.h"
#include "db/RuntimeError.h"
#include "db/sqlite/SqliteBackend.h"
#include "db/sqlite/SqliteConnection.h"

#include <array>
#include <limits>
#include <sqlite3.h>

namespace {

// Upper-cases the declared type, cuts it at '(' and collapses its spaces, so "varchar (30)"
// becomes "VARCHAR" and is Text. A column with no declared type, such as an expression, is
// Untyped, and a name in none of the lists, such as "NUMERIC", is Other.
ColumnClass classify(const char* declared) {
    if (declared == nullptr)
        return ColumnClass::Untyped;
    QByteArray type = QByteArray(declared).toUpper();
    const qsizetype paren = type.indexOf('(');
    if (paren >= 0)
        type.truncate(paren);
    type = type.simplified();
    static const std::array<const char*, 6> integers = {"INT",     "INTEGER", "SMALLINT",
                                                        "TINYINT", "INT2",    "MEDIUMINT"};
    static const std::array<const char*, 4> days = {"DATE", "TIME", "TIMESTAMP", "DATETIME"};
    static const std::array<const char*, 10> texts = {"CHAR",
                                                      "VARCHAR",
                                                      "TEXT",
                                                      "CHARACTER",
                                                      "NCHAR",
                                                      "NVARCHAR",
                                                      "VARYING CHARACTER",
                                                      "CHARACTER VARYING",
                                                      "NATIVE CHARACTER",
                                                      "NATIONAL CHARACTER"};
    for (const char* name : integers)
        if (type == name)
            return ColumnClass::Integer;
    for (const char* name : days)
        if (type == name)
            return ColumnClass::DateTime;
    for (const char* name : texts)
        if (type == name)
            return ColumnClass::Text;
    return ColumnClass::Other;
}

} // namespace

// Binds one day to each parameter of the statement, taken in order from params[next]. next is left
// past the last value used, so successive statements of one text can draw on a single list. Values
// left over are not checked here.
void bindSqliteDays(sqlite3* db, sqlite3_stmt* stmt, const std::vector<QDate>& params,
                    std::size_t& next) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i, ++next) {
        if (next >= params.size())
            throw RuntimeError(QStringLiteral("The statement has more parameters than values"));
        // Days are bound as ISO text 'YYYY-MM-DD', the form the back-end stores. SQLITE_TRANSIENT
        // makes SQLite copy the bytes, because iso is gone after each iteration.
        const QByteArray iso = params[next].toString(Qt::ISODate).toLatin1();
        if (sqlite3_bind_text(stmt, i, iso.constData(), int(iso.size()), SQLITE_TRANSIENT) !=
            SQLITE_OK)
            throw RuntimeError(sqliteErrorText(db));
    }
}

SqliteCursor::SqliteCursor(SqliteBackend& owner, std::unique_ptr<SqliteConnection> reader)
    : Cursor(owner), m_connection(std::move(reader)), m_reader(m_connection->handle()) {}

SqliteCursor::~SqliteCursor() {
    release();
}

void SqliteCursor::start(const QString& sql, const std::vector<QDate>& params) {
    // The read transaction keeps one snapshot for the whole query, so later steps see the file as
    // the first read saw it.
    sqliteExec(m_reader, "BEGIN");
    m_inTransaction = true;
    const QByteArray utf8 = sql.toUtf8();
    m_statement.emplace(m_reader, utf8.constData(), int(utf8.size()));
    m_stmt = m_statement->get();
    // A null statement (empty text or comments only) or one without result columns, such as an
    // UPDATE, is refused before anything is bound.
    if (m_stmt == nullptr || sqlite3_column_count(m_stmt) == 0)
        throw RuntimeError(QStringLiteral("The query returns no rows"));
    std::size_t next = 0;
    bindSqliteDays(m_reader, m_stmt, params, next);
    const int count = sqlite3_column_count(m_stmt);
    m_columns.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char* declared = sqlite3_column_decltype(m_stmt, i);
        m_columns.push_back({QString::fromUtf8(sqlite3_column_name(m_stmt, i)), classify(declared),
                             declared ? QString::fromUtf8(declared) : QString()});
    }
    // Stepping here makes eof() already true for an empty result.
    step();
}

void SqliteCursor::next() {
    if (!eof())
        step();
}

bool SqliteCursor::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

QString SqliteCursor::text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_stmt, column));
}

QString SqliteCursor::decimalText(int column, bool* exact) const {
    // SQLite keeps NUMERIC values with decimals as REAL, whose own text has 15 digits and
    // would round a longer value without a word.
    if (sqlite3_column_type(m_stmt, column) == SQLITE_FLOAT)
        return floatDecimalText(sqlite3_column_double(m_stmt, column), exact);
    *exact = true;
    return text(column);
}

// NULL reads as 0. An INTEGER outside the qint32 range, such as 3000000000, throws with the
// column's name and text, and so does any REAL, TEXT or BLOB value, such as 2.5.
qint32 SqliteCursor::integer(int column) const {
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL:
        return 0;
    case SQLITE_INTEGER: {
        const sqlite3_int64 value = sqlite3_column_int64(m_stmt, column);
        if (value >= std::numeric_limits<qint32>::min() &&
            value <= std::numeric_limits<qint32>::max())
            return qint32(value);
        break;
    }
    default:
        break;
    }
    throw RuntimeError(QStringLiteral("Column %1 holds '%2', which is not a 32-bit integer")
                           .arg(m_columns[column].name, text(column)));
}

// Only the length is checked: TEXT of exactly 10 bytes has the 'YYYY-MM-DD' shape. The content is
// not parsed.
bool SqliteCursor::isDayAlone(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_TEXT &&
           sqlite3_column_bytes(m_stmt, column) == 10;
}

// NULL gives zeroDateTime(). A day alone gives its midnight, a day with ' ' or 'T' and a time
// gives both, and a time alone is placed on zeroDateTime()'s date. Anything else throws.
QDateTime SqliteCursor::dateTime(int column) const {
    if (sqlite3_column_type(m_stmt, column) == SQLITE_NULL)
        return zeroDateTime();
    const QString value = text(column);
    if (sqlite3_column_type(m_stmt, column) == SQLITE_TEXT) {
        // Rows come grouped by day, and each local date-time costs the C library a look at
        // the time zone file: the last day read is kept.
        if (!m_lastDayText.isNull() && value == m_lastDayText)
            return m_lastDay;
        // ISO text as SQLite's date functions write it: a day, a day and a time, or a time.
        const QDate day = QDate::fromString(value.left(10), Qt::ISODate);
        if (day.isValid() && value.size() == 10) {
            m_lastDayText = value;
            m_lastDay = QDateTime(day, QTime(0, 0));
            return m_lastDay;
        }
        // A valid day uses all of the first 10 characters and the size is not 10 here, so
        // value[10] exists.
        if (day.isValid() && (value[10] == QLatin1Char(' ') || value[10] == QLatin1Char('T'))) {
            const QTime time = QTime::fromString(value.mid(11), Qt::ISODateWithMs);
            if (time.isValid())
                return QDateTime(day, time);
        }
        const QTime time = QTime::fromString(value, Qt::ISODateWithMs);
        if (time.isValid())
            return QDateTime(zeroDateTime().date(), time);
    }
    throw RuntimeError(QStringLiteral("Column %1 holds '%2', which is not a date")
                           .arg(m_columns[column].name, value));
}

// Any result other than ROW ends the cursor. eof is set before an error is thrown, so a later
// next() does not step again.
void SqliteCursor::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return;
    m_eof = true;
    if (rc != SQLITE_DONE)
        throw RuntimeError(sqliteErrorText(m_reader));
}

// The statement is finalized first, since a connection closes only once every statement prepared
// on it is finalized. When COMMIT fails the connection is dropped and nullptr is returned, so a
// connection still inside a read transaction never goes back to the back-end.
void SqliteCursor::releaseResources() {
    m_statement.reset();
    m_stmt = nullptr;
    auto* backend = static_cast<SqliteBackend*>(owner());
    // Ending the read transaction lets checkpoints move past this snapshot again.
    if (m_inTransaction && sqlite3_exec(m_reader, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        m_connection.reset();
    backend->returnReader(std::move(m_connection));
    m_reader = nullptr;
    m_eof = true;
}
