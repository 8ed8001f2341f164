// Where the export passes send the statements they build: to the connection, or to a listing
// that executes nothing, for a dry run.
#pragma once

#include "db/BoundStatement.h"

#include <QString>
#include <functional>
#include <vector>

class RuntimeError;
class TDatabase;
class TQuery;

class StatementSink {
public:
    // What a pass learns of one statement once it has been executed: nullptr when the engine
    // took it, otherwise the engine's rejection (the statement undone alone). It may throw to
    // end the pass; the statements sent after that one are then dropped unexecuted.
    using Outcome = std::function<void(const RuntimeError* rejection)>;

    virtual ~StatementSink() = default;

    // Whether the statements take effect. A pass opens its transactions only when they do, so a
    // dry run neither writes nor holds a write lock.
    virtual bool executes() const = 0;
    // Sends the statement qComando holds, at once or queued to go with later ones. Its outcome
    // is called once it has been executed, the outcomes of all statements in the order they
    // were sent, and at the latest by the next flush(). Throws what an outcome throws.
    virtual void send(TQuery& qComando, Outcome outcome) = 0;
    // Sends one row of `shape` (which must outlive the next flush()) as send() does the
    // statement of its literal text, shape.render(row), through qComando. By default that text
    // is what goes.
    virtual void sendBound(TQuery& qComando, const StatementShape& shape, BoundRow row,
                           Outcome outcome);
    // Executes every statement still queued and reports their outcomes. A pass calls it before
    // each commit and on every way out. Throws what an outcome throws.
    virtual void flush() {}

protected:
    // Runs execute and reports its outcome: the engine's rejection it throws, or none.
    static void executeAndReport(const Outcome& outcome, const std::function<void()>& execute);
};

// Executes each statement on qComando's connection. Inside a transaction of `database`, whose
// back-end takes several statements in one round trip, the statements are queued and sent a
// batch at a time; a batch the engine rejects part of is sent again, from the rejected
// statement on, one statement at a time as outside a batch, so that each statement's outcome
// (the engine's message included) is what sending it alone would give.
class ExecutingSink final : public StatementSink {
public:
    explicit ExecutingSink(TDatabase& database);

    bool executes() const override { return true; }
    void send(TQuery& qComando, Outcome outcome) override;
    // Inside the transaction, on an engine that binds, the row is queued with its values; a
    // row whose numbers are not all plain literals goes as its literal text, so that the
    // engine computes or refuses it as it always has.
    void sendBound(TQuery& qComando, const StatementShape& shape, BoundRow row,
                   Outcome outcome) override;
    void flush() override;

private:
    struct Queued {
        QString text;    // when bound.shape is nullptr
        ShapedRow bound; // a bound row otherwise
        Outcome outcome;
        bool isBound() const { return bound.shape != nullptr; }
    };

    // Executes one queued statement by itself, as TQuery::execSQL would, and reports it.
    void sendAlone(const Queued& statement);
    // Executes the queued statements [next, end), all texts or all bound rows.
    void executeRun(std::vector<Queued>& queued, qsizetype next, qsizetype end);

    TDatabase& m_database;
    std::vector<Queued> m_queue;
    std::vector<Queued> m_spare;
    std::vector<ShapedRow> m_rows;
};

// Executes nothing: hands each statement's text, exactly as executing it would send it (every
// line followed by CR LF), to list, in the order the passes build them.
class ListingSink final : public StatementSink {
public:
    explicit ListingSink(std::function<void(const QString& statement)> list);

    bool executes() const override { return false; }
    void send(TQuery& qComando, Outcome outcome) override;

private:
    std::function<void(const QString& statement)> m_list;
};
