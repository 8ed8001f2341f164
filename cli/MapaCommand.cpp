/*
 * Writes the Mapa Resumo ECF from the summary rows. It reads the rows, checks the range is whole,
 * builds the map, refuses it if any value cannot be shown exactly, and writes PDF or CSV through a
 * QSaveFile. Every refusal is thrown before the file is opened, so a refused run writes nothing.
 */
#include "MapaCommand.h"

#include "CommandComponents.h"
#include "Console.h"
#include "WholeRange.h"
#include "db/RuntimeError.h"
#include "export/MapaResumo.h"
#include "export/SintegraSource.h"
#include "report/MapaPdf.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace {

// Exists only to give this free function tr() with the translation context "MapaCommand".
class MapaCommand final {
    Q_DECLARE_TR_FUNCTIONS(MapaCommand)
};

} // namespace

void runMapaCommand(const ConnectionTarget& target, QDate inicio, QDate final, const QString& saida,
                    int numeroInicial, bool acceptUnsummarised) {
    CommandComponents components(target);
    components.open();
    const SintegraRows rows =
        readSintegraRows(components.database(), inicio, final, PreviousMasters::Read);
    requireWholeRange(
        rows, inicio, final, acceptUnsummarised,
        MapaCommand::tr("No Mapa Resumo ECF was written: the summary of these days is not whole"));
    // numeroInicial numbers the first day; the closing line reports the numero of the first and
    // last days.
    const MapaResumo mapa = buildMapaResumo(rows, inicio, final, numeroInicial);
    // Each refusal joins the message on its own indented line.
    if (!mapa.refusals.empty()) {
        QString lines;
        for (const SintegraProblem& problem : mapa.refusals)
            lines += QStringLiteral("\n  ") + problem.line();
        throw RuntimeError(MapaCommand::tr("No Mapa Resumo ECF was written: %n value(s) cannot be "
                                           "shown exactly",
                                           nullptr, int(mapa.refusals.size())) +
                           lines);
    }
    const QString from = inicio.toString(Qt::ISODate);
    const QString to = final.toString(Qt::ISODate);
    // No days is not treated as an error: a hint goes to standard error and saida is left
    // untouched.
    if (mapa.days.empty()) {
        writeErr(MapaCommand::tr("No summary rows from %1 to %2, so %3 was not written: run "
                                 "'orvek-cli export --inicio %1 --final %2' first.\n")
                     .arg(from, to, saida));
        return;
    }

    // A temporary file beside the target, renamed over it once complete: a refused or killed
    // run never leaves a partial file under the target's name.
    QSaveFile file(saida);
    if (!file.open(QIODevice::WriteOnly))
        throw RuntimeError(MapaCommand::tr("Cannot write %1: %2").arg(saida, file.errorString()));
    // Any name not ending in .pdf, in any letter case, gets CSV; for example, MAPA.PDF gives PDF.
    if (saida.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        writeMapaPdf(mapa, file);
    } else {
        const QByteArray csv = mapaCsv(mapa);
        file.write(csv);
    }
    // commit renames the temporary file over saida; if that fails, the temporary file is discarded
    // and any earlier file stays as it was.
    if (!file.commit())
        throw RuntimeError(MapaCommand::tr("Cannot write %1: %2").arg(saida, file.errorString()));
    writeOut(MapaCommand::tr("Wrote the Mapa Resumo ECF from %1 to %2 (maps %3 to %4) to %5\n")
                 .arg(from, to)
                 .arg(mapa.days.front().numero)
                 .arg(mapa.days.back().numero)
                 .arg(saida));
}
