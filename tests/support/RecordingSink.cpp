/*
 * Records each statement's text before running it, so even rejected statements stay listed.
 */
#include "support/RecordingSink.h"

#include "db/Query.h"

void RecordingSink::send(TQuery& qComando, Outcome outcome) {
    statements.append(qComando.statementText());
    executeAndReport(outcome, [&qComando] { qComando.execSQL(); });
}
