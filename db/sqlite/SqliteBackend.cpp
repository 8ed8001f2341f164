#include "db/sqlite/SqliteBackend.h"

#include "db/ConnectionSettings.h"
#include "db/FileRunLock.h"
#include "db/RuntimeError.h"
#include "db/TableNames.h"
#include "db/sqlite/SqliteConnection.h"
#include "db/sqlite/SqliteCursor.h"
#include "db/sqlite/SqliteStatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <limits>
#include <sqlite3.h>

namespace {

const int kBusyTimeoutMs = kSqliteBusyTimeoutMs;
// Between two tries of a step that SQLite does not retry itself.
const int kBusyRetryMs = 20;
// Beside the database: the file whose lock keeps two export runs from writing at once.
const char* const kRunLockSuffix = "-run";
// SQLite's own default.
const int kAutoCheckpointPages = 1000;
// A WAL grown large while source queries were open is cut back to this when it starts over.
const char* const kWalSizeLimit = "PRAGMA journal_size_limit=16777216";
// The passes send two shapes of insert; a few more leave room for other callers.
const std::size_t kCachedStatements = 32;

// Runs a statement of one text result, retrying while another connection holds a lock, for
// steps that SQLite fails at once instead of calling the busy handler (changing the journal
// mode is one). Throws RuntimeError once kBusyTimeoutMs have passed.
QString singleTextWaiting(sqlite3* db, const char* sql) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        try {
            return SqliteStatement(db, sql, -1).singleText();
        } catch (const RuntimeError&) {
            const int code = sqlite3_errcode(db);
            if ((code != SQLITE_BUSY && code != SQLITE_LOCKED) ||
                waited.elapsed() >= kBusyTimeoutMs)
                throw;
        }
        QThread::msleep(kBusyRetryMs);
    }
}

} // namespace

SqliteBackend::SqliteBackend(const QStringList& params)
    : m_params(params), m_statements(kCachedStatements) {
    static std::atomic<int> instances{0};
    m_connectionName = QStringLiteral("orvek-sqlite-%1").arg(++instances);
}

SqliteBackend::~SqliteBackend() {
    close();
}

QString SqliteBackend::databaseFile(const QStringList& params) {
    return QDir(standardFolder(params)).filePath(kDatabaseFileName);
}

sqlite3* SqliteBackend::writer() const {
    return m_writer->handle();
}

void SqliteBackend::setDayPattern(const DayPattern& pattern) {
    m_days.setPattern(pattern);
    // The conversion reads the pattern as each row is written; nothing compiled holds the old
    // one, but statements start afresh with a new pattern all the same.
    m_statements.clear();
}

void SqliteBackend::open() {
    if (isOpen())
        return;
    m_file = databaseFile(m_params);
    const QFileInfo info(m_file);
    // These checks only word the message; the connection itself never creates a missing file.
    if (!info.dir().exists()) {
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "The database directory %1 does not exist")
                .arg(info.path()));
    }
    // A missing database is never created here: the front ends say whether to correct the
    // settings or to create it.
    if (!info.exists())
        throw RuntimeError(ErrorKind::DatabaseMissing,
                           QCoreApplication::translate("SqliteBackend",
                                                       "The database file %1 does not exist, nor "
                                                       "the Paradox table BR_REDUCAOZ.DB beside it")
                               .arg(m_file));
    m_writer = std::make_unique<SqliteConnection>(m_connectionName + QStringLiteral("-writer"),
                                                  m_file, SqliteConnection::Mode::ReadWrite);
    sqlite3* const db = writer();
    try {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        m_journalModeBefore = singleTextWaiting(db, "PRAGMA journal_mode");
        // Source queries keep their snapshot on their own connections only in WAL mode; in
        // rollback-journal mode the writer would wait for them and fail.
        if (singleTextWaiting(db, "PRAGMA journal_mode=WAL")
                .compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
            throw RuntimeError(
                QCoreApplication::translate("SqliteBackend",
                                            "The database file %1 cannot be used in WAL mode")
                    .arg(m_file));
        }
        // Each statement commits on its own; WAL keeps that durable across a program crash
        // without a sync per row.
        sqliteExec(db, m_throwaway ? "PRAGMA synchronous=OFF" : "PRAGMA synchronous=NORMAL");
        sqliteExec(db, kWalSizeLimit);
        // The day conversion triggers insert into their own table; a library built with
        // recursive triggers on by default would run them again on their own rows.
        sqliteExec(db, "PRAGMA recursive_triggers=OFF");
        m_days.registerFunctions(db);
        installDayConversion();
    } catch (const RuntimeError& error) {
        m_statements.clear();
        m_writer.reset();
        // A message that names the file, or its folder, needs no prefix.
        if (error.message().contains(QDir::toNativeSeparators(info.absolutePath())))
            throw;
        throw RuntimeError(QStringLiteral("%1: %2").arg(m_file, error.message()));
    }
}

void SqliteBackend::installDayConversion() {
    // Inserts compiled before carry the triggers they were compiled with.
    m_statements.clear();
    m_conversionIncomplete = !m_days.installTriggers(writer());
}

void SqliteBackend::close() {
    releaseCursors();
    m_idleReaders.clear();
    // Qt closes a connection only when none of its statements is left.
    m_statements.clear();
    if (m_writer == nullptr)
        return;
    sqlite3* const db = writer();
    if (m_inTransaction) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inTransaction = false;
    }
    if (!m_journalModeBefore.isEmpty() &&
        m_journalModeBefore.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0) {
        // Leave the file in the journal mode other programs found it in. This only succeeds
        // when no other connection has the file open; then it stays in WAL mode, harmlessly.
        sqlite3_busy_timeout(db, 0);
        const QByteArray restore =
            QStringLiteral("PRAGMA journal_mode=%1").arg(m_journalModeBefore).toLatin1();
        sqlite3_exec(db, restore.constData(), nullptr, nullptr, nullptr);
    }
    m_writer.reset();
}

void SqliteBackend::execute(const QString& sql, const std::vector<QDate>& params) {
    if (!isOpen())
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "The database is not open"));
    const QByteArray utf8 = sql.toUtf8();
    try {
        if (!params.empty() || !splitLiterals(utf8, m_literals)) {
            // A statement of another kind may change what cached ones were compiled against.
            const auto clearCache = qScopeGuard([this] { m_statements.clear(); });
            executePlain(utf8, params);
        } else if (!executeCached()) {
            executePlain(utf8, params);
        }
    } catch (const RuntimeError& error) {
        if (m_inTransaction && sqlite3_get_autocommit(writer())) {
            // Some failures (a full disk, say) roll the whole transaction back.
            m_inTransaction = false;
            throw RuntimeError(
                error.message() +
                QCoreApplication::translate("SqliteBackend", " (the transaction was rolled back)"));
        }
        throw;
    }
    if (m_conversionIncomplete)
        installDayConversion();
}

void SqliteBackend::executePlain(const QByteArray& utf8, const std::vector<QDate>& params) {
    sqlite3* const db = writer();
    const char* tail = utf8.constData();
    const char* const end = tail + utf8.size();
    std::size_t nextParam = 0;
    SqliteStatement stmt(db, tail, int(end - tail), &tail);
    if (stmt.get() == nullptr)
        return;
    // One text, one statement, as on the servers: text that reached a statement from outside
    // must never end it and start another.
    if (tail < end) {
        sqlite3_stmt* second = nullptr;
        const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &second, nullptr);
        sqlite3_finalize(second);
        if (rc != SQLITE_OK || second != nullptr) {
            throw RuntimeError(
                QCoreApplication::translate("SqliteBackend",
                                            "The statement text holds a second statement, which "
                                            "is not run: %1")
                    .arg(QString::fromUtf8(tail, end - tail).trimmed()));
        }
    }
    bindSqliteDays(db, stmt.get(), params, nextParam);
    stmt.run();
}

bool SqliteBackend::executeCached() {
    sqlite3* const db = writer();
    int* note = nullptr;
    sqlite3_stmt* const stmt = m_statements.find(db, m_literals.shape, &note);
    if (stmt == nullptr || sqlite3_bind_parameter_count(stmt) != int(m_literals.literals.size()))
        return false;
    if (*note == SqliteStatementCache::kNoNote)
        *note = m_days.dayParameter(m_literals.shape);
    const int dayParameter = *note;
    bool dayBound = false;
    int index = 0;
    for (const Literal& literal : m_literals.literals) {
        ++index;
        int rc = SQLITE_TOOBIG;
        if (literal.kind == Literal::Kind::Integer) {
            rc = sqlite3_bind_int64(stmt, index, literal.integer);
        } else if (literal.size <= std::numeric_limits<int>::max()) {
            // m_literals outlives the step below. An empty view may have no data, and a null
            // pointer would bind NULL instead of ''.
            const std::string_view bytes = m_literals.valueBytes(literal);
            if (index == dayParameter && literal.kind == Literal::Kind::Text) {
                // What the trigger would have stored, without the row being written twice.
                QString refusal;
                const char* iso = m_days.convert(QByteArrayView(bytes), refusal);
                if (iso == nullptr) {
                    sqlite3_clear_bindings(stmt);
                    throw RuntimeError(refusal);
                }
                rc = sqlite3_bind_text(stmt, index, iso, 10, SQLITE_TRANSIENT);
                dayBound = true;
            } else {
                rc = sqlite3_bind_text(stmt, index, bytes.empty() ? "" : bytes.data(),
                                       int(bytes.size()), SQLITE_STATIC);
            }
        }
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(stmt);
            return false;
        }
    }
    m_days.setBoundConverted(dayBound);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    m_days.setBoundConverted(false);
    // Read before the reset, which may set a message of its own.
    const QString message = rc == SQLITE_DONE ? QString() : sqliteErrorText(db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (rc != SQLITE_DONE)
        throw RuntimeError(message);
    return true;
}

namespace {

// How a number literal of a statement reaches SQLite's parser: digits alone that fit 64 bits
// are an integer, anything else (a point, an exponent, more digits) a real it converts itself.
bool isIntegerLiteral(const QString& text, qint64* value) {
    for (const QChar c : text)
        if (c == u'.' || c == u'e' || c == u'E')
            return false;
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

const std::string& SqliteBackend::boundSql(const StatementShape& shape, quint64 reals) {
    if (m_lastBoundShape >= m_boundSql.size() ||
        m_boundSql[m_lastBoundShape].shape != shape.parameterised()) {
        const auto same = [&shape](const BoundTexts& texts) {
            return texts.shape == shape.parameterised();
        };
        const auto found = std::find_if(m_boundSql.begin(), m_boundSql.end(), same);
        if (found == m_boundSql.end()) {
            // Shapes are few; one made up by a caller per call must not pile up.
            if (m_boundSql.size() >= 16)
                m_boundSql.clear();
            m_boundSql.push_back({shape.parameterised(), {}});
            m_lastBoundShape = m_boundSql.size() - 1;
        } else {
            m_lastBoundShape = std::size_t(found - m_boundSql.begin());
        }
    }
    QHash<quint64, std::string>& byReals = m_boundSql[m_lastBoundShape].byReals;
    auto known = byReals.find(reals);
    if (known != byReals.end())
        return *known;
    // A real goes in as its text, read by the same conversion that reads it as a literal, so
    // that no rounding of ours comes between the digits and the stored value.
    QString sql = shape.pieces().first();
    for (qsizetype i = 0; i < shape.valueCount(); ++i) {
        sql += (reals >> i) & 1 ? QStringLiteral("CAST(? AS REAL)") : QStringLiteral("?");
        sql += shape.pieces()[i + 1];
    }
    return *byReals.insert(reals, sql.toStdString());
}

bool SqliteBackend::stepBound(const StatementShape& shape, const BoundRow& row) {
    sqlite3* const db = writer();
    const std::vector<BoundKind>& kinds = shape.kinds();
    // Rows with more values than the bits hold have no bound form; the literal text serves.
    if (kinds.size() > 64)
        return false;
    quint64 reals = 0;
    // Kept between rows: an allocation per row is a measurable part of the insert.
    std::vector<qint64>& integers = m_boundIntegers;
    integers.resize(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == BoundKind::Decimal || kinds[i] == BoundKind::NumberText) {
            if (!isIntegerLiteral(row[i].text, &integers[i]))
                reals |= quint64(1) << i;
        } else if (kinds[i] == BoundKind::Integer) {
            integers[i] = row[i].integer;
        }
    }
    int* note = nullptr;
    sqlite3_stmt* const stmt = m_statements.find(db, boundSql(shape, reals), &note);
    if (stmt == nullptr || sqlite3_bind_parameter_count(stmt) != int(kinds.size()))
        return false;
    if (*note == SqliteStatementCache::kNoNote)
        *note = m_days.dayParameter(boundSql(shape, reals));
    const int dayParameter = *note;
    // The texts as UTF-8, the file's encoding, in one buffer kept between rows: bound as
    // UTF-16, each would be converted by SQLite in an allocation of its own.
    m_boundBytes.clear();
    m_boundSpans.resize(kinds.size());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        m_boundSpans[i] = {0, 0};
        if (kinds[i] == BoundKind::Integer)
            continue;
        const QString& text = row[i].text;
        const std::size_t start = m_boundBytes.size();
        bool ascii = true;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
            m_boundBytes.push_back(char(c.unicode()));
        }
        if (!ascii) {
            m_boundBytes.resize(start);
            const QByteArray utf8 = text.toUtf8();
            m_boundBytes.append(utf8.constData(), std::size_t(utf8.size()));
        }
        m_boundSpans[i] = {start, m_boundBytes.size() - start};
    }
    // A pointer into an empty buffer would bind NULL instead of ''.
    m_boundBytes.push_back('\0');
    const auto bytesOf = [this](std::size_t i) {
        return std::string_view(m_boundBytes.data() + m_boundSpans[i].first,
                                m_boundSpans[i].second);
    };
    bool dayBound = false;
    const auto fail = [stmt] {
        sqlite3_clear_bindings(stmt);
        return false;
    };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const int index = int(i) + 1;
        const std::string_view bytes = bytesOf(i);
        int rc = SQLITE_OK;
        switch (kinds[i]) {
        case BoundKind::Integer:
            rc = sqlite3_bind_int64(stmt, index, integers[i]);
            break;
        case BoundKind::Decimal:
        case BoundKind::NumberText:
            if (!((reals >> i) & 1)) {
                rc = sqlite3_bind_int64(stmt, index, integers[i]);
                break;
            }
            [[fallthrough]];
        case BoundKind::Text:
            rc = sqlite3_bind_text(stmt, index, bytes.data(), int(bytes.size()), SQLITE_STATIC);
            break;
        case BoundKind::Day:
            if (index == dayParameter) {
                // What the trigger would have stored, without the row being written twice.
                QString refusal;
                const char* iso = m_days.convert(QByteArrayView(bytes), refusal);
                if (iso == nullptr)
                    return fail();
                rc = sqlite3_bind_text(stmt, index, iso, 10, SQLITE_TRANSIENT);
                dayBound = true;
            } else {
                rc = sqlite3_bind_text(stmt, index, bytes.data(), int(bytes.size()), SQLITE_STATIC);
            }
            break;
        }
        if (rc != SQLITE_OK)
            return fail();
    }
    m_days.setBoundConverted(dayBound);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    m_days.setBoundConverted(false);
    // Read before the reset, which may set a message of its own.
    if (rc != SQLITE_DONE)
        m_boundError = sqliteErrorText(db);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE;
}

Backend::BoundResult SqliteBackend::executeBound(std::span<const ShapedRow> rows) {
    if (!isOpen())
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "The database is not open"));
    BoundResult result;
    for (const ShapedRow& row : rows) {
        if (!stepBound(*row.shape, row.values)) {
            if (m_inTransaction && sqlite3_get_autocommit(writer())) {
                // Some failures (a full disk, say) roll the whole transaction back.
                m_inTransaction = false;
                throw RuntimeError(m_boundError +
                                   QCoreApplication::translate(
                                       "SqliteBackend", " (the transaction was rolled back)"));
            }
            // The row's literal text, sent alone, gives the message a user reads.
            result.rejectionFound = true;
            break;
        }
        ++result.executed;
    }
    if (m_conversionIncomplete)
        installDayConversion();
    return result;
}

std::unique_ptr<SqliteConnection> SqliteBackend::acquireReader() {
    std::unique_ptr<SqliteConnection> reader;
    if (!m_idleReaders.empty()) {
        reader = std::move(m_idleReaders.back());
        m_idleReaders.pop_back();
    } else {
        // Source queries only read: a reader that cannot write cannot create the file either.
        reader = std::make_unique<SqliteConnection>(
            m_connectionName + QStringLiteral("-reader-%1").arg(++m_readersOpened), m_file,
            SqliteConnection::Mode::ReadOnly);
        sqlite3_busy_timeout(reader->handle(), kBusyTimeoutMs);
    }
    if (m_readersInUse++ == 0) {
        // While a source query holds its snapshot no checkpoint can get past it, and the
        // automatic one would still re-sort the whole growing WAL after every commit: the
        // cost of each insert would grow with the number already written.
        sqlite3_wal_autocheckpoint(writer(), 0);
    }
    return reader;
}

void SqliteBackend::returnReader(std::unique_ptr<SqliteConnection> reader) {
    if (reader != nullptr)
        m_idleReaders.push_back(std::move(reader));
    if (--m_readersInUse == 0 && m_writer != nullptr) {
        // Copy what was written meanwhile into the database, so the WAL starts over (and is
        // cut back to kWalSizeLimit) with the next write. Passive: it never waits for other
        // programs' readers, and whatever it leaves is done by the next checkpoint.
        sqlite3_wal_autocheckpoint(writer(), kAutoCheckpointPages);
        sqlite3_wal_checkpoint_v2(writer(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

std::unique_ptr<Cursor> SqliteBackend::openCursor(const QString& sql,
                                                  const std::vector<QDate>& params) {
    if (!isOpen())
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "The database is not open"));
    auto cursor = std::make_unique<SqliteCursor>(*this, acquireReader());
    cursor->start(sql, params);
    return cursor;
}

void SqliteBackend::transactionStatement(const char* sql) {
    if (!isOpen())
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "The database is not open"));
    sqliteExec(writer(), sql);
}

void SqliteBackend::startTransaction() {
    if (m_inTransaction)
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "A transaction is already active"));
    // IMMEDIATE takes the write lock now, so a busy file fails here and not halfway.
    transactionStatement("BEGIN IMMEDIATE");
    m_inTransaction = true;
}

void SqliteBackend::commit() {
    if (!m_inTransaction)
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "No transaction is active"));
    try {
        transactionStatement("COMMIT");
    } catch (const RuntimeError&) {
        m_inTransaction = !sqlite3_get_autocommit(writer());
        throw;
    }
    m_inTransaction = false;
}

void SqliteBackend::rollback() {
    if (!m_inTransaction)
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "No transaction is active"));
    m_inTransaction = false;
    transactionStatement("ROLLBACK");
}

std::unique_ptr<RunLock> SqliteBackend::lockRun(const RunLockWait& wait) {
    if (!isOpen())
        throw RuntimeError(QStringLiteral("The database is not open"));
    return lockRunFile(m_file + QLatin1String(kRunLockSuffix), QDir::toNativeSeparators(m_file),
                       wait);
}

bool SqliteBackend::hasObject(const QString& name) {
    if (!isOpen())
        throw RuntimeError(
            QCoreApplication::translate("SqliteBackend", "The database is not open"));
    static const char sql[] = "SELECT 1 FROM main.sqlite_schema WHERE name = ?1 COLLATE NOCASE";
    SqliteStatement stmt(writer(), sql, -1);
    const QByteArray utf8 = name.toUtf8();
    sqlite3_bind_text(stmt.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw RuntimeError(sqliteErrorText(writer()));
    return rc == SQLITE_ROW;
}
