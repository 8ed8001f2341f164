/*
 * Runs the export from the command line. runExportCommand opens the connection, then either lists
 * the statements through a listing sink (dry run) or runs the export with progress on standard
 * error, and turns the resulting ExportReport into a text summary or a JSON object. The JSON
 * object is started before the connection opens, holding the range and warnings, so a failed run
 * can still report its outcome, error and exit status. Both paths poll stop signals through the
 * hooks' interrupted callback. An incomplete report gives kIncompleteStatus and a warning on
 * standard error, even under quiet.
 */
#include "ExportCommand.h"

#include "CommandComponents.h"
#include "Console.h"
#include "ProgressDisplay.h"
#include "RunAdvice.h"
#include "advice/ConnectionAdvice.h"
#include "db/ConnectionSettings.h"
#include "db/RuntimeError.h"
#include "db/TableNames.h"
#include "export/ExportRun.h"
#include "export/StatementSink.h"
#include "export/StopSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

namespace {

// Exit statuses that go into the JSON and back to the caller; the third one, kIncompleteStatus,
// comes from the header.
constexpr int kDoneStatus = 0;
constexpr int kFailedStatus = 1;

// The statements as the engine would receive them, each ending with CR LF, and one more CR LF
// between two of them: the blank line that separates them.
void listStatements(CommandComponents& components, QDate inicio, QDate final,
                    const RegionalSettings& settings) {
    // first suppresses the separator before the first statement, so three statements get two extra
    // CR LF between them and none before or after.
    bool first = true;
    ListingSink listing([&first](const QString& statement) {
        if (!first)
            writeOut(QStringLiteral("\r\n"));
        first = false;
        writeOut(statement);
    });
    ExportHooks hooks;
    hooks.statements = &listing;
    // A signal stops the listing just as it stops a real run.
    hooks.interrupted = [] { return StopSignals::received() != 0; };
    runExport(components.exportComponents(), inicio, final, settings, hooks);
}

// How a run that ended normally went, which the summary words and the JSON names.
enum class Outcome { Written, AlreadySummarised, NoReductions };

// These are the JSON "outcome" values; a failed run writes "failed" instead, in runExportCommand's
// catch. The trailing empty return is only reached by a value outside the enum.
QString outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Written:
        return QStringLiteral("written");
    case Outcome::AlreadySummarised:
        return QStringLiteral("already-summarised");
    case Outcome::NoReductions:
        return QStringLiteral("no-reductions");
    }
    return {};
}

// One line per skipped item, as the summary lists them.
QString skippedItemLines(const ExportReport& report) {
    // Serial, description and reason pass through escapeControlCharacters so that text from the
    // source cannot break the summary into extra lines.
    QString text;
    for (const SkippedItem& item : report.skipped)
        text +=
            QStringLiteral("  %1 %2 %3: %4\n")
                .arg(item.day.toString(Qt::ISODate), escapeControlCharacters(item.serial),
                     escapeControlCharacters(item.descricao), escapeControlCharacters(item.reason));
    return text;
}

// What a scheduler's log must show of an incomplete run even under --quiet: which items kept
// which days and printers out of the summary, and what to do about it.
QString leftOutWarning(const ExportReport& report) {
    // %n takes the number of left-out groups, which picks singular or plural through translation;
    // runExportCommand writes this to standard error whether or not quiet is set.
    return QCoreApplication::translate(
               "ExportCommand",
               "orvek-cli: the summary is not complete: %n day(s) and printer(s) were left out "
               "whole, because of these items:\n",
               nullptr, int(report.leftOut.size())) +
           skippedItemLines(report) +
           QCoreApplication::translate(
               "ExportCommand",
               "orvek-cli: correct these items in BR_ITENS_RZ and run the same days again: the "
               "days and printers left out are then summarised in full.\n");
}

QString summary(QDate inicio, QDate final, const ExportReport& report, Outcome outcome) {
    // The dates fill %1 and %2, then each single-number arg fills the lowest remaining
    // placeholder, so master rows, analytic rows and skipped items become %3, %4 and %5; the
    // rejected-insert count is the number of skipped items.
    QString text = QCoreApplication::translate("ExportCommand", "Days: %1 to %2\n"
                                                                "Master rows written: %3\n"
                                                                "Analytic rows written: %4\n"
                                                                "Analytic inserts rejected: %5\n")
                       .arg(inicio.toString(Qt::ISODate), final.toString(Qt::ISODate))
                       .arg(report.masterRows)
                       .arg(report.analyticRows)
                       .arg(report.skipped.size());
    text += skippedItemLines(report);
    if (!report.leftOut.empty())
        text += QCoreApplication::translate("ExportCommand", "Days and printers left out: %1\n")
                    .arg(report.leftOut.size());
    // Only an empty run gets one of these closing sentences; Written adds nothing here.
    if (outcome == Outcome::AlreadySummarised)
        text += QCoreApplication::translate(
            "ExportCommand", "Nothing to write: every Z reduction of these days is already "
                             "summarised.\n");
    else if (outcome == Outcome::NoReductions)
        text += QCoreApplication::translate("ExportCommand",
                                            "Nothing to write: there are no Z reductions in "
                                            "these days.\n");
    return text;
}

// Built before the run, so the failure path already has the days and the warnings known up front.
QJsonObject jsonSummary(QDate inicio, QDate final, const QStringList& warnings) {
    QJsonObject object;
    object[QStringLiteral("inicio")] = inicio.toString(Qt::ISODate);
    object[QStringLiteral("final")] = final.toString(Qt::ISODate);
    object[QStringLiteral("warnings")] = QJsonArray::fromStringList(warnings);
    return object;
}

void addReport(QJsonObject& object, const ExportReport& report, Outcome outcome) {
    object[QStringLiteral("outcome")] = outcomeName(outcome);
    // Keyed by the table names, so the JSON names the tables that the counts belong to.
    object[QStringLiteral("rows")] =
        QJsonObject{{kMasterTable, report.masterRows}, {kAnalyticTable, report.analyticRows}};
    QJsonArray skipped;
    for (const SkippedItem& item : report.skipped)
        skipped.append(QJsonObject{{QStringLiteral("day"), item.day.toString(Qt::ISODate)},
                                   {QStringLiteral("printer"), item.serial},
                                   {QStringLiteral("item"), item.descricao},
                                   {QStringLiteral("reason"), item.reason}});
    object[QStringLiteral("skipped")] = skipped;
    QJsonArray leftOut;
    for (const LeftOutGroup& group : report.leftOut)
        leftOut.append(QJsonObject{{QStringLiteral("day"), group.day.toString(Qt::ISODate)},
                                   {QStringLiteral("printer"), group.serial}});
    object[QStringLiteral("leftOut")] = leftOut;
    // The same complete() verdict that chooses the exit status in runExportCommand.
    object[QStringLiteral("complete")] = report.complete();
}

void writeJson(QJsonObject object, const QElapsedTimer& clock, int exitStatus) {
    // Milliseconds become seconds, e.g. 2350 ms gives 2.35. The status is added last, so one
    // object serves both success and failure.
    object[QStringLiteral("durationSeconds")] = double(clock.elapsed()) / 1000.0;
    object[QStringLiteral("exitStatus")] = exitStatus;
    writeOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

// The run, with its progress on standard error unless quiet. Throws RuntimeError; when the
// regional settings refused an amount, the message says what to run under instead.
ExportReport runShowingProgress(CommandComponents& components, QDate inicio, QDate final,
                                const RegionalSettings& settings, bool quiet) {
    // An optional, so that quiet builds no display at all; when it exists, its destructor ends the
    // bar's line whether this function returns or throws.
    std::optional<ProgressDisplay> display;
    if (!quiet)
        display.emplace(stderrIsTerminal() ? ProgressDisplay::Style::Bar
                                           : ProgressDisplay::Style::Lines);
    ExportHooks hooks;
    if (display) {
        // The callbacks capture display by reference; they stay valid because runExport returns
        // before display is destroyed.
        hooks.total = [&display](qint32 total) { display->start(total); };
        hooks.progress = [&display](qint32 contador) { display->rowHandled(contador); };
    }
    hooks.interrupted = [] { return StopSignals::received() != 0; };
    // Only the call with zero elapsed prints, so the waiting message appears once per wait. hooks
    // is captured by reference so that runLockLimit is read when the wait begins, not when the
    // lambda is made.
    hooks.waiting = [&hooks, quiet](std::chrono::milliseconds elapsed) {
        if (elapsed.count() == 0 && !quiet)
            writeErr(QCoreApplication::translate(
                         "ExportCommand", "orvek-cli: another export run is writing to this "
                                          "database; waiting up to %1 seconds for it to end\n")
                         .arg(std::chrono::duration_cast<std::chrono::seconds>(hooks.runLockLimit)
                                  .count()));
    };
    try {
        return runExport(components.exportComponents(), inicio, final, settings, hooks);
    } catch (const RuntimeError& error) {
        // A failure whose message shows a refused decimal comma is rethrown with the advice
        // appended; any other failure leaves through the bare throw, unchanged and with its type
        // kept.
        const QString advice = decimalPointAdvice(settings, {error.message()});
        if (advice.isEmpty())
            throw;
        throw RuntimeError(error.message() + QLatin1Char('\n') + advice);
    }
}

} // namespace

int runExportCommand(const ConnectionTarget& target, QDate inicio, QDate final,
                     const ExportOptions& options, const RegionalSettings& settings) {
    QElapsedTimer clock;
    clock.start();
    QStringList warnings;
    // The unknown-Tipo warning is recorded for the JSON even under quiet; warn prints it only when
    // quiet is off.
    if (const QString warning = unknownTipoWarning(target); !warning.isEmpty())
        warnings.append(warning);
    const auto warn = [&options](const QString& warning) {
        if (!options.quiet)
            writeWarning(warning);
    };
    for (const QString& warning : warnings)
        warn(warning);

    CommandComponents components(target);
    // Created before open, so a connection failure still has an object to fill in the catch.
    QJsonObject json = jsonSummary(inicio, final, warnings);
    try {
        components.open();
        // The dry run returns before any summary or JSON, and the catch writes no JSON for a dry
        // run either.
        if (options.dryRun) {
            listStatements(components, inicio, final, settings);
            return kDoneStatus;
        }
        const ExportReport report =
            runShowingProgress(components, inicio, final, settings, options.quiet);
        Outcome outcome = Outcome::Written;
        // An empty report is told apart by counting the source reductions: zero means the range
        // holds none, any other count means all of them were already summarised.
        if (report.masterRows == 0 && report.analyticRows == 0 && report.skipped.empty())
            outcome = countReductions(components.database(), inicio, final) == 0
                          ? Outcome::NoReductions
                          : Outcome::AlreadySummarised;
        QStringList reasons;
        for (const SkippedItem& item : report.skipped)
            reasons.append(item.reason);
        // Skipped items' reasons can show decimal comma refusals even when the run itself
        // succeeded; the advice then joins the warnings, and the JSON array is rebuilt so that it
        // includes it.
        const QString advice = decimalPointAdvice(settings, reasons);
        if (!advice.isEmpty()) {
            warn(advice);
            warnings.append(advice);
            json[QStringLiteral("warnings")] = QJsonArray::fromStringList(warnings);
        }
        // With json, the object replaces the text summary; quiet suppresses only the text summary.
        const int status = report.complete() ? kDoneStatus : kIncompleteStatus;
        if (options.json) {
            addReport(json, report, outcome);
            writeJson(json, clock, status);
        } else if (!options.quiet) {
            writeOut(summary(inicio, final, report, outcome));
        }
        if (!report.complete())
            writeErr(leftOutWarning(report));
        return status;
    } catch (const RuntimeError& error) {
        if (options.json && !options.dryRun) {
            json[QStringLiteral("outcome")] = QStringLiteral("failed");
            json[QStringLiteral("error")] = messageWithAdvice(error, target);
            // A run stopped by a signal reports that signal's exit status in the JSON instead of
            // 1; the error is then rethrown for the caller to print.
            const int stop = StopSignals::received();
            writeJson(json, clock, stop != 0 ? StopSignals::exitStatus(stop) : kFailedStatus);
        }
        throw;
    }
}
