// Program start of orvek-cli: reads the command line, runs one command over the core, and turns
// the way it ended into an exit status, with the message on standard error when it failed.
#include "CommandLine.h"
#include "Console.h"
#include "DemoCommand.h"
#include "ExportCommand.h"
#include "InitCommand.h"
#include "MapaCommand.h"
#include "RefazerCommand.h"
#include "SintegraCommand.h"
#include "VerificarCommand.h"
#include "advice/ConnectionAdvice.h"
#include "db/ConnectionSettings.h"
#include "db/ConnectionTarget.h"
#include "db/MessageLanguage.h"
#include "db/RuntimeError.h"
#include "export/LocalTimeZone.h"
#include "export/RegionalSettings.h"
#include "export/StopSignals.h"

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <cstring>
#include <exception>
#include <memory>

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

int run(const Command& command, const RegionalSettings& settings, const ConnectionTarget& target) {
    int status = kDone;
    switch (command.kind) {
    case Command::Kind::Help:
        writeOut(helpText(settings));
        break;
    case Command::Kind::Version:
        writeOut(QStringLiteral("orvek-cli %1\n").arg(QCoreApplication::applicationVersion()));
        break;
    case Command::Kind::Export:
        status = runExportCommand(target, command.inicio, command.final,
                                  {command.dryRun, command.quiet, command.json}, settings);
        break;
    case Command::Kind::Init:
        if (const QString warning = unknownTipoWarning(target); !warning.isEmpty())
            writeWarning(warning);
        runInitCommand(target, command.withSource);
        break;
    case Command::Kind::Demo:
        runDemoCommand(command.dir, QDate::currentDate(), settings, command.paradox);
        break;
    case Command::Kind::Sintegra:
        runSintegraCommand(target, command.inicio, command.final, command.saida,
                           command.acceptUnsummarised);
        break;
    case Command::Kind::Refazer:
        status = runRefazerCommand(target, command.inicio, command.final, command.serie,
                                   command.dryRun, settings);
        break;
    case Command::Kind::Mapa:
        runMapaCommand(target, command.inicio, command.final, command.saida, command.numeroInicial,
                       command.acceptUnsummarised);
        break;
    case Command::Kind::Verificar:
        status = runVerificarCommand(target, command.inicio, command.final, command.json, settings);
        break;
    }
    // A listing or summary cut short by a full disk is not a finished job.
    if (!stdoutWrittenInFull())
        throw RuntimeError(
            QCoreApplication::translate("main", "Standard output could not be written in full"));
    return status;
}

QtMessageHandler s_qtMessages = nullptr;

void withoutRuntimeDirNotice(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    s_qtMessages(type, context, message);
}

// The mapa draws its PDF with Qt Gui's painter, which needs a QGuiApplication; it draws into a
// file, never on a screen, so unless the user chose a platform it takes the offscreen one and
// runs where a scheduler runs it, with no display. Every other command stays a QCoreApplication.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "mapa") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // A scheduler sets no XDG_RUNTIME_DIR, and the platform's start says so on standard
        // error, where the log would take it for a fault of the run: it uses no such folder.
        s_qtMessages = qInstallMessageHandler(withoutRuntimeDirNotice);
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char* argv[]) {
    settleLocalTimeZone();
    // Before anything starts a thread: a run checks for Ctrl-C and SIGTERM between rows and
    // ends like a failed run, with status 130 or 143.
    const StopSignals stopSignals;
    const std::unique_ptr<QCoreApplication> application = makeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvek-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ORVEK_VERSION));
    installMessageTranslation(*application);
    // Read once, at the start, as the window reads them when a run starts.
    const RegionalSettings settings = regionalSettingsFromHost();
    // Read once, and handed to the command and to the advice its failure gets.
    const ConnectionTarget target = resolveConnectionTarget(settingsFilePath());
    try {
        return run(parseCommandLine(QCoreApplication::arguments(), settings), settings, target);
    } catch (const UsageError& error) {
        writeErr(QStringLiteral("orvek-cli: %1\n").arg(escapeControlCharacters(error.message())) +
                 usageLines() +
                 QCoreApplication::translate("main", "Run 'orvek-cli --help' for more.\n"));
        return kBadArguments;
    } catch (const RuntimeError& error) {
        // Messages quote source values; their own line breaks are the program's.
        writeErr(
            QStringLiteral("orvek-cli: %1\n")
                .arg(escapeControlCharacters(messageWithAdvice(error, target), LineBreaks::Keep)));
        // A failure after a stop signal (a connection given up on, say) is its doing.
        if (StopSignals::received() != 0)
            return StopSignals::exitStatus(StopSignals::received());
    } catch (const std::exception& error) {
        writeErr(QStringLiteral("orvek-cli: %1\n")
                     .arg(escapeControlCharacters(QString::fromUtf8(error.what()))));
    }
    return kFailed;
}
