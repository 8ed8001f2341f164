#include "export/StatementSink.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/SqlText.h"

#include <QStringList>
#include <utility>

ExecutingSink::ExecutingSink(TDatabase& database) : m_database(database) {}

void ExecutingSink::send(TQuery& qComando, Outcome outcome) {
    PositionalSql sql = toPositional(qComando.statementText());
    // Batches go only to the run's own connection, inside its transaction, so that a batch
    // the engine rejects part of can be undone without undoing anything sent before it.
    const bool queued = qComando.database() == &m_database && sql.paramNames.isEmpty() &&
                        m_database.inTransaction() && m_database.backend().statementsPerBatch() > 1;
    if (!queued) {
        flush();
        try {
            qComando.execSQL();
        } catch (const RuntimeError& rejection) {
            outcome(&rejection);
            return;
        }
        outcome(nullptr);
        return;
    }
    m_queue.push_back({std::move(sql.text), std::move(outcome)});
    if (qsizetype(m_queue.size()) >= m_database.backend().statementsPerBatch())
        flush();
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
    try {
        m_database.open();
        m_database.backend().execute(statement.text, {});
    } catch (const RuntimeError& rejection) {
        statement.outcome(&rejection);
        return;
    }
    statement.outcome(nullptr);
}

ListingSink::ListingSink(std::function<void(const QString& statement)> list)
    : m_list(std::move(list)) {}

void ListingSink::send(TQuery& qComando, Outcome outcome) {
    m_list(qComando.statementText());
    outcome(nullptr);
}
