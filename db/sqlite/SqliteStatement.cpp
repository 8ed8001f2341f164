/*
 * Shares the SQLite C API helpers of the back-end: prepared statements finalized by their
 * destructor, an exec helper, and error text that replaces SQLite's generic messages for a lock, a
 * read-only folder and a full disk with ones naming the file or folder. Each failing call throws
 * RuntimeError carrying sqliteErrorText of the same connection, read right after the failure,
 * before another call replaces the error.
 */
#include "db/sqlite/SqliteStatement.h"

#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

QString sqliteErrorText(sqlite3* db) {
    // Extended codes keep the primary code in the low byte, so SQLITE_READONLY_DIRECTORY masked
    // with 0xff is SQLITE_READONLY.
    const int code = sqlite3_extended_errcode(db);
    const char* const name = sqlite3_db_filename(db, "main");
    // A temporary or in-memory database has no file name, which selects the generic messages
    // below.
    const QString file = QDir::toNativeSeparators(QString::fromUtf8(name ? name : ""));
    // "database is locked"
    if (!file.isEmpty() && (code & 0xff) == SQLITE_BUSY)
        return QCoreApplication::translate("SqliteBackend",
                                           "The database file %1 is locked: another program is "
                                           "writing to it, and still was after %2 seconds")
            .arg(file)
            .arg(kSqliteBusyTimeoutMs / 1000);
    // "attempt to write a readonly database", when it is the folder that cannot be written
    if (!file.isEmpty() && (code & 0xff) == SQLITE_READONLY) {
        const QFileInfo info(file);
        // Named as the folder's fault when SQLite says so or when the folder holding the file
        // cannot be written.
        if (code == SQLITE_READONLY_DIRECTORY || !QFileInfo(info.absolutePath()).isWritable())
            return QCoreApplication::translate("SqliteBackend",
                                               "The folder %1 is read-only: SQLite must create "
                                               "its working files there to write %2")
                .arg(QDir::toNativeSeparators(info.absolutePath()), info.fileName());
    }
    // "database or disk is full": the disk of the database file, or of the temporary files
    // SQLite keeps beside it or in the temporary folder.
    if ((code & 0xff) == SQLITE_FULL) {
        const QString temp = QDir::toNativeSeparators(QDir::tempPath());
        if (file.isEmpty())
            return QCoreApplication::translate("SqliteBackend",
                                               "No space left on the disk of the temporary "
                                               "folder %1")
                .arg(temp);
        return QCoreApplication::translate("SqliteBackend",
                                           "No space left on the disk to write %1 (or on that of "
                                           "the temporary folder %2)")
            .arg(file, temp);
    }
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void sqliteExec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw RuntimeError(sqliteErrorText(db));
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, int bytes, const char** tail)
    : m_db(db) {
    // On failure SQLite leaves m_stmt null, and since the constructor throws, no destructor runs
    // and nothing is left to finalize.
    if (sqlite3_prepare_v2(db, sql, bytes, &m_stmt, tail) != SQLITE_OK)
        throw RuntimeError(sqliteErrorText(db));
}

SqliteStatement::~SqliteStatement() {
    // Finalizing nullptr does nothing, so a text holding no statement needs no check.
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::run() {
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw RuntimeError(sqliteErrorText(m_db));
}

QString SqliteStatement::singleText() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, 0)));
    if (rc != SQLITE_DONE)
        throw RuntimeError(sqliteErrorText(m_db));
    return {};
}
