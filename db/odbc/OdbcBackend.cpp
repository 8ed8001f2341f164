#include "db/odbc/OdbcBackend.h"

#include "db/ConnectionSettings.h"
#include "db/DayPattern.h"
#include "db/DayTextTables.h"
#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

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

} // namespace

OdbcBackend::OdbcBackend(const QString& dataSource, const QStringList& params)
    : QtSqlBackend(QStringLiteral("QODBC")), m_dataSource(dataSource), m_params(params) {}

void OdbcBackend::configure(QSqlDatabase& db) const {
    // QODBC puts "DSN=" in front, so attributes after the name reach the driver.
    db.setDatabaseName(m_dataSource + m_attributes);
    db.setUserName(paramValue(m_params, QStringLiteral("USER NAME")));
    db.setPassword(paramValue(m_params, QStringLiteral("PASSWORD")));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(kLoginTimeoutSeconds));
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
