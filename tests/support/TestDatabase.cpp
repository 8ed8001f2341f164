/*
 * Builds a fresh database per test on one of four back-ends and gives tests a second, raw path
 * into it for setup SQL and checks. The constructor creates the storage: an empty SQLite file, a
 * Firebird file made through isql-fb, a PostgreSQL database with its own ODBC data source, or a
 * folder of Paradox tables. It then opens the connection under test and runs the schema. Impl owns
 * everything made and takes it away again in its destructor. For Paradox, exec and rows copy the
 * folder's tables into an in-memory SQLite database on each call.
 */
#include "support/TestDatabase.h"

#include "db/Database.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/paradox/ParadoxBackend.h"
#include "db/paradox/PrivateCopy.h"
#include "db/paradox/TableWriter.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <map>
#include <ostream>
#include <set>
#include <sqlite3.h>

namespace {

// Both variables decide availability: testBackendAvailable checks them, and testBackendMissing
// names them when they are unset.
const char* const kFirebirdDirVar = "ORVEK_TEST_FIREBIRD_DIR";
const char* const kOdbcDsnVar = "ORVEK_TEST_ODBC_DSN";
const QString kFirebirdUser = QStringLiteral("SYSDBA");
// The Interbase profile always logs in with this password; the test server is set up with it.
const QString kFirebirdPassword = QStringLiteral("plumtrove");

// Returns an empty string both when the variable is unset and when it is set but empty, and
// callers treat the two alike.
QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// A name no other test process is using at the same time.
QString uniqueName() {
    // Process id, a per-process counter and a random number keep names apart, for example
    // orvek_t4242_1_583920 for the first call in process 4242. Only lowercase letters, digits and
    // underscores occur, so the name can stand unquoted in CREATE DATABASE and DROP DATABASE.
    static int counter = 0;
    return QStringLiteral("orvek_t%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QRandomGenerator::global()->bounded(1000000));
}

// Feeds the script to isql-fb on standard input. Throws RuntimeError with the combined output when
// the tool cannot start, ends abnormally, exits with a nonzero code, or prints Statement failed.
// The output is checked as well as the exit code.
void runIsql(const QString& script) {
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b")});
    if (!isql.waitForStarted())
        throw RuntimeError(QStringLiteral("isql-fb cannot be started"));
    isql.write(script.toUtf8());
    // Closing standard input marks the end of the script, so isql-fb reaches it and exits instead
    // of waiting for more input.
    isql.closeWriteChannel();
    // Waits at most 60 seconds, and the output is read only after that.
    isql.waitForFinished(60000);
    const QString output =
        QString::fromUtf8(isql.readAllStandardOutput() + isql.readAllStandardError());
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 ||
        output.contains(QLatin1String("Statement failed")))
        throw RuntimeError(QStringLiteral("isql-fb failed: %1").arg(output.trimmed()));
}

// Turns a value from the setup connection into the text that rows() compares. NULL becomes <null>.
// A date-time at midnight prints as its day alone: 2024-03-15T00:00:00 gives 2024-03-15, while
// 2024-03-15T10:30:00 keeps its time. This lets engines that return days as date-times compare the
// same as those that return dates.
QString valueText(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("<null>");
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate)
                                        : dt.toString(Qt::ISODate);
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits print 1500.0 as 1500, 7.5 as 7.5 and 0.1 as 0.1, without the
        // binary noise that more digits would show.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        // Byte values are read as UTF-8 text.
        return QString::fromUtf8(value.toByteArray());
    default:
        return value.toString();
    }
}

// A scratch SQLite database in memory holding a copy of every table of a Paradox folder.
class ParadoxScratch {
public:
    // Every .db or .DB file in the folder becomes a SQLite table named by the file's base name.
    // The map key is that name in upper case, which matches the upper-cased names run() collects,
    // so SQL may spell a table in any case.
    explicit ParadoxScratch(const QString& folder) {
        if (sqlite3_open(":memory:", &m_db) != SQLITE_OK)
            throw RuntimeError(QStringLiteral("No scratch database"));
        const QStringList files =
            QDir(folder).entryList({QStringLiteral("*.db"), QStringLiteral("*.DB")}, QDir::Files);
        for (const QString& file : files) {
            const QString name = QFileInfo(file).completeBaseName();
            m_tables.emplace(name.toUpper(),
                             loadParadoxTable(m_db, QDir(folder).filePath(file), name));
        }
    }
    // Closing the in-memory database discards every copied table; only run() writes changes back
    // to the files.
    ~ParadoxScratch() { sqlite3_close(m_db); }
    // Copying is deleted because two copies would close the same handle twice.
    ParadoxScratch(const ParadoxScratch&) = delete;
    ParadoxScratch& operator=(const ParadoxScratch&) = delete;

    sqlite3* db() const { return m_db; }

    // Runs sql and writes back every table it wrote.
    void run(const QString& sql) {
        std::set<QString> written;
        // The authorizer sees each table that a statement inserts into, updates or deletes from,
        // and records its upper-cased name in written, whose address is passed as the callback's
        // data. It allows every action.
        sqlite3_set_authorizer(
            m_db,
            [](void* data, int action, const char* table, const char*, const char*, const char*) {
                if ((action == SQLITE_INSERT || action == SQLITE_UPDATE ||
                     action == SQLITE_DELETE) &&
                    table != nullptr)
                    static_cast<std::set<QString>*>(data)->insert(
                        QString::fromUtf8(table).toUpper());
                return SQLITE_OK;
            },
            &written);
        char* error = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
        // The authorizer points at the local set, so it is cleared before any return or throw and
        // never outlives this call.
        sqlite3_set_authorizer(m_db, nullptr, nullptr);
        // On failure the error text is copied before sqlite3_free releases it, and no table is
        // written back.
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(error);
            sqlite3_free(error);
            throw RuntimeError(message);
        }
        // Written names with no file in the folder, such as SQLite's own tables or tables the SQL
        // itself created, are skipped. Each known table is rewritten whole from its SQLite copy,
        // using the field list and code page it was read with.
        for (const QString& name : written) {
            const auto table = m_tables.find(name);
            if (table != m_tables.end()) {
                const ParadoxTableInfo& info = table->second;
                writeParadoxTable(info.file, info.fields, info.codePage, m_db,
                                  QFileInfo(info.file).completeBaseName());
            }
        }
    }

private:
    sqlite3* m_db = nullptr;
    // Upper-cased table name mapped to what loadParadoxTable read; that information is needed
    // again to write the file back.
    std::map<QString, ParadoxTableInfo> m_tables;
};

// Setup DDL for a folder of Paradox tables: SQL column types become Paradox field kinds.
bool paradoxDdl(const QString& folder, const QString& sql) {
    // Returns true when sql was DDL and was handled here, and false for any other statement, which
    // the caller runs in the scratch database. DROP TABLE with a single name removes the matching
    // .DB file, found without regard to case, and throws when there is none or it cannot be
    // removed.
    static const QRegularExpression drop(QStringLiteral("^\\s*DROP\\s+TABLE\\s+(\\w+)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch dropped = drop.match(sql);
    if (dropped.hasMatch()) {
        const QString file = findFileNoCase(folder, dropped.captured(1) + QStringLiteral(".DB"));
        if (file.isEmpty() || !QFile::remove(file))
            throw RuntimeError(QStringLiteral("No table %1 to drop").arg(dropped.captured(1)));
        return true;
    }
    // Anything that does not start with CREATE TABLE goes back to the caller to run as ordinary
    // SQL.
    if (!sql.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
        return false;
    QString ddl = sql;
    // Each pattern is applied over the whole statement. CHAR and VARCHAR lose only their name up
    // to the parenthesis, so the length stays, while NUMERIC and DECIMAL lose precision and scale.
    // For example, Serie VARCHAR(20), Valor NUMERIC(15,2) becomes Serie ALPHA(20), Valor NUMBER.
    const struct {
        const char* from;
        const char* to;
    } types[] = {
        {"\\b(?:VAR)?CHAR\\s*\\(", "ALPHA("},
        {"\\b(?:NUMERIC|DECIMAL)\\s*\\(\\s*\\d+\\s*,\\s*\\d+\\s*\\)", "NUMBER"},
        {"\\bDOUBLE PRECISION\\b", "NUMBER"},
        {"\\bSMALLINT\\b", "SHORT"},
        {"\\bINTEGER\\b", "LONG"},
    };
    for (const auto& type : types) {
        ddl.replace(QRegularExpression(QString::fromLatin1(type.from),
                                       QRegularExpression::CaseInsensitiveOption),
                    QString::fromLatin1(type.to));
    }
    // A false result from createParadoxTable becomes an error that quotes the original statement.
    if (!createParadoxTable(folder, ddl))
        throw RuntimeError(QStringLiteral("Not a CREATE TABLE: %1").arg(sql));
    return true;
}

} // namespace

// The parameterised test instances follow this order.
std::vector<TestBackend> allTestBackends() {
    return {TestBackend::Sqlite, TestBackend::Firebird, TestBackend::Odbc, TestBackend::Paradox};
}

bool testBackendAvailable(TestBackend backend) {
    switch (backend) {
    case TestBackend::Sqlite:
    case TestBackend::Paradox:
        return true;
    case TestBackend::Firebird:
        return !env(kFirebirdDirVar).isEmpty();
    case TestBackend::Odbc:
        // ODBC also needs ODBCINI, because createPostgres copies the file it names to add a data
        // source of its own.
        return !env(kOdbcDsnVar).isEmpty() && !env("ODBCINI").isEmpty();
    }
    // Reached only for a value outside the enumeration.
    return false;
}

std::string testBackendMissing(TestBackend backend) {
    switch (backend) {
    case TestBackend::Sqlite:
    case TestBackend::Paradox:
        return {};
    case TestBackend::Firebird:
        return std::string(kFirebirdDirVar) +
               " is not set (scripts/test-servers.sh start DIR writes it to DIR/env)";
    case TestBackend::Odbc:
        return std::string(kOdbcDsnVar) +
               " is not set (scripts/test-servers.sh start DIR writes it to DIR/env)";
    }
    return {};
}

std::string testBackendName(TestBackend backend) {
    switch (backend) {
    case TestBackend::Sqlite:
        return "Sqlite";
    case TestBackend::Firebird:
        return "Firebird";
    case TestBackend::Odbc:
        return "Odbc";
    case TestBackend::Paradox:
        return "Paradox";
    }
    return "Unknown";
}

void PrintTo(TestBackend backend, std::ostream* os) {
    *os << testBackendName(backend);
}

// Wraps the UTF-8 text in double quotes, so spaces at either end stay visible.
void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// Holds whatever a TestDatabase creates outside the connection under test. Each field is set by
// the step that makes it, and the destructor removes it all.
class TestDatabase::Impl {
public:
    // rawName names the Qt setup connection and, with _admin appended, the short-lived PostgreSQL
    // admin connection.
    explicit Impl(TestBackend backend) : backend(backend), rawName(uniqueName()) {}

    // The setup connection is closed and unregistered first, so it holds no handle while its
    // database is dropped, and ODBCINI is restored last. The temporary directory is removed after
    // this body, as the members are destroyed.
    ~Impl() {
        if (QSqlDatabase::contains(rawName)) {
            QSqlDatabase::database(rawName, false).close();
            QSqlDatabase::removeDatabase(rawName);
        }
        // Best effort: a database that cannot be removed must not hide the test's own result.
        try {
            if (!firebirdFile.isEmpty()) {
                runIsql(QStringLiteral("CONNECT 'localhost:%1' USER '%2' PASSWORD '%3';\n"
                                       "DROP DATABASE;\n")
                            .arg(firebirdFile, kFirebirdUser, kFirebirdPassword));
            }
        } catch (const RuntimeError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        }
        if (!pgDatabase.isEmpty())
            dropPostgresDatabase();
        // previousOdbcIni stays null unless createPostgres ran, so other back-ends leave ODBCINI
        // alone.
        if (!previousOdbcIni.isNull())
            qputenv("ODBCINI", previousOdbcIni.toUtf8());
    }

    // The setup connection, opened when first needed.
    QSqlDatabase raw() {
        // Passing false stops QSqlDatabase::database from opening the connection; it is opened
        // here instead, so a connection closed by closeSetupConnection reopens on next use. For
        // Paradox no connection is registered, and this is never reached because exec and rows
        // branch off earlier.
        QSqlDatabase db = QSqlDatabase::database(rawName, false);
        if (!db.isOpen() && !db.open())
            ADD_FAILURE() << "the setup connection failed: " << db.lastError().text().toStdString();
        return db;
    }

    // Must run after createFirebird or createPostgres, because configureRaw reads the file name or
    // data source those set.
    void addRaw(const QString& driver) {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, rawName);
        configureRaw(db);
    }

    void configureRaw(QSqlDatabase& db) {
        switch (backend) {
        case TestBackend::Sqlite:
            // The same empty file the constructor creates in the temporary directory.
            db.setDatabaseName(QDir(directory.path()).filePath(QStringLiteral("Confeccao.db")));
            break;
        case TestBackend::Firebird:
            db.setHostName(QStringLiteral("localhost"));
            db.setDatabaseName(firebirdFile);
            db.setUserName(kFirebirdUser);
            db.setPassword(kFirebirdPassword);
            break;
        case TestBackend::Odbc:
            db.setDatabaseName(dsn);
            db.setUserName(QStringLiteral("sa"));
            break;
        case TestBackend::Paradox:
            break;
        }
    }

    // firebirdFile is set before the script runs. If creation throws, the Impl destructor still
    // tries to drop the file and prints the error.
    void createFirebird() {
        const QString dir = env(kFirebirdDirVar);
        firebirdFile = QDir(dir).filePath(uniqueName() + QStringLiteral(".fdb"));
        runIsql(QStringLiteral("CREATE DATABASE 'localhost:%1' USER '%2' PASSWORD '%3' "
                               "DEFAULT CHARACTER SET UTF8;\n")
                    .arg(firebirdFile, kFirebirdUser, kFirebirdPassword));
    }

    // A new PostgreSQL database and a data source of its own for it, in a private copy of
    // the odbc.ini that $ODBCINI names.
    void createPostgres() {
        const QString baseDsn = env(kOdbcDsnVar);
        pgDatabase = uniqueName();
        // The database is created over an admin connection to the base data source, before any ini
        // file is touched.
        adminQuery(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'")
                       .arg(pgDatabase));

        // Saved before ODBCINI changes so that the destructor can put it back.
        previousOdbcIni = env("ODBCINI");
        QFile base(previousOdbcIni);
        if (!base.open(QIODevice::ReadOnly))
            throw RuntimeError(QStringLiteral("Cannot read %1").arg(previousOdbcIni));
        const QStringList lines = QString::fromUtf8(base.readAll()).split(QLatin1Char('\n'));
        QStringList section;
        bool inBase = false;
        // Collects the lines of the base data source's section, matched by name without regard to
        // case, leaving out blank lines and any Database line. The next section header ends the
        // collection.
        for (const QString& line : lines) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1Char('['))) {
                inBase = trimmed.compare(QLatin1Char('[') + baseDsn + QLatin1Char(']'),
                                         Qt::CaseInsensitive) == 0;
                continue;
            }
            if (inBase && !trimmed.isEmpty() &&
                !trimmed.startsWith(QLatin1String("Database"), Qt::CaseInsensitive))
                section.append(trimmed);
        }
        // An empty collection means the section is missing or holds only a Database line.
        if (section.isEmpty()) {
            throw RuntimeError(
                QStringLiteral("%1 has no data source %2").arg(previousOdbcIni, baseDsn));
        }
        // The new data source takes the database's name and the base section's settings, with
        // Database pointing at the new database. A base section of Driver and Server lines becomes
        // [name], Driver, Server, Database=name.
        dsn = pgDatabase;
        section.prepend(QLatin1Char('[') + dsn + QLatin1Char(']'));
        section.append(QStringLiteral("Database=") + pgDatabase);
        iniFile = QDir(directory.path()).filePath(QStringLiteral("odbc.ini"));
        QFile ini(iniFile);
        if (!ini.open(QIODevice::WriteOnly))
            throw RuntimeError(QStringLiteral("Cannot write %1").arg(iniFile));
        // The private file holds the whole original file followed by the new section, so every
        // existing data source still resolves.
        ini.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n') +
                   section.join(QLatin1Char('\n')) + QLatin1Char('\n'))
                      .toUtf8());
        ini.close();
        // From here on, ODBC lookups in this process read the private file.
        qputenv("ODBCINI", iniFile.toUtf8());
    }

    // Runs one statement on a separate connection to the base data source, and throws with the
    // statement and the driver's error when opening or executing fails.
    void adminQuery(const QString& sql) {
        const QString name = rawName + QStringLiteral("_admin");
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            admin.setDatabaseName(env(kOdbcDsnVar));
            admin.setUserName(QStringLiteral("sa"));
            QString failure;
            if (!admin.open()) {
                failure = admin.lastError().text();
            } else {
                QSqlQuery query(admin);
                if (!query.exec(sql))
                    failure = query.lastError().text();
            }
            admin.close();
            if (!failure.isEmpty()) {
                QSqlDatabase::removeDatabase(name);
                throw RuntimeError(QStringLiteral("%1: %2").arg(sql, failure));
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

    // WITH (FORCE) drops the database even while sessions are still connected. Errors are printed
    // rather than thrown, because this runs from the destructor.
    void dropPostgresDatabase() {
        try {
            adminQuery(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
        } catch (const RuntimeError& error) {
            std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        }
    }

    TestBackend backend;
    QString rawName;
    QTemporaryDir directory;
    // firebirdFile is empty unless the back-end is Firebird, and pgDatabase is empty unless it is
    // ODBC; the destructor uses this to decide what to drop.
    QString firebirdFile;
    QString pgDatabase;
    // The data source name the setup connection and the Odbc profile use; it equals pgDatabase.
    QString dsn;
    // The private odbc.ini, kept inside the temporary directory.
    QString iniFile;
    QString previousOdbcIni;
};

TestDatabase::TestDatabase(TestBackend backend, const QString& databaseName)
    : m_backend(backend), m_impl(std::make_unique<Impl>(backend)) {
    // Impl already exists here, but nothing has been created when an unavailable back-end throws.
    if (!testBackendAvailable(backend))
        throw RuntimeError(QString::fromStdString(testBackendMissing(backend)));
    if (!m_impl->directory.isValid())
        throw RuntimeError(QStringLiteral("No temporary directory"));
    m_database = std::make_unique<TDatabase>();
    m_database->setDatabaseName(databaseName);
    // Each case creates the storage and records in m_settings the profile that selects it. Every
    // case except Paradox also registers the setup connection.
    switch (backend) {
    case TestBackend::Sqlite: {
        QFile file(QDir(m_impl->directory.path()).filePath(QStringLiteral("Confeccao.db")));
        // An empty file is an empty SQLite database; the layer itself never creates one.
        if (!file.open(QIODevice::WriteOnly))
            throw RuntimeError(QStringLiteral("Cannot create %1").arg(file.fileName()));
        file.close();
        m_settings = {QStringLiteral("Standard"), m_impl->directory.path()};
        m_impl->addRaw(QStringLiteral("QSQLITE"));
        break;
    }
    case TestBackend::Firebird:
        m_impl->createFirebird();
        m_settings = {QStringLiteral("Interbase"),
                      QStringLiteral("localhost:") + m_impl->firebirdFile};
        m_impl->addRaw(QStringLiteral("QIBASE"));
        break;
    case TestBackend::Paradox:
        // The tables come first: a folder is a Paradox one by its BR_REDUCAOZ.DB.
        for (const QString& statement : schemaStatements(SchemaDialect::Paradox))
            createParadoxTable(m_impl->directory.path(), statement);
        m_settings = {QStringLiteral("Standard"), m_impl->directory.path()};
        break;
    case TestBackend::Odbc:
        m_impl->createPostgres();
        m_settings = {QStringLiteral("MSSQL"), m_impl->dsn};
        m_impl->addRaw(QStringLiteral("QODBC"));
        break;
    }
    // The profile is applied and the connection opened only once the storage exists;
    // createMissingSchema then runs through the connection under test.
    applyConnectionProfile(*m_database, m_settings);
    m_database->open();
    createMissingSchema(*m_database);
}

TestDatabase::~TestDatabase() {
    // The explicit reset closes the connection under test before Impl drops the database, whatever
    // order the members are declared in.
    m_database.reset();
}

void TestDatabase::closeSetupConnection() {
    // Paradox has no setup connection, so nothing is done. The connection is closed but stays
    // registered, so raw() can reopen it.
    if (!QSqlDatabase::contains(m_impl->rawName))
        return;
    QSqlDatabase::database(m_impl->rawName, false).close();
}

bool TestDatabase::exec(const QString& sql) {
    // Each non-DDL statement gets a fresh scratch copy of the folder, so it sees the files as the
    // previous statement left them, and its changes are written back before the next one runs.
    if (m_backend == TestBackend::Paradox) {
        try {
            const QString folder = m_impl->directory.path();
            if (!paradoxDdl(folder, sql))
                ParadoxScratch(folder).run(sql);
        } catch (const RuntimeError& error) {
            ADD_FAILURE() << "setup SQL failed on Paradox: " << error.message().toStdString()
                          << "\n  " << sql.toStdString();
            return false;
        }
        return true;
    }
    QSqlQuery query(m_impl->raw());
    if (!query.exec(sql)) {
        ADD_FAILURE() << "setup SQL failed on " << testBackendName(m_backend) << ": "
                      << query.lastError().text().toStdString() << "\n  " << sql.toStdString();
        return false;
    }
    return true;
}

bool TestDatabase::exec(const QStringList& statements) {
    // Stops at the first failing statement, and the rest are not run.
    for (const QString& sql : statements)
        if (!exec(sql))
            return false;
    return true;
}

Rows TestDatabase::rows(const QString& select) {
    Rows result;
    if (m_backend == TestBackend::Paradox) {
        try {
            // Reading copies the tables but never writes anything back, since run() is not called.
            ParadoxScratch scratch(m_impl->directory.path());
            sqlite3_stmt* stmt = nullptr;
            // Only the first statement in select is compiled.
            if (sqlite3_prepare_v2(scratch.db(), select.toUtf8().constData(), -1, &stmt, nullptr) !=
                SQLITE_OK)
                throw RuntimeError(QString::fromUtf8(sqlite3_errmsg(scratch.db())));
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    // Integers come out as text through sqlite3_column_text. Floats use the same
                    // 15-digit form as valueText, so 250.0 reads as 250.
                    switch (sqlite3_column_type(stmt, i)) {
                    case SQLITE_NULL:
                        row.append(QStringLiteral("<null>"));
                        break;
                    case SQLITE_FLOAT:
                        row.append(QString::number(sqlite3_column_double(stmt, i), 'g', 15));
                        break;
                    default:
                        row.append(QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
                    }
                }
                result.push_back(row);
            }
            sqlite3_finalize(stmt);
        } catch (const RuntimeError& error) {
            ADD_FAILURE() << "query failed on Paradox: " << error.message().toStdString() << "\n  "
                          << select.toStdString();
        }
        return result;
    }
    QSqlQuery query(m_impl->raw());
    // Forward-only, since each row is read once.
    query.setForwardOnly(true);
    // Low-precision doubles bring NUMERIC columns back as doubles rather than strings, so 1500.00
    // goes through valueText as 1500 on every engine.
    query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query.exec(select)) {
        ADD_FAILURE() << "query failed on " << testBackendName(m_backend) << ": "
                      << query.lastError().text().toStdString() << "\n  " << select.toStdString();
        return result;
    }
    while (query.next()) {
        QStringList row;
        const int count = query.record().count();
        for (int i = 0; i < count; ++i)
            row.append(valueText(query.value(i)));
        result.push_back(row);
    }
    return result;
}
