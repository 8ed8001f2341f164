// What the server back-ends reached through a Qt SQL driver (QIBASE, QODBC) share: the
// connection, statements, source queries and transactions.
#pragma once

#include "db/Backend.h"
#include "db/LiteralStatement.h"
#include "db/RuntimeError.h"
#include "db/SilenceWatch.h"

#include <memory>

class QSqlDatabase;
class QSqlError;
class QSqlField;

class QtSqlBackend : public Backend {
public:
    ~QtSqlBackend() override;

    // Throws RuntimeError with the engine's message.
    void open() override;
    void close() override;
    bool isOpen() const override;
    void execute(const QString& sql, const std::vector<QDate>& params) override;
    int statementsPerBatch() const override;
    // runBatch(), as one call to the server.
    BatchResult executeBatch(const QStringList& statements) final;
    std::unique_ptr<Cursor> openCursor(const QString& sql,
                                       const std::vector<QDate>& params) override;
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override { return m_inTransaction; }
    QString exactDecimal(const QString& column) const override;

protected:
    // qtDriver: "QIBASE" or "QODBC".
    explicit QtSqlBackend(const QString& qtDriver);

    // Sets the database name, user and password of a connection before it opens.
    virtual void configure(QSqlDatabase& db) const = 0;
    // The same for the reading connection, when there is one; by default what configure() sets.
    virtual void configureReader(QSqlDatabase& db) const { configure(db); }
    // Runs before the statement connection opens; throws RuntimeError to refuse it.
    virtual void beforeOpen() {}
    // Runs once the statement connection is open; throws RuntimeError to refuse it.
    virtual void afterOpen() {}
    // Runs once the reading connection, when there is one, is open; throws RuntimeError.
    virtual void readerOpened(QSqlDatabase& db) { (void)db; }
    // The statement actually sent for a statement of the tool; throws RuntimeError to refuse
    // it.
    virtual QString route(const QString& sql) { return sql; }
    // What a result column holds.
    virtual ColumnInfo describe(const QSqlField& field) const = 0;
    // The user-facing text of an engine error.
    virtual QString message(const QSqlError& error) const;
    // The user-facing text of a connection that failed to open after elapsedMs.
    virtual QString connectFailure(const QString& engineText, qint64 elapsedMs) const {
        Q_UNUSED(elapsedMs);
        return engineText;
    }
    // Source queries read on a connection of their own, so the statement connection stays
    // free and their snapshot does not depend on its transaction.
    virtual bool readsOnOwnConnection() const = 0;
    // Source queries use a static (snapshot) cursor rather than a forward-only one.
    virtual bool staticCursor() const = 0;

    // The statements that undo one rejected statement alone inside a transaction, on engines
    // where a failed statement would otherwise spoil the whole transaction. Empty `set`
    // when the engine already keeps the transaction usable.
    struct Savepoint {
        QString set;
        QString release;
        QString undo;
        // The engine takes several statements as one text in one round trip, stopping at the
        // first that fails: the savepoint is then kept set between statements, each statement
        // going out with its release and the next setting (a text that fails to parse runs
        // none of them, so a savepoint set in the same text would not exist to undo it).
        bool oneText = false;
    };
    virtual Savepoint savepoint() const { return {}; }
    // What executeBatch() does. On a one-text engine (savepoint().oneText) the batch goes out
    // as one text inside the savepoint, and when the engine rejects any of it, the whole batch
    // is undone; elsewhere none is executed.
    virtual BatchResult runBatch(const QStringList& statements);

    // For work sent outside the one-text form on a one-text engine (savepoint().oneText): sets
    // the savepoint that stays set between statements, when it is not set yet. Throws
    // RuntimeError, the transaction abandoned, when it cannot be set.
    void keepSavepointSet();
    // After work that keepSavepointSet() guarded: keeps it (release and set again, one round
    // trip) when it succeeded, or undoes it when it failed. Throws RuntimeError, the
    // transaction abandoned, when that fails; `failure` is the engine's words on the work.
    void closeKeptSavepoint(bool succeeded, const QString& failure = QString());

    // The error for a failure that may have cost the transaction: the transaction is rolled
    // back, so that a later commit cannot quietly take everything back, and the message says so.
    RuntimeError abandonTransaction(const QString& text);

    // Whether sql can share a text with other statements without changing what any of them
    // does: one INSERT of literal values (no ";", comment or parameter). *utf8 receives its text.
    bool batchable(const QString& sql, QByteArray* utf8);

    // The limit on each call to the server, which the engines' own connections (a run lock's)
    // share: when one call outlasts it, every connection of this database is cut.
    const std::shared_ptr<SilenceWatch>& silence() const { return m_silence; }
    // What the user reads when a call outlasted the limit: which server, and for how long.
    virtual QString silenceMessage(qint64 seconds) const = 0;
    // Runs work as one call to the server; an error that follows the limit's expiry is
    // reported as the server's silence, not as the cut connection it caused.
    template <class Work>
    decltype(auto) watched(Work&& work) {
        const SilenceWatch::Call call(*m_silence);
        try {
            return work();
        } catch (const RuntimeError&) {
            if (m_silence->expired())
                throw RuntimeError(cutMessage());
            throw;
        }
    }
    // message(), or cutMessage() once the watch cut the connections.
    QString errorText(const QSqlError& error) const;
    // Why the watch cut the connections: the server's silence, or a stop request.
    QString cutMessage() const;

    QSqlDatabase writer() const;
    // Runs a statement on the statement connection; throws RuntimeError.
    void run(const QString& sql);
    // Runs a statement on the statement connection and returns the first value of its first
    // row (null when it has none); throws RuntimeError.
    QVariant scalar(const QString& sql);
    // Opens the statement connection again with what configure() now sets; for settings
    // that can only be chosen once the engine is known. Throws RuntimeError.
    void reconnect();

private:
    QSqlDatabase reader();
    void connectWriter();
    void executeStatement(const QString& sql, const std::vector<QDate>& params);

    LiteralStatement m_split;
    std::shared_ptr<SilenceWatch> m_silence;
    QString m_qtDriver;
    QString m_writerName;
    QString m_readerName;
    bool m_inTransaction = false;
    // The savepoint of a one-text engine is set and waits for the next statement.
    bool m_savepointSet = false;
};
