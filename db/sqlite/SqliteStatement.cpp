#include "db/sqlite/SqliteStatement.h"

#include "db/RuntimeError.h"

#include <sqlite3.h>

QString sqliteErrorText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

void sqliteExec(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw RuntimeError(sqliteErrorText(db));
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql, int bytes, const char** tail)
    : m_db(db) {
    if (sqlite3_prepare_v2(db, sql, bytes, &m_stmt, tail) != SQLITE_OK)
        throw RuntimeError(sqliteErrorText(db));
}

SqliteStatement::~SqliteStatement() {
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
