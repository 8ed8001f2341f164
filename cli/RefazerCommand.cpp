/*
 * Runs runRefazer and prints, for each day and printer, what was removed and written; left-out
 * items go to standard error, and a dry run also lists the statements. The listing sink is
 * attached only when dryRun, so a real run passes no sink. The whole text is built after the run
 * and written once.
 */
#include "RefazerCommand.h"

#include "CommandComponents.h"
#include "Console.h"
#include "ExportCommand.h"
#include "export/RefazerRun.h"
#include "export/StatementSink.h"
#include "export/StopSignals.h"

#include <QCoreApplication>

namespace {

// Left-out groups kept their old rows, so no counts are printed for them; dryRun only changes the
// tense of the wording.
QString groupLine(const RefazerGroup& group, bool dryRun) {
    const QString head =
        QStringLiteral("  %1 %2: ")
            .arg(group.day.toString(Qt::ISODate), escapeControlCharacters(group.serial));
    if (group.leftOut)
        return head + (dryRun ? QCoreApplication::translate("RefazerCommand",
                                                            "left out, would keep its old rows\n")
                              : QCoreApplication::translate("RefazerCommand",
                                                            "left out, kept its old rows\n"));
    const QString text =
        dryRun ? QCoreApplication::translate("RefazerCommand",
                                             "would remove %1 master and %2 analytic rows, "
                                             "would write %3 master and %4 analytic rows\n")
               : QCoreApplication::translate("RefazerCommand",
                                             "removed %1 master and %2 analytic rows, wrote %3 "
                                             "master and %4 analytic rows\n");
    return head + text.arg(group.removedMaster)
                      .arg(group.removedAnalytic)
                      .arg(group.writtenMaster)
                      .arg(group.writtenAnalytic);
}

} // namespace

int runRefazerCommand(const ConnectionTarget& target, QDate inicio, QDate final,
                      const QString& serie, bool dryRun, const RegionalSettings& settings) {
    CommandComponents components(target);
    components.open();
    QStringList statements;
    // The sink is always built but is attached to the hooks only for a dry run.
    ListingSink listing([&statements](const QString& statement) { statements << statement; });
    ExportHooks hooks;
    if (dryRun)
        hooks.statements = &listing;
    hooks.interrupted = [] { return StopSignals::received() != 0; };
    const RefazerReport report =
        runRefazer(components.exportComponents(), inicio, final, serie, settings, hooks);

    QString text = QCoreApplication::translate("RefazerCommand", "Days: %1 to %2\n")
                       .arg(inicio.toString(Qt::ISODate), final.toString(Qt::ISODate));
    if (!serie.isEmpty())
        text += QCoreApplication::translate("RefazerCommand", "Printer: %1\n")
                    .arg(escapeControlCharacters(serie));
    if (report.groups.empty())
        text += QCoreApplication::translate("RefazerCommand",
                                            "Nothing to remove or write in these days.\n");
    for (const RefazerGroup& group : report.groups)
        text += groupLine(group, dryRun);
    // Left-out items go to standard error, so standard output keeps only the per-group listing and
    // the statements.
    for (const SkippedItem& item : report.run.skipped)
        writeErr(
            QCoreApplication::translate("RefazerCommand", "orvek-cli: left out: %1 %2 %3: %4\n")
                .arg(item.day.toString(Qt::ISODate), escapeControlCharacters(item.serial),
                     escapeControlCharacters(item.descricao),
                     escapeControlCharacters(item.reason)));
    if (dryRun) {
        // What a run would send, in order: the removals with their two days, then the inserts.
        text += QStringLiteral("\r\n");
        for (const QString& removal : refazerRemovals(serie))
            text += removal + QStringLiteral("\r\n-- ? = %1, %2\r\n\r\n")
                                  .arg(inicio.toString(Qt::ISODate), final.toString(Qt::ISODate));
        text += statements.join(QStringLiteral("\r\n"));
    }
    writeOut(text);
    // The same complete() test as the export chooses between 0 and kIncompleteStatus.
    return report.run.complete() ? 0 : kIncompleteStatus;
}
