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
                m_queue.push_back({std::move(sql.text), std::move(outcome)});
                if (qsizetype(m_queue.size()) >= batchSize)
                    flush();
                return;
            }
        }
    }
    flush();
    executeAndReport(outcome, [&qComando] { qComando.execSQL(); });
}

void ExecutingSink::flush() {
    if (m_queue.empty())
        return;
    // Taken whole: when an outcome throws, the statements after it are dropped with this.
    std::vector<Queued> queued;
    queued.swap(m_queue);
    const auto size = qsizetype(queued.size());
    qsizetype next = 0;
    QStringList texts;
    while (next < size) {
        texts.clear();
        for (qsizetype i = next; i < size; ++i)
            texts.append(queued[std::size_t(i)].text);
        Backend::BatchResult result;
        try {
            result = m_database.backend().executeBatch(texts);
        } catch (const RuntimeError& lost) {
            // The transaction has ended, and with it the batch: the first statement meets the
            // failure, as it would have sent alone; whatever follows goes alone.
            queued[std::size_t(next++)].outcome(&lost);
            continue;
        }
        for (qsizetype i = 0; i < result.executed; ++i)
            queued[std::size_t(next + i)].outcome(nullptr);
        next += result.executed;
        if (next == size)
            break;
        if (result.rejectionFound)
            sendAlone(queued[std::size_t(next++)]);
        else
            while (next < size)
                sendAlone(queued[std::size_t(next++)]);
    }
}

void ExecutingSink::sendAlone(const Queued& statement) {
    executeAndReport(
        statement.outcome,
        [&] {
            m_database.open();
            m_database.backend().execute(statement.text, {});
        });
}

ListingSink::ListingSink(std::function<void(const QString& statement)> list)
    : m_list(std::move(list)) {}

void ListingSink::send(TQuery& qComando, Outcome outcome) {
    m_list(qComando.statementText());
    outcome(nullptr);
}
