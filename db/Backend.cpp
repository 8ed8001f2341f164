/*
 * Holds the engine-independent parts of a connection: cursor bookkeeping, the default batch paths,
 * a timed wait for a run lock, and the choice of back-end from a driver or alias name. Each Cursor
 * registers with its Backend when constructed and leaves the list on release or destruction. A
 * Backend that dies first detaches the cursors left, so the two may be destroyed in either order.
 * executeBound falls back to executeBatch or to execute() one row at a time. paramValue reads the
 * NAME=VALUE lines that standardFolder uses.
 */
#include "db/Backend.h"

#include "db/RuntimeError.h"
#include "db/TableNames.h"
#include "db/firebird/FirebirdBackend.h"
#include "db/odbc/OdbcBackend.h"
#include "db/paradox/ParadoxBackend.h"
#include "db/paradox/ParadoxLayout.h"
#include "db/sqlite/SqliteBackend.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>

namespace {

// Often enough that a run starts soon after the one before it ends; seldom enough that a
// waiting run costs the server nothing.
constexpr std::chrono::milliseconds kRunLockRetry{250};

} // namespace

RunLock::~RunLock() = default;

// Registration lets releaseCursors and the Backend destructor reach every live cursor.
Cursor::Cursor(Backend& owner) : m_owner(&owner) {
    owner.m_cursors.push_back(this);
}

Cursor::~Cursor() {
    if (m_owner != nullptr)
        std::erase(m_owner->m_cursors, this);
}

// Any date-time at exactly midnight counts as a day alone, whether the column was a DATE or a
// timestamp.
bool Cursor::isDayAlone(int column) const {
    return dateTime(column).time() == QTime(0, 0);
}

// The null owner makes a second call do nothing. It also skips a cursor whose Backend was
// destroyed, which then never calls releaseResources.
void Cursor::release() {
    if (m_owner == nullptr)
        return;
    releaseResources();
    std::erase(m_owner->m_cursors, this);
    m_owner = nullptr;
}

QString Cursor::decimalText(int column, bool* exact) const {
    *exact = true;
    return text(column);
}

Backend::BatchResult Backend::executeBatch(const QStringList& statements) {
    // Keeps none: executed stays 0 and rejectionFound false, which reads as the back-end taking no
    // statement into the batch.
    Q_UNUSED(statements);
    return {};
}

Backend::BoundResult Backend::executeBound(std::span<const ShapedRow> rows) {
    BoundResult result;
    // In the batch path rows go as literal text and rejection stays empty, so a caller learns the
    // message by sending that row again through execute().
    if (statementsPerBatch() > 1) {
        QStringList texts;
        texts.reserve(qsizetype(rows.size()));
        for (const ShapedRow& row : rows)
            texts.append(row.render());
        static_cast<BatchResult&>(result) = executeBatch(texts);
        return result;
    }
    for (const ShapedRow& row : rows) {
        try {
            execute(row.render(), {});
        } catch (const RuntimeError& error) {
            // Rejected alone; a failure that ended the transaction ends the batch instead.
            if (!inTransaction())
                throw;
            result.rejectionFound = true;
            result.rejection = error.message();
            return result;
        }
        // Counts only rows that went through, so executed is the index of the rejected row: if
        // rows 0 and 1 pass and row 2 is rejected, executed is 2.
        ++result.executed;
    }
    return result;
}

QString Backend::exactDecimal(const QString& column) const {
    return column;
}

Backend::~Backend() {
    // Cursors outliving their connection must not reach back into it.
    for (Cursor* cursor : m_cursors)
        cursor->m_owner = nullptr;
}

void Backend::releaseCursors() {
    // release() erases the cursor from the list, so taking the back entry each time empties the
    // list without holding an iterator across the erase.
    while (!m_cursors.empty())
        m_cursors.back()->release();
}

std::unique_ptr<RunLock> waitForRunLock(const RunLockWait& wait, const QString& where,
                                        const std::function<std::unique_ptr<RunLock>()>& tryLock) {
    QElapsedTimer waited;
    waited.start();
    // With a 30000 ms limit, the first miss reports 0 and later misses report the time waited;
    // once that reaches the limit the next miss throws instead of sleeping.
    for (bool first = true;; first = false) {
        if (std::unique_ptr<RunLock> lock = tryLock())
            return lock;
        // The first report is the start of the wait, however long the first try took.
        const std::chrono::milliseconds elapsed(first ? 0 : waited.elapsed());
        if (elapsed >= wait.limit)
            throw RuntimeError(
                QCoreApplication::translate(
                    "RunLock", "Another export run is writing to %1 and has not ended after %2 "
                               "seconds. Nothing was written; run again once it has ended")
                    .arg(where)
                    .arg(std::chrono::duration_cast<std::chrono::seconds>(wait.limit).count()));
        if (wait.waiting)
            wait.waiting(elapsed);
        // Sleeps 250 ms, or less near the end: at 29900 ms waited on a 30000 ms limit it sleeps
        // 101 ms, so the last try lands just past the limit.
        QThread::msleep(
            std::min(kRunLockRetry, wait.limit - elapsed + std::chrono::milliseconds(1)).count());
    }
}

std::unique_ptr<Backend> makeBackend(const QString& driverName, const QString& aliasName,
                                     const QStringList& params) {
    if (!aliasName.isEmpty()) {
        // Any alias, compared without regard to case, takes precedence over the driver name.
        if (aliasName.compare(QLatin1String("Krevan"), Qt::CaseInsensitive) == 0)
            return std::make_unique<FirebirdBackend>(params);
        return std::make_unique<OdbcBackend>(aliasName, params);
    }
    if (driverName.compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) == 0) {
        if (standardStorage(params) == StandardStorage::Paradox)
            return std::make_unique<ParadoxBackend>(params);
        return std::make_unique<SqliteBackend>(params);
    }
    throw RuntimeError(
        QCoreApplication::translate("Backend", "Unknown database driver: %1").arg(driverName));
}

QString qtSqlDriverPackage(const QString& qtDriver) {
    // Drops the driver's first letter and lowercases the rest: "QIBASE" gives "libqt6sql6-ibase".
    return QStringLiteral("libqt6sql6-") + qtDriver.mid(1).toLower();
}

StandardStorage standardStorage(const QStringList& params) {
    const QString sqlite = SqliteBackend::databaseFile(params);
    const QString paradox =
        findFileNoCase(ParadoxBackend::folder(params), kReductionTable + kParadoxTableSuffix);
    const bool hasSqlite = QFileInfo(sqlite).isFile();
    if (hasSqlite && !paradox.isEmpty()) {
        throw RuntimeError(QCoreApplication::translate(
                               "Backend", "The folder holds both %1 and %2: either may be the "
                                          "wrong data, so the tool uses neither. Move away the "
                                          "one that is not this shop's data")
                               .arg(sqlite, paradox));
    }
    // A folder holding neither file selects SQLite.
    return hasSqlite || paradox.isEmpty() ? StandardStorage::Sqlite : StandardStorage::Paradox;
}

QString standardFolder(const QStringList& params) {
    bool found = false;
    const QString path = paramValue(params, QStringLiteral("PATH"), &found);
    // A PATH line with an empty value falls back to the working folder just as a missing one does.
    return found && !path.isEmpty() ? path : QDir::currentPath();
}

QString paramValue(const QStringList& params, const QString& name, bool* found) {
    for (const QString& line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Only the text before the first '=' is the name, so a value may itself contain '='; the
        // first matching line wins.
        if (eq >= 0 && QStringView(line).left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (found != nullptr)
                *found = true;
            return line.mid(eq + 1);
        }
    }
    if (found != nullptr)
        *found = false;
    return {};
}

QDateTime zeroDateTime() {
    // Its time of day is zero, so a cursor returning it for a NULL date reads as a day alone.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}
