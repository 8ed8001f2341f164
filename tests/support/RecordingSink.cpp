#include "support/RecordingSink.h"

#include "db/Query.h"
#include "db/RuntimeError.h"

void RecordingSink::send(TQuery& qComando, Outcome outcome) {
    statements.append(qComando.statementText());
    try {
        qComando.execSQL();
    } catch (const RuntimeError& rejection) {
        outcome(&rejection);
        return;
    }
    outcome(nullptr);
}
