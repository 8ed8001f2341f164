#include "export/StatementSink.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/SqlText.h"

#include <QStringList>
#include <utility>

void StatementSink::executeAndReport(const Outcome& outcome, const std::function<void()>& execute) {
    try {
        execute();
    } catch (const RuntimeError& rejection) {
        outcome(&rejection);
        return;
    }
    outcome(nullptr);
}

ExecutingSink::ExecutingSink(TDatabase& database) : m_database(database) {}

void ExecutingSink::send(TQuery& qComando, Outcome outcome) {
    // Batches go only to the run's own connection, inside its transaction, so that a batch
    // the engine rejects part of can be undone without undoing anything sent before it. The
    // cheap tests come first: on an engine that takes no batches every row passes here.
    if (qComando.database() == &m_database && m_database.inTransaction()) {
        const int batchSize = m_database.backend().statementsPerBatch();
        if (batchSize > 1) {
            PositionalSql sql = toPositional(qComando.statementText());
            if (sql.paramNames.isEmpty()) {
                m_queue.push_back({std::move(sql.text), {}, std::move(outcome)});
                if (qsizetype(m_queue.size()) >= batchSize)
                    flush();
                return;
            }
        }
    }
    flush();
    executeAndReport(outcome, [&qComando] { qComando.execSQL(); });
}

void StatementSink::sendBound(TQuery& qComando, const StatementShape& shape, BoundRow row,
                              Outcome outcome) {
    QString text = shape.render(row);
    // The query writes a line break after its last line.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    qComando.sql() = QStringList{std::move(text)};
    send(qComando, std::move(outcome));
}

void ExecutingSink::sendBound(TQuery& qComando, const StatementShape& shape, BoundRow row,
                              Outcome outcome) {
    if (qComando.database() == &m_database && m_database.inTransaction()) {
        const int batchSize = m_database.backend().rowsPerBoundBatch();
        if (batchSize > 1 && shape.numbersArePlain(row)) {
            m_queue.push_back({QString(), {&shape, std::move(row)}, std::move(outcome)});
            if (qsizetype(m_queue.size()) >= batchSize)
                flush();
            return;
        }
    }
    StatementSink::sendBound(qComando, shape, std::move(row), std::move(outcome));
}

void ExecutingSink::flush() {
    if (m_queue.empty())
        return;
    // Taken whole: when an outcome throws, the statements after it are dropped with this. The
    // queue keeps the room of the one executed before it, so that a run allocates it once.
    std::vector<Queued> queued = std::move(m_spare);
    queued.clear();
    queued.swap(m_queue);
    const auto size = qsizetype(queued.size());
    qsizetype next = 0;
    while (next < size) {
        qsizetype end = next + 1;
        // Bound rows of every shape go together: the engine takes a mix in one batch.
        while (end < size &&
               queued[std::size_t(end)].isBound() == queued[std::size_t(next)].isBound())
            ++end;
        executeRun(queued, next, end);
        next = end;
    }
    queued.clear();
    m_spare = std::move(queued);
}

void ExecutingSink::executeRun(std::vector<Queued>& queued, qsizetype next, const qsizetype end) {
    const bool bound = queued[std::size_t(next)].isBound();
    Backend& backend = m_database.backend();
    const qsizetype limit = bound ? backend.rowsPerBoundBatch() : end - next;
    QStringList texts;
    std::vector<ShapedRow>& rows = m_rows;
    while (next < end) {
        const qsizetype chunkEnd = std::min(end, next + std::max<qsizetype>(limit, 1));
        Backend::BoundResult result;
        try {
            if (bound) {
                rows.clear();
                for (qsizetype i = next; i < chunkEnd; ++i)
                    rows.push_back(std::move(queued[std::size_t(i)].bound));
                // Rows not kept are sent again alone, as their literal text: back they go,
                // also when the transaction was lost.
                const auto giveBack = [&](qsizetype kept) {
                    for (qsizetype i = next + kept; i < chunkEnd; ++i)
                        queued[std::size_t(i)].bound = std::move(rows[std::size_t(i - next)]);
                };
                try {
                    result = backend.executeBound(rows);
                } catch (const RuntimeError&) {
                    giveBack(0);
                    throw;
                }
                giveBack(result.executed);
            } else {
                texts.clear();
                for (qsizetype i = next; i < chunkEnd; ++i)
                    texts.append(queued[std::size_t(i)].text);
                static_cast<Backend::BatchResult&>(result) = backend.executeBatch(texts);
            }
        } catch (const RuntimeError& lost) {
            // The transaction has ended, and with it the batch: the first statement meets the
            // failure, as it would have sent alone; whatever follows goes alone.
            queued[std::size_t(next++)].outcome(&lost);
            continue;
        }
        for (qsizetype i = 0; i < result.executed; ++i)
            queued[std::size_t(next + i)].outcome(nullptr);
        next += result.executed;
        if (next == chunkEnd)
            continue;
        if (result.rejectionFound) {
            if (!result.rejection.isEmpty()) {
                const RuntimeError rejection(result.rejection);
                queued[std::size_t(next++)].outcome(&rejection);
            } else {
                sendAlone(queued[std::size_t(next++)]);
            }
        } else {
            while (next < chunkEnd)
                sendAlone(queued[std::size_t(next++)]);
        }
    }
}

void ExecutingSink::sendAlone(const Queued& statement) {
    executeAndReport(
        statement.outcome,
        [&] {
            m_database.open();
            m_database.backend().execute(
                statement.isBound() ? statement.bound.render() : statement.text, {});
        });
}

ListingSink::ListingSink(std::function<void(const QString& statement)> list)
    : m_list(std::move(list)) {}

void ListingSink::send(TQuery& qComando, Outcome outcome) {
    m_list(qComando.statementText());
    outcome(nullptr);
}
