// The embedded default back-end: the SQLite file Confeccao.db in the directory of PATH=.
#pragma once

#include "db/Backend.h"
#include "db/DayPattern.h"
#include "db/LiteralStatement.h"
#include "db/sqlite/SqliteDayConversion.h"
#include "db/sqlite/SqliteStatementCache.h"

#include <QHash>
#include <memory>
#include <vector>

class SqliteConnection;
struct sqlite3;

// Statements run on one writer connection. Each source query reads on a connection of its
// own (SqliteCursor), with the file in WAL mode. Days are stored as ISO text 'YYYY-MM-DD'
// (SqliteDayConversion). Connections are opened through Qt SQL's QSQLITE driver. An insert
// written with literal values runs as a prepared statement of its shape with the values bound,
// compiled once for all inserts of that shape, its day converted as it is bound.
class SqliteBackend final : public Backend {
public:
    explicit SqliteBackend(const QStringList& params);
    ~SqliteBackend() override;

    // The file a connection with these parameters opens: Confeccao.db in PATH= (the working
    // directory without a PATH= line).
    static QString databaseFile(const QStringList& params);

    // For a file thrown away after the run, such as the copy of a folder of Paradox tables:
    // its commits and checkpoints are then never flushed to disk. Call before open().
    void setThrowaway(bool throwaway) { m_throwaway = throwaway; }

    Engine engine() const override { return Engine::Sqlite; }
    // Throws RuntimeError naming the directory or the file when it does not exist: a missing
    // database is never created.
    void open() override;
    void close() override;
    bool isOpen() const override { return m_writer != nullptr; }
    void setDayPattern(const DayPattern& pattern) override;
    void execute(const QString& sql, const std::vector<QDate>& params) override;
    // Rows are queued so that a run of them binds without going back to the caller: each is
    // still its own step of one prepared statement.
    int rowsPerBoundBatch() const override { return 256; }
    BoundResult executeBound(std::span<const ShapedRow> rows) override;
    std::unique_ptr<Cursor> openCursor(const QString& sql,
                                       const std::vector<QDate>& params) override;
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    bool hasObject(const QString& name) override;
    // An exclusive lock on the file Confeccao.db-run beside the database.
    std::unique_ptr<RunLock> lockRun(const RunLockWait& wait) override;

private:
    friend class SqliteCursor;

    sqlite3* writer() const;
    // A connection for one source query, and its return (nullptr when it had to be closed).
    std::unique_ptr<SqliteConnection> acquireReader();
    void returnReader(std::unique_ptr<SqliteConnection> reader);
    void installDayConversion();
    void transactionStatement(const char* sql);
    // Runs every statement of the text as SQLite compiles it.
    void executePlain(const QByteArray& utf8, const std::vector<QDate>& params);
    // Runs m_literals through the cached statement of its shape. Returns false, having done
    // nothing, when the shape does not prepare or its values cannot be bound: the plain path
    // then gives the engine's message for the text as sent. Throws RuntimeError with the
    // message the text would give when the engine or the day conversion refuses the row.
    bool executeCached();
    // The text SQLite prepares for a row of `shape` whose number values are integers or reals
    // as `reals` tells (bit i for value i).
    const std::string& boundSql(const StatementShape& shape, quint64 reals);
    // Binds and steps one row; false when the engine or the day conversion refuses it.
    bool stepBound(const StatementShape& shape, const BoundRow& row);

    QStringList m_params;
    QString m_file;
    // Names this instance's connections among Qt SQL's.
    QString m_connectionName;
    int m_readersOpened = 0;
    SqliteDayConversion m_days;
    std::unique_ptr<SqliteConnection> m_writer;
    std::vector<std::unique_ptr<SqliteConnection>> m_idleReaders;
    int m_readersInUse = 0;
    SqliteStatementCache m_statements;
    LiteralStatement m_literals;
    // The prepared texts of the shapes bound, by the reals bits of a row. A batch alternates
    // between a few shapes; the last one used is tried first.
    struct BoundTexts {
        QString shape;
        QHash<quint64, std::string> byReals;
    };
    std::vector<BoundTexts> m_boundSql;
    std::size_t m_lastBoundShape = 0;
    std::string m_boundBytes;
    std::vector<std::pair<std::size_t, std::size_t>> m_boundSpans;
    QString m_boundError;
    std::vector<qint64> m_boundIntegers;
    QString m_journalModeBefore;
    bool m_throwaway = false;
    bool m_inTransaction = false;
    bool m_conversionIncomplete = false;
};
