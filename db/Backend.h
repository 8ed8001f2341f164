// The engine side of a connection: what TDatabase and TQuery ask of each back-end, and the
// choice of back-end from a connection's driver or alias name.
#pragma once

#include "db/BoundStatement.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class Backend;
class DayPattern;

enum class Engine { Sqlite, Paradox, Firebird, PostgreSql, SqlServer, OtherOdbc };

// What a result column holds, as far as declared fields care.
enum class ColumnClass {
    Text,     // fixed or variable character column
    Integer,  // small, plain or auto-increment integer
    DateTime, // date, time or timestamp
    Untyped,  // an expression without a declared type (SQLite): accepted as text
    Other,    // anything else; typeName says what
};

struct ColumnInfo {
    QString name;
    ColumnClass columnClass;
    QString typeName; // the engine's own name of the type, for messages
};

// The rows of one open source query. Value readers take a column position of columns() and
// are called only while !eof(); a value that does not fit its reader throws RuntimeError
// naming the column.
class Cursor {
public:
    explicit Cursor(Backend& owner);
    virtual ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    virtual const std::vector<ColumnInfo>& columns() const = 0;
    virtual bool eof() const = 0;
    virtual void next() = 0;
    virtual bool isNull(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual qint32 integer(int column) const = 0;
    virtual QDateTime dateTime(int column) const = 0;
    // Whether the value (not NULL) is a day with no time of day, held so that it compares equal
    // to the same day stored in a DATE column by the tool's inserts. By default a date-time at
    // midnight.
    virtual bool isDayAlone(int column) const;
    // A numeric value as decimal text that no binary floating point has rounded ("1500",
    // "1234.56", "1.5e+16"), for readers that must not cut or round a value. A value the engine
    // keeps as binary floating point is written by the shortest text that reads back as it, and
    // *exact tells whether that text has at most 15 significant digits: only then is it the
    // decimal that was stored. Select fixed-point columns through Backend::exactDecimal().
    // The default returns text() and sets *exact to true.
    virtual QString decimalText(int column, bool* exact) const;

    // False once the connection closed under the cursor; it then reads as past its end.
    bool attached() const { return m_owner != nullptr; }
    // Gives the engine resources back to the connection. Idempotent; derived destructors call
    // it, since releaseResources() cannot run from this class's destructor.
    void release();

protected:
    virtual void releaseResources() = 0;
    Backend* owner() const { return m_owner; }

private:
    friend class Backend;
    Backend* m_owner;
};

// One export run's hold on its database: while it lives, no other run on that database (from
// this or any other process or machine) can take one. Released when destroyed, and by the
// engine or the operating system when the process or its connection dies, so a killed run
// never blocks the next.
class RunLock {
public:
    RunLock() = default;
    virtual ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;
};

// How long lockRun() waits for another run's lock, and whom it tells.
struct RunLockWait {
    std::chrono::milliseconds limit{30000};
    // Called when the lock is held elsewhere, before the first pause (elapsed 0) and after each
    // later try, with the time waited so far. May throw to give up the wait (an interruption);
    // the exception then leaves lockRun().
    std::function<void(std::chrono::milliseconds elapsed)> waiting;
};

class Backend {
public:
    Backend() = default;
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    virtual Engine engine() const = 0;

    // Throws RuntimeError with the message the user will read.
    virtual void open() = 0;
    // Releases every open cursor first. Never throws.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // How the tool's inserts write days from now on, on this and later connections.
    virtual void setDayPattern(const DayPattern& pattern) = 0;

    // One statement returning no rows, with positional date parameters ("?"). Inside a
    // transaction a rejected statement is undone alone and the transaction stays usable; when
    // it cannot be undone alone, the whole transaction is rolled back and inTransaction() is
    // false once this throws.
    virtual void execute(const QString& sql, const std::vector<QDate>& params) = 0;
    // How many statements executeBatch() is worth handing at once: 1 (the default) where each
    // statement costs no more sent alone.
    virtual int statementsPerBatch() const { return 1; }
    // What executeBatch() kept of a list of statements.
    struct BatchResult {
        // How many statements, from the first, were executed and kept.
        qsizetype executed = 0;
        // When fewer than all were kept: true when the statement after them is the one the
        // engine rejected (undone alone; none after it was tried); false when the engine could
        // not tell which it rejected, or the back-end could not take the next statement into
        // the batch, so that none from the next on was kept.
        bool rejectionFound = false;
    };
    // Statements without parameters, each as execute() takes it, executed in order inside the
    // open transaction in as few round trips as the engine allows, stopping at the first the
    // engine rejects. Learning the engine's message means sending that statement again through
    // execute(). Throws RuntimeError only when the transaction itself was lost: it is then
    // rolled back and inTransaction() is false. By default executes none.
    virtual BatchResult executeBatch(const QStringList& statements);
    // How many rows executeBound() is worth handing at once. By default statementsPerBatch().
    virtual int rowsPerBoundBatch() const { return statementsPerBatch(); }
    // What executeBound() kept of its rows: as BatchResult, counted in rows.
    struct BoundResult : BatchResult {
        // When rejectionFound, the engine's rejection of the next row as execute() of its
        // literal text would throw it, if the engine knows it; otherwise empty, and learning
        // the message means sending that row's literal text again through execute().
        QString rejection;
    };
    // Rows, each of its own shape, executed in order inside the open transaction with their
    // values bound (each row stored exactly as its literal text, row.render(), would store it),
    // in as few round trips as the engine allows, stopping at the first row the engine rejects
    // (that row undone alone). Throws RuntimeError only when the transaction itself was lost:
    // it is then rolled back and inTransaction() is false. By default renders each row's
    // literal text and goes through executeBatch() when statementsPerBatch() > 1, else
    // execute().
    virtual BoundResult executeBound(std::span<const ShapedRow> rows);
    // A SELECT with positional date parameters, reading the rows that matched when it
    // opened: statements executed while it is open neither hide rows from it nor add any.
    virtual std::unique_ptr<Cursor> openCursor(const QString& sql,
                                               const std::vector<QDate>& params) = 0;

    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Whether the database holds a table, view, trigger or routine of that name.
    virtual bool hasObject(const QString& name) = 0;

    // Takes this database's run lock, waiting up to wait.limit while another run holds it
    // (tried again a few times a second). Call it outside any transaction. Throws RuntimeError
    // saying that another run is writing when the wait runs out, or with the engine's message
    // when the lock cannot be taken at all.
    virtual std::unique_ptr<RunLock> lockRun(const RunLockWait& wait) = 0;
    // A select-list expression for a fixed-point column (NUMERIC) whose value the cursor's
    // decimalText() then reads without rounding: the column itself by default.
    virtual QString exactDecimal(const QString& column) const;

protected:
    void releaseCursors();

private:
    friend class Cursor;
    std::vector<Cursor*> m_cursors;
};

// The back-end a connection's type selects: driver "STANDARD" the embedded SQLite file or, in a
// folder without one that holds BR_REDUCAOZ.DB, its Paradox tables (standardStorage); alias
// "Krevan" a Firebird server, any other alias an ODBC data source. Throws RuntimeError for
// an unknown driver.
std::unique_ptr<Backend> makeBackend(const QString& driverName, const QString& aliasName,
                                     const QStringList& params);

// Backend::lockRun()'s waiting for engines whose lock is tried without waiting: tryLock returns
// the lock, or nullptr while another run holds it; `where` names the database in the message.
std::unique_ptr<RunLock> waitForRunLock(const RunLockWait& wait, const QString& where,
                                        const std::function<std::unique_ptr<RunLock>()>& tryLock);

// Which storage the folder of a "STANDARD" connection holds: Confeccao.db selects the SQLite
// back-end; otherwise BR_REDUCAOZ.DB (any letter case) the Paradox back-end. Throws
// RuntimeError naming both files when the folder holds both, since either may be the wrong
// data.
enum class StandardStorage { Sqlite, Paradox };
StandardStorage standardStorage(const QStringList& params);

// The value of the first NAME=VALUE line whose name equals `name` without regard to case;
// `found` tells an empty value from a missing line.
QString paramValue(const QStringList& params, const QString& name, bool* found = nullptr);

// The folder of the Standard profile's local tables: the PATH line, or the working folder when
// it is missing or empty.
QString standardFolder(const QStringList& params);

// The Debian package that holds a Qt SQL driver ("QIBASE" is in libqt6sql6-ibase), for the
// message that tells a user what to install.
QString qtSqlDriverPackage(const QString& qtDriver);

// The date-time a NULL date reads as, and the day every time-only value belongs to.
QDateTime zeroDateTime();
