#include "db/odbc/OdbcBackend.h"

#include "db/ConnectionSettings.h"
#include "db/DayPattern.h"
#include "db/DayTextTables.h"
#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <sql.h>
#include <sqlext.h>

namespace {

// A data source that takes the connection and then says nothing is given this long: the
// driver manager would otherwise wait for ever.
constexpr int kLoginTimeoutSeconds = 15;

// The run lock's name: PostgreSQL's advisory lock keys are numbers ("ORVK" and 1), SQL Server's
// application locks are named. Both belong to the database the session is in.
const QString kPostgresTryLock = QStringLiteral("SELECT pg_try_advisory_lock(1330795083, 1)");
const QString kPostgresUnlock = QStringLiteral("SELECT pg_advisory_unlock(1330795083, 1)");
// Not tried against a real SQL Server (none runs where the tests run): written from its
// documentation. A session-owned lock lasts across the run's transactions and ends with the
// connection; a zero timeout returns -1 at once while another session holds it.
const QString kSqlServerTryLock = QStringLiteral(
    "DECLARE @granted INT; EXEC @granted = sp_getapplock @Resource = 'OrvekExecucao', "
    "@LockMode = 'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT @granted");
const QString kSqlServerUnlock =
    QStringLiteral("EXEC sp_releaseapplock @Resource = 'OrvekExecucao', @LockOwner = 'Session'");

// Rows a server cursor hands over per round trip: enough that the trips cost little beside
// the rows' own work, few enough that a block stays small.
constexpr int kRowsPerFetch = 1000;

// The statements quote text by doubling single quotes alone, which is the whole rule only while
// a backslash is an ordinary character: an older server's default, or a database set so, reads
// \' inside a literal as an escaped quote, and a serial ending in a backslash would end the text
// early. Every session says so itself rather than trusting the server's setting.
const QString kPostgresStandardStrings = QStringLiteral("SET standard_conforming_strings = on");

// ODBC's SQL data type codes, as drivers describe result columns.
enum OdbcType {
    Char = 1,
    Numeric = 2,
    Decimal = 3,
    Integer = 4,
    SmallInt = 5,
    Float = 6,
    Real = 7,
    Double = 8,
    DateV2 = 9,
    TimeV2 = 10,
    TimestampV2 = 11,
    VarChar = 12,
    Date = 91,
    Time = 92,
    Timestamp = 93,
    LongVarChar = -1,
    BigInt = -5,
    TinyInt = -6,
    WChar = -8,
    WVarChar = -9,
    WLongVarChar = -10,
};

QString typeName(int type) {
    switch (type) {
    case Char:
        return QStringLiteral("CHAR");
    case WChar:
        return QStringLiteral("NCHAR");
    case VarChar:
        return QStringLiteral("VARCHAR");
    case WVarChar:
        return QStringLiteral("NVARCHAR");
    case LongVarChar:
    case WLongVarChar:
        return QStringLiteral("TEXT");
    case Numeric:
        return QStringLiteral("NUMERIC");
    case Decimal:
        return QStringLiteral("DECIMAL");
    case Integer:
        return QStringLiteral("INTEGER");
    case SmallInt:
        return QStringLiteral("SMALLINT");
    case TinyInt:
        return QStringLiteral("TINYINT");
    case BigInt:
        return QStringLiteral("BIGINT");
    case Float:
        return QStringLiteral("FLOAT");
    case Real:
        return QStringLiteral("REAL");
    case Double:
        return QStringLiteral("DOUBLE PRECISION");
    case Date:
    case DateV2:
        return QStringLiteral("DATE");
    case Time:
    case TimeV2:
        return QStringLiteral("TIME");
    case Timestamp:
    case TimestampV2:
        return QStringLiteral("TIMESTAMP");
    default:
        return QStringLiteral("ODBC type %1").arg(type);
    }
}

// Rows per prepared insert. Measured at 20 printers x 90 days: 400 rows a statement took the
// run from 3.2 to 2.6 times the set-based insert against 100. Not more: psqlODBC (13.02) loses
// its place in the protocol on the parameter description of a statement of 11,000 parameters
// (1,000 rows of eleven values), and the connection with it; 4,400 stay well below that.
constexpr int kRowsPerInsert = 400;
// Fewer rows than this go as one text of literal inserts, which costs one round trip.
constexpr qsizetype kFewestBoundRows = 20;

// The driver manager's diagnostics of a handle as one text.
QString diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QStringList parts;
    SQLWCHAR state[6];
    SQLWCHAR text[1024];
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                      SQLSMALLINT(std::size(text)), &length));
         ++record) {
        parts.append(QString::fromUtf16(reinterpret_cast<const char16_t*>(text),
                                        qMin<qsizetype>(length, std::size(text) - 1)));
    }
    return parts.join(QLatin1Char(' '));
}

// An insert of one row of values, "head(values)", taken apart so that it can hold several
// rows: "head(values), (values)". False when the shape is not one such insert.
bool rowTuple(const StatementShape& shape, QString* head, QStringList* tuple) {
    static const QRegularExpression headForm(QStringLiteral("^(.*\\bVALUES\\s*)(\\(\\s*)$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression tailForm(QStringLiteral("^(.*\\))\\s*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QStringList& pieces = shape.pieces();
    const QRegularExpressionMatch headMatch = headForm.match(pieces.first());
    const QRegularExpressionMatch tailMatch = tailForm.match(pieces.last());
    if (pieces.size() < 2 || !headMatch.hasMatch() || !tailMatch.hasMatch())
        return false;
    *head = headMatch.captured(1);
    *tuple = pieces;
    tuple->first() = headMatch.captured(2);
    tuple->last() = tailMatch.captured(1);
    return true;
}

// How the inserts of PostgreSQL take one column's values: an unquoted number is numeric to
// PostgreSQL whatever its digits, and what a text column stores of it is numeric's text
// ('15000000000000000' for 1.5E16); a quoted value is of unknown type until the column gives it
// one, as a parameter sent without a type is. A text column that receives quoted texts and
// numbers from rows of different shapes (a tax code or a rate into Aliquota) takes either.
enum class ColumnSlot : char {
    Quoted = 'q',
    Number = 'n',
    QuotedOrNumber = 'e',
};

ColumnSlot slotOf(BoundKind kind) {
    return kind == BoundKind::Decimal || kind == BoundKind::NumberText ? ColumnSlot::Number
                                                                       : ColumnSlot::Quoted;
}

// The slot of a column that has taken `slot` and now takes a value of `kind`; false when no
// slot takes both (an integer and a text, say).
bool widenSlot(ColumnSlot* slot, BoundKind previousKind, BoundKind kind) {
    if (previousKind == kind)
        return true;
    // An integer's parameter is declared as one.
    if (previousKind == BoundKind::Integer || kind == BoundKind::Integer)
        return false;
    if (slotOf(kind) == *slot)
        return true;
    const auto textColumn = [](BoundKind k) {
        return k == BoundKind::Text || k == BoundKind::NumberText;
    };
    if (!textColumn(previousKind) || !textColumn(kind))
        return false;
    *slot = ColumnSlot::QuotedOrNumber;
    return true;
}

} // namespace

// One prepared insert of a fixed number of rows, on the statement connection: one insert's
// statement around the values, and how each column takes them.
class OdbcBackend::BoundInsert {
public:
    BoundInsert(SQLHDBC connection, const StatementShape& shape, const QString& slots,
                qsizetype rows)
        : m_rows(rows), m_slots(slots) {
        QString head;
        QStringList tuple;
        if (!rowTuple(shape, &head, &tuple))
            return;
        QString row = tuple.first();
        for (qsizetype i = 0; i < shape.valueCount(); ++i) {
            switch (ColumnSlot(slots[i].toLatin1())) {
            case ColumnSlot::Quoted:
                row += QStringLiteral("?");
                break;
            case ColumnSlot::Number:
                row += QStringLiteral("CAST(? AS numeric)");
                break;
            case ColumnSlot::QuotedOrNumber:
                // The quoted text, or else numeric's text of the number.
                row += QStringLiteral("COALESCE(?, CAST(CAST(? AS numeric) AS text))");
                break;
            }
            row += tuple[i + 1];
        }
        QString sql = head;
        for (qsizetype i = 0; i < rows; ++i) {
            if (i > 0)
                sql += QStringLiteral(", ");
            sql += row;
        }
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &m_statement))) {
            m_statement = nullptr;
            return;
        }
        if (!SQL_SUCCEEDED(SQLPrepareW(m_statement,
                                       reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(
                                           reinterpret_cast<const char16_t*>(sql.utf16()))),
                                       SQLINTEGER(sql.size())))) {
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
            m_statement = nullptr;
        }
    }
    ~BoundInsert() {
        if (m_statement != nullptr)
            SQLFreeHandle(SQL_HANDLE_STMT, m_statement);
    }
    BoundInsert(const BoundInsert&) = delete;
    BoundInsert& operator=(const BoundInsert&) = delete;

    // False when the driver could not prepare it: the rows then go as literal text.
    bool prepared() const { return m_statement != nullptr; }

    // Executes it with these rows' values; on failure returns false with the driver's words.
    bool execute(std::span<const ShapedRow> rows, QString* failure) {
        Q_ASSERT(qsizetype(rows.size()) == m_rows);
        const qsizetype columns = m_slots.size();
        // Two parameters a column at most.
        m_integers.resize(std::size_t(m_rows * columns));
        m_lengths.resize(std::size_t(m_rows * columns * 2));
        SQLUSMALLINT parameter = 0;
        const auto bindText = [&](const QString* text, SQLLEN* length) {
            // Bound in place: QString's UTF-16 is the driver's wide characters.
            *length = text != nullptr ? SQLLEN(text->size() * 2) : SQL_NULL_DATA;
            return SQLBindParameter(
                m_statement, ++parameter, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_VARCHAR,
                SQLULEN(text != nullptr ? qMax<qsizetype>(text->size(), 1) : 1), 0,
                text != nullptr
                    ? const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text->utf16()))
                    : nullptr,
                text != nullptr ? *length : 0, length);
        };
        for (qsizetype r = 0; r < m_rows; ++r) {
            const ShapedRow& row = rows[std::size_t(r)];
            for (qsizetype c = 0; c < columns; ++c) {
                const std::size_t slot = std::size_t(r * columns + c);
                const BoundValue& value = row.values[std::size_t(c)];
                const BoundKind kind = row.shape->kinds()[std::size_t(c)];
                SQLRETURN bound;
                if (kind == BoundKind::Integer) {
                    m_integers[slot] = value.integer;
                    m_lengths[2 * slot] = 0;
                    bound = SQLBindParameter(m_statement, ++parameter, SQL_PARAM_INPUT, SQL_C_SLONG,
                                             SQL_INTEGER, 0, 0, &m_integers[slot], 0,
                                             &m_lengths[2 * slot]);
                } else if (ColumnSlot(m_slots[c].toLatin1()) == ColumnSlot::QuotedOrNumber) {
                    const bool number = slotOf(kind) == ColumnSlot::Number;
                    bound = bindText(number ? nullptr : &value.text, &m_lengths[2 * slot]);
                    if (SQL_SUCCEEDED(bound))
                        bound = bindText(number ? &value.text : nullptr, &m_lengths[2 * slot + 1]);
                } else {
                    bound = bindText(&value.text, &m_lengths[2 * slot]);
                }
                if (!SQL_SUCCEEDED(bound)) {
                    *failure = diagnostics(SQL_HANDLE_STMT, m_statement);
                    return false;
                }
            }
        }
        const SQLRETURN result = SQLExecute(m_statement);
        if (SQL_SUCCEEDED(result))
            return true;
        *failure = diagnostics(SQL_HANDLE_STMT, m_statement);
        SQLFreeStmt(m_statement, SQL_CLOSE);
        return false;
    }

private:
    qsizetype m_rows;
    QString m_slots;
    SQLHSTMT m_statement = nullptr;
    std::vector<SQLINTEGER> m_integers;
    std::vector<SQLLEN> m_lengths;
};

OdbcBackend::~OdbcBackend() {
    // The statements belong to the connection the base class closes.
    releaseBoundInserts();
}

void OdbcBackend::close() {
    releaseBoundInserts();
    QtSqlBackend::close();
}

void OdbcBackend::releaseBoundInserts() {
    m_boundInserts.clear();
}

int OdbcBackend::rowsPerBoundBatch() const {
    return m_engine == Engine::PostgreSql ? kRowsPerInsert : QtSqlBackend::rowsPerBoundBatch();
}

OdbcBackend::BoundInsert& OdbcBackend::boundInsert(const StatementShape& shape,
                                                   const QString& slots, qsizetype rows) {
    auto& slot = m_boundInserts[{shape.parameterised() + QLatin1Char('\n') + slots, rows}];
    if (!slot) {
        const QVariant handle = writer().driver()->handle();
        SQLHDBC connection =
            handle.isValid() ? *static_cast<const SQLHDBC*>(handle.constData()) : nullptr;
        slot = std::make_unique<BoundInsert>(connection, shape, slots, rows);
    }
    return *slot;
}

Backend::BoundResult OdbcBackend::executeBound(std::span<const ShapedRow> rows) {
    // A bound insert takes two round trips (the insert, then the savepoint's renewal), one
    // text of literal inserts one: measured at runs of 5 rows, binding took 2.7 times as long.
    if (m_engine != Engine::PostgreSql || !isOpen() || !inTransaction() ||
        qsizetype(rows.size()) < kFewestBoundRows)
        return QtSqlBackend::executeBound(rows);
    // A number that is not a plain literal (an expression such as 0-5.00) goes as literal
    // text, so that the engine reads it as it reads the statement.
    const auto plain = [](const ShapedRow& row) { return row.shape->numbersArePlain(row.values); };
    const std::size_t bindable =
        std::size_t(std::find_if_not(rows.begin(), rows.end(), plain) - rows.begin());
    if (bindable == 0)
        return QtSqlBackend::executeBound(rows.first(1));
    rows = rows.first(bindable);
    return watched([&]() -> BoundResult {
        // Inserts of up to kRowsPerInsert rows that share one insert's statement, so that a few
        // prepared statements serve every batch.
        std::vector<std::pair<BoundInsert*, std::span<const ShapedRow>>> parts;
        for (std::size_t start = 0; start < rows.size();) {
            const StatementShape& shape = *rows[start].shape;
            const std::vector<BoundKind>& kinds = shape.kinds();
            QString slots(shape.valueCount(), QChar());
            for (qsizetype c = 0; c < shape.valueCount(); ++c)
                slots[c] = QLatin1Char(char(slotOf(kinds[std::size_t(c)])));
            std::size_t end = start + 1;
            for (; end < rows.size() && end - start < std::size_t(kRowsPerInsert); ++end) {
                const StatementShape& other = *rows[end].shape;
                if (&other == &shape)
                    continue;
                if (other.pieces() != shape.pieces())
                    break;
                QString widened = slots;
                bool fits = true;
                for (qsizetype c = 0; c < shape.valueCount() && fits; ++c) {
                    ColumnSlot slot = ColumnSlot(widened[c].toLatin1());
                    fits = widenSlot(&slot, kinds[std::size_t(c)], other.kinds()[std::size_t(c)]);
                    widened[c] = QLatin1Char(char(slot));
                }
                if (!fits)
                    break;
                slots = widened;
            }
            const std::span<const ShapedRow> part = rows.subspan(start, end - start);
            BoundInsert& insert = boundInsert(shape, slots, qsizetype(part.size()));
            if (!insert.prepared())
                return QtSqlBackend::executeBound(rows);
            parts.emplace_back(&insert, part);
            start = end;
        }
        keepSavepointSet();
        for (auto& [insert, part] : parts) {
            QString failure;
            if (!insert->execute(part, &failure)) {
                closeKeptSavepoint(false, failure);
                return {};
            }
        }
        closeKeptSavepoint(true);
        return {{qsizetype(rows.size()), false}, QString()};
    });
}

OdbcBackend::OdbcBackend(const QString& dataSource, const QStringList& params)
    : QtSqlBackend(QStringLiteral("QODBC")), m_dataSource(dataSource), m_params(params) {}

void OdbcBackend::configure(QSqlDatabase& db) const {
    // QODBC puts "DSN=" in front, so attributes after the name reach the driver.
    db.setDatabaseName(m_dataSource + m_attributes);
    db.setUserName(paramValue(m_params, QStringLiteral("USER NAME")));
    db.setPassword(paramValue(m_params, QStringLiteral("PASSWORD")));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
}

void OdbcBackend::configureReader(QSqlDatabase& db) const {
    configure(db);
    if (m_engine != Engine::PostgreSql)
        return;
    // psqlODBC otherwise receives a query's whole result when it executes and keeps it until
    // the cursor closes. Declared as a server cursor, the result is a snapshot of the moment
    // it opened all the same, in a transaction of the reading connection's own.
    db.setDatabaseName(m_dataSource + m_attributes +
                       QStringLiteral(";UseDeclareFetch=1;Fetch=%1").arg(kRowsPerFetch));
}

QString OdbcBackend::connectFailure(const QString& engineText, qint64 elapsedMs) const {
    // Drivers word the time limit each their own way ("timeout expired", or nothing at all).
    if (elapsedMs >= (kLoginTimeoutSeconds - 1) * 1000) {
        return QCoreApplication::translate("OdbcBackend",
                                           "The server of the data source %1 did not answer "
                                           "within %2 seconds (%3)")
            .arg(m_dataSource)
            .arg(kLoginTimeoutSeconds)
            .arg(engineText);
    }
    // The driver manager's words after ours: they say what failed, ours where and what to do.
    return QCoreApplication::translate(
               "OdbcBackend",
               "Could not connect to the ODBC data source %1 (Caminho in %3): check "
               "that odbc.ini (or the file ODBCINI names) defines it, that its driver is "
               "installed and that its server answers. The driver said: %2")
        .arg(m_dataSource, engineText, settingsFileName());
}

QString OdbcBackend::silenceMessage(qint64 seconds) const {
    return QCoreApplication::translate(
               "OdbcBackend",
               "The server of the data source %1 did not answer for %2 seconds, so the run "
               "stopped waiting for it: the server may be stopped or out of reach, or another "
               "program may hold a lock the run needs")
        .arg(m_dataSource)
        .arg(seconds);
}

std::unique_ptr<RunLock> OdbcBackend::lockRun(const RunLockWait& wait) {
    if (!isOpen())
        throw RuntimeError(QStringLiteral("The database is not open"));
    QString tryLock;
    QString unlock;
    switch (m_engine) {
    case Engine::PostgreSql:
        tryLock = kPostgresTryLock;
        unlock = kPostgresUnlock;
        break;
    case Engine::SqlServer:
        tryLock = kSqlServerTryLock;
        unlock = kSqlServerUnlock;
        break;
    default:
        // The tool's inserts are refused on any other engine, so no run can write twice.
        return std::make_unique<RunLock>();
    }
    // Held by the statement connection's session, outside its transactions: it ends with the
    // connection, so a run that dies leaves no lock behind.
    class SessionLock final : public RunLock {
    public:
        SessionLock(OdbcBackend& backend, QString unlock)
            : m_backend(backend), m_unlock(std::move(unlock)) {}
        ~SessionLock() override {
            if (!m_backend.isOpen())
                return;
            try {
                m_backend.scalar(m_unlock);
            } catch (const RuntimeError&) {
                // A connection lost meanwhile took its lock with it.
            }
        }

    private:
        OdbcBackend& m_backend;
        QString m_unlock;
    };
    return waitForRunLock(wait, m_dataSource, [&]() -> std::unique_ptr<RunLock> {
        const QVariant granted = scalar(tryLock);
        const bool held = m_engine == Engine::PostgreSql ? granted.toBool() : granted.toInt() >= 0;
        if (!held)
            return nullptr;
        return std::make_unique<SessionLock>(*this, unlock);
    });
}

void OdbcBackend::afterOpen() {
    switch (writer().driver()->dbmsType()) {
    case QSqlDriver::PostgreSQL:
        m_engine = Engine::PostgreSql;
        if (m_attributes.isEmpty()) {
            // psqlODBC otherwise rolls the whole transaction back when one statement fails
            // (measured with its default setting and with "Protocol=7.4-2" alike), which
            // also drops the savepoint that was to undo that statement alone.
            m_attributes = QStringLiteral(";Protocol=7.4-0");
            reconnect();
        }
        break;
    case QSqlDriver::MSSqlServer:
        m_engine = Engine::SqlServer;
        break;
    default:
        m_engine = Engine::OtherOdbc;
        break;
    }
    if (m_engine == Engine::PostgreSql)
        run(kPostgresStandardStrings);
    storeDayPattern();
}

void OdbcBackend::readerOpened(QSqlDatabase& db) {
    if (m_engine != Engine::PostgreSql)
        return;
    QSqlQuery query(db);
    if (!query.exec(kPostgresStandardStrings))
        throw RuntimeError(message(query.lastError()));
    // The source queries are read a block at a time while the run inserts into the summary
    // tables their NOT EXISTS looks into. Planned while those tables look empty (a first run,
    // or statistics not gathered since they were emptied), that lookup is a sequential scan,
    // which reads every row inserted since the query opened (invisible to it, but read) for
    // each row it returns: measured at 160 printers x 30 days, a run of 0.6 s took 13 s. The
    // indexes the schema creates for that lookup keep each one short.
    if (!query.exec(QStringLiteral("SET enable_seqscan = off")))
        throw RuntimeError(message(query.lastError()));
}

void OdbcBackend::setDayPattern(const DayPattern& pattern) {
    m_dayOrder = pattern.order();
    m_dayPatternText = pattern.text();
    if (isOpen())
        storeDayPattern();
}

void OdbcBackend::storeDayPattern() {
    if (m_engine == Engine::PostgreSql) {
        // DateStyle's output part stays ISO, the form the driver reads days back in.
        static const QStringList orders = {QStringLiteral("DMY"), QStringLiteral("MDY"),
                                           QStringLiteral("YMD")};
        if (!orders.contains(m_dayOrder)) {
            throw RuntimeError(QCoreApplication::translate(
                                   "OdbcBackend", "PostgreSQL cannot read days written as %1")
                                   .arg(m_dayPatternText));
        }
        run(QStringLiteral("SET DateStyle = 'ISO, %1'").arg(m_dayOrder));
    } else if (m_engine == Engine::SqlServer) {
        if (m_dayOrder.isEmpty()) {
            throw RuntimeError(QCoreApplication::translate(
                                   "OdbcBackend", "SQL Server cannot read days written as %1")
                                   .arg(m_dayPatternText));
        }
        run(QStringLiteral("SET DATEFORMAT %1").arg(m_dayOrder.toLower()));
    }
}

QString OdbcBackend::route(const QString& sql) {
    if (m_engine == Engine::PostgreSql || m_engine == Engine::SqlServer)
        return sql;
    const QString table = dayTextInsertTarget(sql);
    if (!table.isEmpty()) {
        throw RuntimeError(
            QCoreApplication::translate(
                "OdbcBackend",
                "The data source %1 is neither PostgreSQL nor SQL Server, so the day "
                "text of inserts into %2 cannot be read reliably. Nothing was written")
                .arg(m_dataSource, table));
    }
    return sql;
}

OdbcBackend::Savepoint OdbcBackend::savepoint() const {
    if (m_engine == Engine::SqlServer) {
        // SQL Server has no RELEASE; a savepoint simply ends with the transaction.
        return {QStringLiteral("SAVE TRANSACTION orvek_statement"), QString(),
                QStringLiteral("ROLLBACK TRANSACTION orvek_statement")};
    }
    // psqlODBC sends an unbound text of several statements as one simple query.
    return {QStringLiteral("SAVEPOINT orvek_statement"),
            QStringLiteral("RELEASE SAVEPOINT orvek_statement"),
            QStringLiteral("ROLLBACK TO SAVEPOINT orvek_statement"),
            m_engine == Engine::PostgreSql};
}

bool OdbcBackend::hasObject(const QString& name) {
    if (!isOpen())
        throw RuntimeError(QCoreApplication::translate("OdbcBackend", "The database is not open"));
    const SilenceWatch::Call call(*silence());
    // A connection already cut would list nothing, and every table would seem missing.
    if (silence()->expired())
        throw RuntimeError(cutMessage());
    // Whatever the engine, the driver's catalogue knows its tables and views.
    const QStringList tables = writer().tables(QSql::Tables) + writer().tables(QSql::Views);
    for (const QString& table : tables)
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    // The driver reports a failed listing as an empty one: only a connection that still
    // answers may say that the database has no tables.
    if (tables.isEmpty())
        scalar(QStringLiteral("SELECT 1"));
    return false;
}

ColumnInfo OdbcBackend::describe(const QSqlField& field) const {
    const int type = field.typeID();
    ColumnClass columnClass = ColumnClass::Other;
    switch (type) {
    case Char:
    case VarChar:
    case LongVarChar:
    case WChar:
    case WVarChar:
    case WLongVarChar:
        columnClass = ColumnClass::Text;
        break;
    case Integer:
    case SmallInt:
    case TinyInt:
        columnClass = ColumnClass::Integer;
        break;
    case Date:
    case Time:
    case Timestamp:
    case DateV2:
    case TimeV2:
    case TimestampV2:
        columnClass = ColumnClass::DateTime;
        break;
    default:
        break;
    }
    return {field.name(), columnClass, typeName(type)};
}

QString OdbcBackend::message(const QSqlError& error) const {
    // psqlODBC adds a line of its own ("Error while executing the query") after the
    // server's message.
    QString text = QtSqlBackend::message(error);
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    if (lineEnd > 0)
        text.truncate(lineEnd);
    if (text.endsWith(QLatin1Char(';')))
        text.chop(1);
    return text.trimmed();
}
