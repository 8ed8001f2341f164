#include "export/ExportRun.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "export/AnalyticPass.h"
#include "export/Interrupted.h"
#include "export/MasterPass.h"
#include "export/RegionalSettings.h"
#include "export/StatementSink.h"

void configureExportComponents(const ExportComponents& components) {
    TDatabase& database = components.database;
    database.setDatabaseName(QStringLiteral("Confeccao"));
    database.setDriverName(QStringLiteral("STANDARD"));
    configureSourceQueries(components.qOrvekMestre, components.qOrvekAnalitico, database);
}

void configureSourceQueries(TQuery& qOrvekMestre, TQuery& qOrvekAnalitico, TDatabase& database) {
    for (TQuery* query : {&qOrvekMestre, &qOrvekAnalitico}) {
        query->setDatabase(&database);
        query->setDatabaseName(database.databaseName());
    }
    qOrvekMestre.setObjectName(QStringLiteral("QOrvekMestre"));
    qOrvekAnalitico.setObjectName(QStringLiteral("QOrvekAnalitico"));
    configureQOrvekMestre(qOrvekMestre);
    configureQOrvekAnalitico(qOrvekAnalitico);
}

std::unique_ptr<RunLock> lockRunOf(const PassContext& context, const ExportHooks& hooks) {
    if (!context.statements.executes())
        return nullptr;
    // Opened here (as preparing the first query would) so that the lock has a connection.
    context.database.open();
    RunLockWait wait;
    wait.limit = hooks.runLockLimit;
    wait.waiting = [&](std::chrono::milliseconds elapsed) {
        if (hooks.waiting)
            hooks.waiting(elapsed);
        context.checkInterruption();
    };
    return context.database.backend().lockRun(wait);
}

PassContext runPassContext(const ExportComponents& components, QDate inicio, QDate final,
                           const RegionalSettings& settings, const ExportHooks& hooks,
                           StatementSink& executing) {
    components.database.setDayTextPattern(settings.shortDatePattern, settings.dateSeparator);
    return PassContext{components.database,
                       inicio,
                       final,
                       settings,
                       hooks.progress,
                       hooks.statements ? *hooks.statements : executing,
                       hooks.interrupted,
                       {},
                       false,
                       {}};
}

ExportReport runExport(const ExportComponents& components, QDate inicio, QDate final,
                       const RegionalSettings& settings, const ExportHooks& hooks) {
    ExecutingSink executing(components.database);
    PassContext context = runPassContext(components, inicio, final, settings, hooks, executing);
    context.checkInterruption();
    // Two runs at once would each find the same rows unsummarised and write them twice. The
    // lock is released after the analytic pass's commit, when this object goes.
    std::unique_ptr<RunLock> runLock;
    try {
        // Inside, so that a database without the source tables is named as such before the
        // lock's own complaint (a Firebird database lacking its lock table).
        runLock = lockRunOf(context, hooks);
        // Both counted before anything is written: the master pass writes nothing the analytic
        // query reads, so its count still holds when its pass starts.
        if (hooks.total)
            hooks.total(countRunRows(components.qOrvekMestre, components.qOrvekAnalitico, context));
        runMasterPass(components.qOrvekMestre, components.contarRegistro, context);
        context.checkInterruption();
        runAnalyticPass(components.qOrvekAnalitico, context);
    } catch (const Interrupted&) {
        throw;
    } catch (const RuntimeError& error) {
        // The engine's words name a table it does not know; which tables the database lacks,
        // and which database it is, are what the user can act on. Ours first, the engine's after.
        if (std::optional<RuntimeError> missing =
                missingTablesError(components.database, error.message()))
            throw *missing;
        throw;
    }
    return context.report;
}
