/*
 * Refuses a range whose summary is not whole. requireWholeRange asks findSummaryGaps for the
 * master rows that lack items and the reductions that were never summarised. It lists each group
 * with what to do next, and throws everything in one RuntimeError behind the caller's refusal
 * line.
 */
#include "WholeRange.h"

#include "Console.h"
#include "db/RuntimeError.h"
#include "export/SummaryGaps.h"

#include <QCoreApplication>

namespace {

QString listed(const std::vector<SintegraProblem>& problems) {
    QString text;
    for (const SintegraProblem& problem : problems)
        text += QStringLiteral("  ") + problem.line() + QLatin1Char('\n');
    return text;
}

} // namespace

void requireWholeRange(const SintegraRows& rows, QDate inicio, QDate final, bool acceptUnsummarised,
                       const QString& refusal) {
    const SummaryGaps gaps = findSummaryGaps(rows);
    const QString exportCommand =
        QStringLiteral("orvek-cli export --inicio %1 --final %2")
            .arg(inicio.toString(Qt::ISODate), final.toString(Qt::ISODate));
    QString message;
    // Incomplete master rows always refuse; acceptUnsummarised affects only the second list.
    if (!gaps.incomplete.empty())
        message += listed(gaps.incomplete) +
                   QCoreApplication::translate(
                       "WholeRange",
                       "Their items were left out when they were summarised: correct those items "
                       "in BR_ITENS_RZ (the export lists each one it leaves out, with the reason) "
                       "and run '%1' again.\n")
                       .arg(exportCommand);
    if (!gaps.unsummarised.empty()) {
        if (acceptUnsummarised) {
            // Each reduction warned about here stays out of the caller's output, and the run goes
            // on.
            for (const SintegraProblem& problem : gaps.unsummarised)
                writeWarning(QCoreApplication::translate(
                                 "WholeRange", "%1; left out, as --aceitar-pendencias asks")
                                 .arg(problem.line()));
        } else {
            message += listed(gaps.unsummarised) +
                       QCoreApplication::translate(
                           "WholeRange",
                           "Run '%1' first, or pass --aceitar-pendencias to write the days and "
                           "printers that are summarised without these.\n")
                           .arg(exportCommand);
        }
    }
    if (message.isEmpty())
        return;
    // Each listed part ends in a newline; the last is dropped so the thrown message does not end
    // in an empty line.
    message.chop(1);
    throw RuntimeError(refusal + QLatin1Char('\n') + message);
}
