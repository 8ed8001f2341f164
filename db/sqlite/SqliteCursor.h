// A source query of the embedded back-end: read on a connection of its own inside a read
// transaction, so it keeps the snapshot it opened on while the writer commits, and streamed
// row by row instead of held.
#pragma once

#include "db/Backend.h"
#include "db/sqlite/SqliteStatement.h"

#include <QDateTime>
#include <memory>
#include <optional>
#include <vector>

class SqliteBackend;
class SqliteConnection;

class SqliteCursor final : public Cursor {
public:
    SqliteCursor(SqliteBackend& owner, std::unique_ptr<SqliteConnection> reader);
    ~SqliteCursor() override;

    // Prepares and reads the first row: the read transaction's snapshot starts there. Days are
    // bound as ISO text, so they compare equal to the stored ones. Throws RuntimeError.
    void start(const QString& sql, const std::vector<QDate>& params);

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool eof() const override { return m_eof || !attached(); }
    void next() override;
    bool isNull(int column) const override;
    QString text(int column) const override;
    QString decimalText(int column, bool* exact) const override;
    qint32 integer(int column) const override;
    QDateTime dateTime(int column) const override;
    // Days are compared as text here: '2024-03-15 00:00:00' is not the day '2024-03-15'. Ten
    // bytes of text that are no day at all are refused by dateTime().
    bool isDayAlone(int column) const override;

private:
    void step();
    void releaseResources() override;

    std::unique_ptr<SqliteConnection> m_connection;
    sqlite3* m_reader;
    std::optional<SqliteStatement> m_statement;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_inTransaction = false;
    bool m_eof = false;
    std::vector<ColumnInfo> m_columns;
    mutable QString m_lastDayText;
    mutable QDateTime m_lastDay;
};

// Binds days, as ISO text, to the parameters of stmt from params[next] on, advancing next.
// Throws RuntimeError when there are fewer values than parameters.
void bindSqliteDays(sqlite3* db, sqlite3_stmt* stmt, const std::vector<QDate>& params,
                    std::size_t& next);
