/*
 * Turns the summary rows of a range of days into SINTEGRA records and sends them to a file or to
 * standard output. runSintegraCommand opens the connection and reads the rows. It has
 * requireWholeRange refuse a range the summary does not hold whole, then builds the block. Refused
 * rows stop the run before anything is written, warnings go to standard error, and a block with no
 * master record writes only a note. writeFile stores the bytes through QSaveFile, so the target
 * changes only on commit.
 */
#include "SintegraCommand.h"

#include "CommandComponents.h"
#include "Console.h"
#include "WholeRange.h"
#include "db/RuntimeError.h"
#include "export/SintegraRecords.h"
#include "export/SintegraSource.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace {

// Each problem becomes one line ending in a newline; the refusal message chops the final one so it
// ends on its last row.
QString problemLines(const std::vector<SintegraProblem>& problems, const QString& prefix) {
    QString text;
    for (const SintegraProblem& problem : problems)
        text += prefix + problem.line() + QLatin1Char('\n');
    return text;
}

// A temporary file beside the target, renamed over it once complete: a failed or killed run
// never leaves a partial file under the target's name.
void writeFile(const QString& saida, const QByteArray& records) {
    QSaveFile file(saida);
    // A failure at any of the three steps throws, including a write that stores fewer bytes than
    // the block holds; an uncommitted QSaveFile is discarded, leaving the target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(records) != records.size() || !file.commit())
        throw RuntimeError(QCoreApplication::translate("Sintegra", "Cannot write %1: %2")
                               .arg(saida, file.errorString()));
}

} // namespace

void runSintegraCommand(const ConnectionTarget& target, QDate inicio, QDate final,
                        const QString& saida, bool acceptUnsummarised) {
    CommandComponents components(target);
    components.open();
    // requireWholeRange throws before any record is built; with acceptUnsummarised it only warns
    // about the reductions that have no master row.
    const SintegraRows rows = readSintegraRows(components.database(), inicio, final);
    requireWholeRange(rows, inicio, final, acceptUnsummarised,
                      QCoreApplication::translate("Sintegra",
                                                  "No SINTEGRA records were written: the summary "
                                                  "of these days is not whole"));
    const SintegraBlock block = buildSintegraBlock(rows);
    // Every refused row is listed two spaces in, below a count that picks singular or plural
    // through %n.
    if (!block.refusals.empty())
        throw RuntimeError(
            QCoreApplication::translate("Sintegra",
                                        "No SINTEGRA records were written: %n row(s) have no "
                                        "exact record",
                                        nullptr, int(block.refusals.size())) +
            QLatin1Char('\n') + problemLines(block.refusals, QStringLiteral("  ")).chopped(1));
    // Warnings go to standard error even when the records go to standard output, so they never mix
    // into the record stream; line breaks are kept because problemLines separates the warnings
    // with them.
    writeErr(escapeControlCharacters(
        problemLines(block.warnings, QCoreApplication::translate("Sintegra", "warning: ")),
        LineBreaks::Keep));
    if (block.masterRecords == 0) {
        // An empty file would be taken into the month's file as a month without sales.
        const QString from = inicio.toString(Qt::ISODate);
        const QString to = final.toString(Qt::ISODate);
        // The note names the file only when saida was given, and either way points at the export
        // command for the same range.
        writeErr(saida.isEmpty()
                     ? QCoreApplication::translate("Sintegra",
                                                   "No summary rows from %1 to %2: run 'orvek-cli "
                                                   "export --inicio %1 --final %2' first.\n")
                           .arg(from, to)
                     : QCoreApplication::translate(
                           "Sintegra", "No summary rows from %1 to %2, so %3 was not written: run "
                                       "'orvek-cli export --inicio %1 --final %2' first.\n")
                           .arg(from, to, saida));
        return;
    }
    if (saida.isEmpty()) {
        // The records are ASCII: as text they are the same bytes.
        writeOut(QString::fromLatin1(block.records));
        return;
    }
    // The count line is written only after the file has been committed.
    writeFile(saida, block.records);
    writeOut(QCoreApplication::translate("Sintegra", "Wrote %1 60M and %2 60A records to %3\n")
                 .arg(block.masterRecords)
                 .arg(block.analyticRecords)
                 .arg(saida));
}
