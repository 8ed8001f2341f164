// The ODBC back-end: any alias other than "Krevan" names a data source (unixODBC's
// odbc.ini), such as SQL Server through FreeTDS or PostgreSQL through psqlODBC.
#pragma once

#include "db/qtsql/QtSqlBackend.h"

#include <map>
#include <utility>

// USER NAME= is the data source's user; there is no password. On connecting, the session
// is told the order of day, month and year of the tool's day text: PostgreSQL through
// DateStyle, SQL Server through SET DATEFORMAT. On any other engine the tool's inserts into
// OrvekMestre and OrvekAnalitico are refused, as nothing guarantees the day they would store.
class OdbcBackend final : public QtSqlBackend {
public:
    OdbcBackend(const QString& dataSource, const QStringList& params);
    ~OdbcBackend() override;

    Engine engine() const override { return m_engine; }
    // Throws RuntimeError when the open connection's engine cannot read days in that order.
    void setDayPattern(const DayPattern& pattern) override;
    bool hasObject(const QString& name) override;
    // PostgreSQL: the session's advisory lock (1330795083, 1). SQL Server: the session's
    // application lock OrvekExecucao (untested: no SQL Server runs where the tests run). Any
    // other engine: no lock, as its inserts are refused.
    std::unique_ptr<RunLock> lockRun(const RunLockWait& wait) override;
    void close() override;
    int rowsPerBoundBatch() const override;
    // On PostgreSQL the rows go out as one prepared insert of many rows, inside the savepoint,
    // so the engine takes or refuses them together: when it refuses any, none is kept and
    // which one it was is not known (psqlODBC's parameter arrays mark every row of a failed
    // array as failed, and measured no faster than one text of literal inserts). Any other
    // engine sends each row's literal text, as executeBatch() does.
    BoundResult executeBound(std::span<const ShapedRow> rows) override;

protected:
    void configure(QSqlDatabase& db) const override;
    // On PostgreSQL the source queries are read a block of rows at a time through a server
    // cursor, so that memory does not grow with the range.
    void configureReader(QSqlDatabase& db) const override;
    void afterOpen() override;
    void readerOpened(QSqlDatabase& db) override;
    QString route(const QString& sql) override;
    ColumnInfo describe(const QSqlField& field) const override;
    QString message(const QSqlError& error) const override;
    QString connectFailure(const QString& engineText, qint64 elapsedMs) const override;
    QString silenceMessage(qint64 seconds) const override;
    // SQL Server keeps a connection busy while a forward-only result is being read, and
    // psqlODBC may read through a cursor inside a transaction of its own: the source query
    // gets a connection of its own and a static cursor, ODBC's "rows as they were at open".
    bool readsOnOwnConnection() const override { return true; }
    bool staticCursor() const override { return true; }
    // PostgreSQL aborts the whole transaction on a failed statement.
    Savepoint savepoint() const override;

private:
    class BoundInsert;

    void storeDayPattern();
    // The prepared insert of `rows` rows of a shape's statement, each column taking its values
    // as `slots` says (a letter a column), made on first use.
    BoundInsert& boundInsert(const StatementShape& shape, const QString& slots, qsizetype rows);
    void releaseBoundInserts();

    QString m_dataSource;
    // Driver settings added to the data source's own, as connection-string attributes.
    QString m_attributes;
    QStringList m_params;
    Engine m_engine = Engine::OtherOdbc;
    QString m_dayOrder;
    QString m_dayPatternText;
    // By the shape's parameterised text with the slots, and the number of rows.
    std::map<std::pair<QString, qsizetype>, std::unique_ptr<BoundInsert>> m_boundInserts;
};
