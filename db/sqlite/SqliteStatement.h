// What the SQLite back-end's files share for talking to the C API: a statement that finalizes
// itself, and running text that returns nothing.
#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// How long every step waits for another program's lock on the file before it fails.
constexpr int kSqliteBusyTimeoutMs = 5000;

// The connection's last error message: SQLite's own text, except where it names neither the
// file nor the cause (a lock held for longer than kSqliteBusyTimeoutMs, a folder in which SQLite
// cannot create its journal files).
QString sqliteErrorText(sqlite3* db);

// Runs every statement of `sql`; throws RuntimeError with SQLite's message.
void sqliteExec(sqlite3* db, const char* sql);

// A prepared statement finalized on every path out of its scope.
class SqliteStatement {
public:
    // Prepares the first statement of `sql` (`bytes` long, or up to its NUL when negative);
    // `tail`, when given, receives where the next one starts. get() is nullptr when the text
    // holds only whitespace or comments. Throws RuntimeError with SQLite's message.
    SqliteStatement(sqlite3* db, const char* sql, int bytes, const char** tail = nullptr);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    // Steps to the end; the rows of a statement that returns some are not wanted. Throws
    // RuntimeError.
    void run();
    // The first column of the first row as text; empty when there is no row. Throws
    // RuntimeError.
    QString singleText();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};
