// The Firebird (or InterBase) server back-end of alias "Krevan", through QIBASE.
#pragma once

#include "db/qtsql/QtSqlBackend.h"

#include <QHash>
#include <memory>
#include <unordered_map>

class DayPattern;
class QSqlQuery;

// SERVER NAME= is the server's database (host:path, host/port:path or host:alias); USER
// NAME= and password= are its credentials.
//
// Firebird reads '05/03/2024' as 3 May and has no session setting to change that, and it
// converts a text value for a DATE column before any trigger could see it. So the tool's
// inserts into OrvekMestre and OrvekAnalitico are sent to the views OrvekMestreEntrada and
// OrvekAnaliticoEntrada of the tool's schema, whose Emissao is text; their triggers read it
// with ORVEK_DIA in the order of day, month and year that this connection stores in its
// USER_SESSION context (ORVEK_DAY_ORDER) when it opens. The tables keep a real, indexed DATE.
// A database without those views is refused such inserts rather than given a wrong day.
class FirebirdBackend final : public QtSqlBackend {
public:
    explicit FirebirdBackend(const QStringList& params);
    ~FirebirdBackend() override;

    Engine engine() const override { return Engine::Firebird; }
    void setDayPattern(const DayPattern& pattern) override;
    bool hasObject(const QString& name) override;
    // The row of the table OrvekExecucao, updated by a transaction held for the run on an
    // attachment of its own, with no wait: a row another run holds is tried again until the
    // wait's limit.
    std::unique_ptr<RunLock> lockRun(const RunLockWait& wait) override;
    int statementsPerBatch() const override;
    void startTransaction() override;
    void close() override;
    // The rows go out in prepared EXECUTE BLOCKs whose parameters are the values, each block
    // one statement that the server takes or undoes whole. A day whose text the run's pattern
    // reads as that day, as ORVEK_DIA would, goes as a DATE straight into the table. A row the
    // block cannot carry as its literal would be read (a number with an exponent or more than
    // 18 digits, a day text naming another day or none) ends the batch there, so that its
    // literal text goes alone.
    BoundResult executeBound(std::span<const ShapedRow> rows) override;

protected:
    void configure(QSqlDatabase& db) const override;
    // Gives up on a server that does not answer within 15 s.
    void beforeOpen() override;
    void afterOpen() override;
    QString route(const QString& sql) override;
    // The inserts go out as EXECUTE BLOCKs, each one statement to the server: when any of its
    // inserts fails, the server undoes the whole block and the transaction goes on.
    BatchResult runBatch(const QStringList& statements) override;
    ColumnInfo describe(const QSqlField& field) const override;
    QString message(const QSqlError& error) const override;
    QString connectFailure(const QString& engineText, qint64 elapsedMs) const override;
    QString silenceMessage(qint64 seconds) const override;
    // Measured on Firebird 3: rows inserted on the same attachment while a source query is
    // open never join or leave it, in autocommit (each query has its own snapshot
    // transaction) and inside one transaction alike.
    bool readsOnOwnConnection() const override { return false; }
    bool staticCursor() const override { return false; }

private:
    void storeDayPattern();

    QStringList m_params;
    QString m_dayOrder;
    QString m_dayPatternText;
    // The run's day pattern, which reads day texts as ORVEK_DIA does.
    std::unique_ptr<DayPattern> m_dayPattern;
    // Target tables whose conversion view this database has, found when it opens.
    QStringList m_convertedTargets;
    // A prepared block and how many rows it carries.
    struct PreparedBlock {
        std::unique_ptr<QSqlQuery> query;
        std::size_t rows = 0;
    };
    // Prepared blocks, by what their text is made from: the insert's head, each column's
    // declaration, and the rows offered.
    std::unordered_map<QString, PreparedBlock> m_blocks;
};
