#include "CommandLine.h"

#include "DayArgument.h"

#include <QCommandLineParser>

namespace {

const QString kHelp = QStringLiteral("help");
const QString kInicio = QStringLiteral("inicio");
const QString kFinal = QStringLiteral("final");
const QString kDryRun = QStringLiteral("dry-run");
const QString kWithSource = QStringLiteral("with-source");
const QString kParadox = QStringLiteral("paradox");
const QString kSaida = QStringLiteral("saida");

// The one value of an option that must be given once.
QString onlyValue(const QCommandLineParser& parser, const QString& option,
                  const QString& command = QStringLiteral("export")) {
    const QStringList values = parser.values(option);
    if (values.isEmpty())
        throw UsageError(QStringLiteral("%1 needs --%2 DATE").arg(command, option));
    if (values.size() > 1)
        throw UsageError(QStringLiteral("--%1 is given more than once").arg(option));
    return values.front();
}

QDate dayOption(const QCommandLineParser& parser, const QString& option,
                const RegionalSettings& settings, const QString& command) {
    const QString text = onlyValue(parser, option, command);
    const QDate day = readDayArgument(text, settings);
    if (!day.isValid())
        throw UsageError(QStringLiteral("--%1 '%2' is not a day: write it as YYYY-MM-DD or %3")
                             .arg(option, text, shortDateForm(settings)));
    return day;
}

void expectPositionals(const QCommandLineParser& parser, const QString& command, int count) {
    const QStringList positionals = parser.positionalArguments();
    if (positionals.size() > count)
        throw UsageError(
            QStringLiteral("%1 takes no argument '%2'").arg(command, positionals.at(count)));
    if (positionals.size() < count)
        throw UsageError(QStringLiteral("%1 needs a folder").arg(command));
}

Command versionCommand() {
    Command command;
    command.kind = Command::Kind::Version;
    return command;
}

} // namespace

Command parseCommandLine(const QStringList& arguments, const RegionalSettings& settings) {
    const QString first = arguments.value(1);
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help"))
        return {};
    if (first == QLatin1String("--version") || first == QLatin1String("-v"))
        return versionCommand();
    if (first.isEmpty())
        throw UsageError(QStringLiteral("no command given"));

    QCommandLineParser parser;
    parser.addOption({{QStringLiteral("h"), kHelp}, QString()});
    Command command;
    if (first == QLatin1String("export")) {
        command.kind = Command::Kind::Export;
        parser.addOption({kInicio, QString(), QStringLiteral("DATE")});
        parser.addOption({kFinal, QString(), QStringLiteral("DATE")});
        parser.addOption({kDryRun, QString()});
    } else if (first == QLatin1String("init")) {
        command.kind = Command::Kind::Init;
        parser.addOption({kWithSource, QString()});
    } else if (first == QLatin1String("demo")) {
        command.kind = Command::Kind::Demo;
        parser.addOption({kParadox, QString()});
    } else if (first == QLatin1String("sintegra")) {
        command.kind = Command::Kind::Sintegra;
        parser.addOption({kInicio, QString(), QStringLiteral("DATE")});
        parser.addOption({kFinal, QString(), QStringLiteral("DATE")});
        parser.addOption({kSaida, QString(), QStringLiteral("FILE")});
    } else {
        throw UsageError(QStringLiteral("unknown command '%1'").arg(first));
    }
    // The command's word is not one of its arguments.
    if (!parser.parse(QStringList{arguments.front()} + arguments.mid(2)))
        throw UsageError(first + QStringLiteral(": ") + parser.errorText());
    if (parser.isSet(kHelp))
        return {};

    switch (command.kind) {
    case Command::Kind::Export:
        expectPositionals(parser, first, 0);
        command.inicio = dayOption(parser, kInicio, settings, first);
        command.final = dayOption(parser, kFinal, settings, first);
        command.dryRun = parser.isSet(kDryRun);
        break;
    case Command::Kind::Sintegra:
        expectPositionals(parser, first, 0);
        command.inicio = dayOption(parser, kInicio, settings, first);
        command.final = dayOption(parser, kFinal, settings, first);
        if (parser.values(kSaida).size() > 1)
            throw UsageError(QStringLiteral("--%1 is given more than once").arg(kSaida));
        command.saida = parser.value(kSaida);
        if (parser.isSet(kSaida) && command.saida.isEmpty())
            throw UsageError(QStringLiteral("--saida needs a file name"));
        break;
    case Command::Kind::Init:
        expectPositionals(parser, first, 0);
        command.withSource = parser.isSet(kWithSource);
        break;
    case Command::Kind::Demo:
        expectPositionals(parser, first, 1);
        command.dir = parser.positionalArguments().front();
        command.paradox = parser.isSet(kParadox);
        break;
    case Command::Kind::Help:
    case Command::Kind::Version:
        break;
    }
    return command;
}

QString usageLines() {
    return QStringLiteral("Usage: orvek-cli export --inicio DATE --final DATE [--dry-run]\n"
                          "       orvek-cli init [--with-source]\n"
                          "       orvek-cli demo [--paradox] DIR\n"
                          "       orvek-cli sintegra --inicio DATE --final DATE [--saida FILE]\n"
                          "       orvek-cli --help | --version\n");
}

QString helpText(const RegionalSettings& settings) {
    return usageLines() +
           QStringLiteral(
               "\n"
               "Summarises the Z reductions of the database that ./Vendrake.ini names into\n"
               "OrvekMestre and OrvekAnalitico, as the Orvek window does.\n"
               "\n"
               "  export    Summarise the days from --inicio to --final, both included, and\n"
               "            print the rows written and the items skipped. --dry-run prints\n"
               "            every statement the run would execute, exactly as it would be\n"
               "            sent, and executes none.\n"
               "  init      Create whatever the database lacks of the two summary tables, their\n"
               "            indexes and the day conversion; with --with-source the two source\n"
               "            tables too, for a new database. Nothing is ever dropped or altered.\n"
               "            A missing Confeccao.db of the embedded default is created, unless\n"
               "            the folder holds Paradox tables: then their .DB files are made.\n"
               "  demo DIR  Create DIR with a Vendrake.ini and a Confeccao.db of demonstration\n"
               "            data (four printers over the last three months), and print the\n"
               "            days to try. With --paradox the folder holds Paradox tables\n"
               "            (BR_REDUCAOZ.DB, BR_ITENS_RZ.DB, OrvekMestre.DB, OrvekAnalitico.DB)\n"
               "            instead of Confeccao.db.\n"
               "  sintegra  Write the SINTEGRA records 60M and 60A (Convenio ICMS 57/95) of the\n"
               "            summary rows from --inicio to --final to --saida FILE, or to\n"
               "            standard output: 126 characters and CR LF each, by day, then\n"
               "            serial, each 60M followed by its 60A. Only the 60 records: the\n"
               "            shop's tax-return program writes registers 10, 11 and 90 and takes\n"
               "            this block into the month's complete file. A row that has no exact\n"
               "            record is listed, with its day, printer, column and value, and\n"
               "            nothing is written; no value is ever cut, rounded or merged.\n"
               "\n"
               "DATE is YYYY-MM-DD or the system's short date, here %1.\n"
               "Exit status: 0 done, 1 failed (the reason on standard error), 2 bad arguments.\n")
               .arg(shortDateForm(settings));
}
