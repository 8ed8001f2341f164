// One connection to an SQLite database file, opened through the sqlite3 API itself.
#pragma once

#include <QString>

struct sqlite3;

class SqliteConnection {
public:
    enum class Mode { ReadWrite, ReadOnly };

    // Opens `file`; `name` tells the back-end's connections apart. A missing file is never
    // created, in either mode. Throws RuntimeError "Cannot open the database file FILE:
    // <SQLite's message>" when SQLite cannot open it.
    SqliteConnection(const QString& name, const QString& file, Mode mode);
    // Closes the connection. Every statement prepared on handle() must have been finalized:
    // the close would otherwise be put off until they are.
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return m_handle; }
    const QString& name() const { return m_name; }

private:
    QString m_name;
    sqlite3* m_handle = nullptr;
};
