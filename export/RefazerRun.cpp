#include "export/RefazerRun.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "export/AnalyticPass.h"
#include "export/Interrupted.h"
#include "export/MasterPass.h"
#include "export/PassTransaction.h"
#include "export/StatementSink.h"
#include "export/StatementTexts.h"
#include "export/Statements.h"
#include "export/ValueText.h"

#include <QCoreApplication>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

// Which columns of the old rows are text; the others are numbers.
const std::set<int> kMasterTextColumns = {2, 3, 10};
const std::set<int> kAnalyticTextColumns = {2};

// " AND <column> = 'serie'", or nothing for every printer.
QString serieCondition(const QString& column, const QString& serie) {
    if (serie.isEmpty())
        return {};
    return QStringLiteral(" AND %1 = %2").arg(column, quotedText(serie));
}

using GroupKey = std::pair<QDate, QString>;

// One old row: its day and printer and, for every column after those two, the literal that
// writes its value again.
struct OldRow {
    QDate day;
    QString serial;
    QStringList values;
};

struct Group {
    RefazerGroup report;
    std::vector<OldRow> master;
    std::vector<OldRow> analytic;
};

void readOldRows(TDatabase& database, const QString& sql, QDate inicio, QDate final,
                 const std::set<int>& textColumns, bool master, std::map<GroupKey, Group>& groups) {
    const std::unique_ptr<Cursor> cursor = database.backend().openCursor(sql, {inicio, final});
    const int columns = int(cursor->columns().size());
    for (; !cursor->eof(); cursor->next()) {
        OldRow row;
        row.day = cursor->dateTime(0).date();
        row.serial = cursor->text(1);
        for (int column = 2; column < columns; ++column) {
            if (cursor->isNull(column)) {
                row.values << QStringLiteral("NULL");
            } else if (textColumns.count(column) != 0) {
                row.values << quotedText(cursor->text(column));
            } else {
                bool exact = true;
                row.values << cursor->decimalText(column, &exact);
            }
        }
        Group& group = groups[{row.day, row.serial}];
        group.report.day = row.day;
        group.report.serial = row.serial;
        if (master) {
            ++group.report.removedMaster;
            group.master.push_back(std::move(row));
        } else {
            ++group.report.removedAnalytic;
            group.analytic.push_back(std::move(row));
        }
    }
}

// A source query as the export configures it, less the condition that skips days and printers
// already summarised (their rows are gone by the time it runs, and on engines whose source
// queries read on a connection of their own it would still see them), and with the condition on
// one printer.
void withoutSummarisedCondition(TQuery& query, const QString& serialColumn, const QString& serie) {
    QStringList& lines = query.sql();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().startsWith(QLatin1String("AND NOT Exists"))) {
            const QString condition = serieCondition(serialColumn, serie);
            if (condition.isEmpty())
                lines.removeAt(i);
            else
                lines[i] = QStringLiteral(" ") + condition;
            return;
        }
    }
    throw RuntimeError(QCoreApplication::translate(
                           "RefazerRun", "%1 has no condition on summarised days to leave out")
                           .arg(query.objectName()));
}

// Sends one insert of an old row through statements; a rejection ends the run, which then
// takes everything back.
void putBack(StatementSink& statements, TQuery& qComando, const QString& head,
             StatementTexts& texts, const OldRow& row) {
    qComando.sql() = QStringList{head, texts.daySerialLine(row.day, row.serial),
                                 QStringLiteral(", ") + row.values.join(QStringLiteral(", ")) +
                                     QStringLiteral(")")};
    statements.send(qComando, [](const RuntimeError* rejection) {
        if (rejection)
            throw *rejection;
    });
}

} // namespace

QStringList refazerRemovals(const QString& serie) {
    const QString condition = serieCondition(QStringLiteral("Serie"), serie);
    return {removeMasterSql().arg(condition), removeAnalyticSql().arg(condition)};
}

RefazerReport runRefazer(const ExportComponents& components, QDate inicio, QDate final,
                         const QString& serie, const RegionalSettings& settings,
                         const ExportHooks& hooks) {
    TDatabase& database = components.database;
    ExecutingSink executing(database);
    PassContext context = runPassContext(components, inicio, final, settings, hooks, executing);
    context.inRunTransaction = context.statements.executes();
    context.checkInterruption();
    // Under the lock from before the old rows are read until the commit: no other run changes
    // the range between.
    const std::unique_ptr<RunLock> runLock = lockRunOf(context, hooks);

    TQuery qOrvekMestre;
    TQuery qOrvekAnalitico;
    configureSourceQueries(qOrvekMestre, qOrvekAnalitico, database);
    withoutSummarisedCondition(qOrvekMestre, QStringLiteral("BR_REDUCAOZ.SERIAL"), serie);
    withoutSummarisedCondition(qOrvekAnalitico, QStringLiteral("BR_ITENS_RZ.SERIAL"), serie);

    std::map<GroupKey, Group> groups;
    context.rowWritten = [&groups](SummaryTable table, QDate day, const QString& serial) {
        Group& group = groups[{day, serial}];
        group.report.day = day;
        group.report.serial = serial;
        if (table == SummaryTable::Mestre)
            ++group.report.writtenMaster;
        else
            ++group.report.writtenAnalytic;
    };
    RefazerReport report;
    try {
        database.open();
        if (hooks.total)
            hooks.total(countRunRows(qOrvekMestre, qOrvekAnalitico, context));
        Backend& backend = database.backend();
        const QString serieOld = serieCondition(QStringLiteral("Serie"), serie);
        readOldRows(database,
                    oldMasterSql().arg(backend.exactDecimal(QStringLiteral("VendaBruta")),
                                       backend.exactDecimal(QStringLiteral("TotalizadorGeral")),
                                       serieOld),
                    inicio, final, kMasterTextColumns, true, groups);
        readOldRows(database,
                    oldAnalyticSql().arg(backend.exactDecimal(QStringLiteral("TotalizadorParcial")),
                                         serieOld),
                    inicio, final, kAnalyticTextColumns, false, groups);
        context.checkInterruption();

        // One transaction from the first removal to the last row: the old summary stays until
        // the new one is whole.
        std::optional<WholePassTransaction> transaction;
        if (context.statements.executes()) {
            transaction.emplace(database, context.statements);
            for (const QString& removal : refazerRemovals(serie))
                backend.execute(removal, {inicio, final});
        }
        runMasterPass(qOrvekMestre, components.contarRegistro, context);
        context.checkInterruption();
        runAnalyticPass(qOrvekAnalitico, context);

        // A day and printer with an item left out keeps its old rows: the analytic pass has
        // removed its new analytic rows, its new master row goes too, and the old rows, read
        // above, are put back as they were.
        const auto qComando = createQComando(context);
        StatementTexts texts(settings);
        for (const LeftOutGroup& left : context.report.leftOut) {
            Group& group = groups[{left.day, left.serial}];
            group.report.day = left.day;
            group.report.serial = left.serial;
            group.report.leftOut = true;
            group.report.writtenAnalytic = 0;
            if (group.master.empty() && group.analytic.empty())
                continue;
            if (transaction) {
                backend.execute(
                    removeMasterSql().arg(serieCondition(QStringLiteral("Serie"), left.serial)),
                    {left.day, left.day});
                for (const OldRow& row : group.master)
                    putBack(context.statements, *qComando, masterInsertHead(), texts, row);
                for (const OldRow& row : group.analytic)
                    putBack(context.statements, *qComando, analyticInsertHead(), texts, row);
                // Before the next group's removal, which does not go through the queue.
                context.statements.flush();
            }
            context.report.masterRows -= group.report.writtenMaster;
            group.report.writtenMaster = 0;
            group.report.removedMaster = 0;
            group.report.removedAnalytic = 0;
        }
        if (transaction)
            transaction->commit();
    } catch (const Interrupted&) {
        throw;
    } catch (const RuntimeError& error) {
        if (std::optional<RuntimeError> missing = missingTablesError(database, error.message()))
            throw *missing;
        throw;
    }
    report.run = context.report;
    for (auto& [key, group] : groups)
        report.groups.push_back(group.report);
    return report;
}
