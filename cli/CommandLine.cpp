/*
 * Turns the program's arguments into a Command and supplies the usage and help texts.
 * parseCommandLine reads help, version or a command word from the first argument. It then declares
 * only that command's options on a QCommandLineParser, parses the rest, and checks them per
 * command: day ranges through readRange, the count of positional arguments, repeated or empty
 * values, and combinations one command forbids. Every rejection is a UsageError whose text goes
 * through QCoreApplication::translate. Days are read with the regional settings passed in, which
 * also shape how the help text describes DATE.
 */
#include "CommandLine.h"

#include "DayArgument.h"
#include "db/ConnectionSettings.h"
#include "export/RegionalSettings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// Option names without their leading dashes, shared by the declarations, the lookups,
// expectDayValues and the messages, so each is spelled once.
const QString kHelp = QStringLiteral("help");
const QString kInicio = QStringLiteral("inicio");
const QString kFinal = QStringLiteral("final");
const QString kDryRun = QStringLiteral("dry-run");
const QString kQuiet = QStringLiteral("quiet");
const QString kJson = QStringLiteral("json");
const QString kWithSource = QStringLiteral("with-source");
const QString kParadox = QStringLiteral("paradox");
const QString kSaida = QStringLiteral("saida");
const QString kAceitarPendencias = QStringLiteral("aceitar-pendencias");
const QString kSerie = QStringLiteral("serie");
const QString kNumeroInicial = QStringLiteral("numero-inicial");

// The one value of an option that must be given once.
QString onlyValue(const QCommandLineParser& parser, const QString& option,
                  const QString& command = QStringLiteral("export")) {
    // values() returns every occurrence of the option, so a repeated option is refused instead of
    // letting the last one win. For option "final" and command "mapa", a missing value gives "mapa
    // needs --final DATE".
    const QStringList values = parser.values(option);
    if (values.isEmpty())
        throw UsageError(
            QCoreApplication::translate("CommandLine", "%1 needs --%2 DATE").arg(command, option));
    if (values.size() > 1)
        throw UsageError(
            QCoreApplication::translate("CommandLine", "--%1 is given more than once").arg(option));
    return values.front();
}

// The accepted day forms, for error messages: ISO, or the short form shortDateForm derives from
// the regional settings.
QString dayForms(const RegionalSettings& settings) {
    return QCoreApplication::translate("CommandLine", "YYYY-MM-DD or %1")
        .arg(shortDateForm(settings));
}

QDate dayOption(const QCommandLineParser& parser, const QString& option,
                const RegionalSettings& settings, const QString& command) {
    const QString text = onlyValue(parser, option, command);
    // readDayArgument signals a text it cannot read with an invalid QDate. The message then quotes
    // the text exactly as typed.
    const QDate day = readDayArgument(text, settings);
    if (!day.isValid())
        throw UsageError(
            QCoreApplication::translate("CommandLine", "--%1 '%2' is not a day: write it as %3")
                .arg(option, text, dayForms(settings)));
    return day;
}

// --inicio and --final of a command that summarises or reads a range of days. A start after
// the end selects no day, which a scheduler's swapped arguments would otherwise report as an
// empty success.
void readRange(const QCommandLineParser& parser, const RegionalSettings& settings,
               const QString& command, Command& result) {
    // Both days are read before they are compared, so a badly written day is reported before any
    // question of order.
    result.inicio = dayOption(parser, kInicio, settings, command);
    result.final = dayOption(parser, kFinal, settings, command);
    if (result.inicio > result.final)
        throw UsageError(QCoreApplication::translate(
                             "CommandLine",
                             "--inicio %1 is after --final %2: no day lies between them. Did "
                             "you mean --inicio %2 --final %1?")
                             .arg(parser.value(kInicio), parser.value(kFinal)));
}

// A day option followed by another option, or by nothing, has no day: the parser would take
// "--final" as the day of "--inicio" and then complain about a stray argument.
void expectDayValues(const QStringList& arguments) {
    // Scans the raw arguments, not the parser's result. Only the exact words "--inicio" and
    // "--final" are checked, so the "--inicio=DAY" form passes through untouched.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument != QLatin1String("--") + kInicio && argument != QLatin1String("--") + kFinal)
            continue;
        // For example, "--inicio --final D" fails here with "--inicio needs a DATE", because the
        // word after --inicio begins with '-'.
        if (i + 1 == arguments.size() || arguments[i + 1].startsWith(u'-'))
            throw UsageError(
                QCoreApplication::translate("CommandLine", "%1 needs a DATE").arg(argument));
    }
}

void expectPositionals(const QCommandLineParser& parser, const QString& command, int count) {
    const QStringList positionals = parser.positionalArguments();
    // The first surplus positional is named: with count 0, "export foo" gives "export takes no
    // argument 'foo'". The shortage message speaks of a folder because only demo asks for a
    // positional.
    if (positionals.size() > count)
        throw UsageError(QCoreApplication::translate("CommandLine", "%1 takes no argument '%2'")
                             .arg(command, positionals.at(count)));
    if (positionals.size() < count)
        throw UsageError(
            QCoreApplication::translate("CommandLine", "%1 needs a folder").arg(command));
}

// Only the kind is set; every other member keeps its default.
Command versionCommand() {
    Command command;
    command.kind = Command::Kind::Version;
    return command;
}

} // namespace

Command parseCommandLine(const QStringList& arguments, const RegionalSettings& settings) {
    // value(1) gives an empty text when no command word follows the program name, and that case is
    // caught below as "no command given".
    const QString first = arguments.value(1);
    // Help is recognised as the first argument only here. After a command word it is handled by
    // the -h/--help option that every command declares.
    if (first == QLatin1String("--help") || first == QLatin1String("-h") ||
        first == QLatin1String("help"))
        return {};
    if (first == QLatin1String("--version") || first == QLatin1String("-v"))
        return versionCommand();
    if (first.isEmpty())
        throw UsageError(QCoreApplication::translate("CommandLine", "no command given"));

    QCommandLineParser parser;
    // Declared before the command's own options, so "export --help" also returns the default
    // Command.
    parser.addOption({{QStringLiteral("h"), kHelp}, QString()});
    Command command;
    // Each command declares only the options it accepts, so an option that belongs to another
    // command is reported as unknown. Options with a value name (DATE, FILE, SERIAL, N) take a
    // value; the others are flags.
    if (first == QLatin1String("export")) {
        command.kind = Command::Kind::Export;
        parser.addOption({kInicio, QString(), QStringLiteral("DATE")});
        parser.addOption({kFinal, QString(), QStringLiteral("DATE")});
        parser.addOption({kDryRun, QString()});
        parser.addOption({{QStringLiteral("q"), kQuiet}, QString()});
        parser.addOption({kJson, QString()});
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
        parser.addOption({kAceitarPendencias, QString()});
    } else if (first == QLatin1String("refazer")) {
        command.kind = Command::Kind::Refazer;
        parser.addOption({kInicio, QString(), QStringLiteral("DATE")});
        parser.addOption({kFinal, QString(), QStringLiteral("DATE")});
        parser.addOption({kSerie, QString(), QStringLiteral("SERIAL")});
        parser.addOption({kDryRun, QString()});
    } else if (first == QLatin1String("mapa")) {
        command.kind = Command::Kind::Mapa;
        parser.addOption({kInicio, QString(), QStringLiteral("DATE")});
        parser.addOption({kFinal, QString(), QStringLiteral("DATE")});
        parser.addOption({kSaida, QString(), QStringLiteral("FILE")});
        parser.addOption({kNumeroInicial, QString(), QStringLiteral("N")});
        parser.addOption({kAceitarPendencias, QString()});
    } else if (first == QLatin1String("verificar")) {
        command.kind = Command::Kind::Verificar;
        parser.addOption({kInicio, QString(), QStringLiteral("DATE")});
        parser.addOption({kFinal, QString(), QStringLiteral("DATE")});
        parser.addOption({kJson, QString()});
    } else {
        throw UsageError(
            QCoreApplication::translate("CommandLine", "unknown command '%1'").arg(first));
    }
    // The command's word is not one of its arguments.
    const QStringList rest = arguments.mid(2);
    // The program name stays first because the parser skips the first entry.
    if (!parser.parse(QStringList{arguments.front()} + rest)) {
        // Help wins even when parsing failed because of another option.
        if (parser.isSet(kHelp))
            return {};
        // For the commands that take days, a day option that swallowed the next option's name is
        // reported as a missing DATE before the parser's less direct complaint.
        if (command.kind == Command::Kind::Export || command.kind == Command::Kind::Sintegra ||
            command.kind == Command::Kind::Refazer || command.kind == Command::Kind::Verificar ||
            command.kind == Command::Kind::Mapa)
            expectDayValues(rest);
        // In the program's own words, so that it can be translated.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            throw UsageError(first + QStringLiteral(": ") +
                             QCoreApplication::translate("CommandLine", "Unknown option '%1'.")
                                 .arg(unknown.front()));
        // Other failures, such as an option missing its value, carry the parser's own text after
        // the command word.
        throw UsageError(first + QStringLiteral(": ") + parser.errorText());
    }
    if (parser.isSet(kHelp))
        return {};

    switch (command.kind) {
    case Command::Kind::Export:
        // A parse can succeed on "--inicio --final D" by giving --inicio the value "--final" and
        // leaving D as a stray positional. Checking the raw arguments first reports the missing
        // day, and the positional check comes before the range is read. The same order holds in
        // every day-range case below.
        expectDayValues(rest);
        expectPositionals(parser, first, 0);
        readRange(parser, settings, first, command);
        command.dryRun = parser.isSet(kDryRun);
        command.quiet = parser.isSet(kQuiet);
        command.json = parser.isSet(kJson);
        // A dry run prints statements rather than a summary, so the two options are exclusive.
        if (command.dryRun && command.json)
            throw UsageError(QCoreApplication::translate(
                "CommandLine", "--dry-run prints statements, not a summary: it takes no --json"));
        break;
    case Command::Kind::Sintegra:
        expectDayValues(rest);
        expectPositionals(parser, first, 0);
        readRange(parser, settings, first, command);
        command.acceptUnsummarised = parser.isSet(kAceitarPendencias);
        // --saida is optional for sintegra, and value() would quietly return only one of several
        // values, so repeats are refused here. When --saida is not given, saida stays empty,
        // meaning standard output per the help text, while a given but empty name is refused.
        if (parser.values(kSaida).size() > 1)
            throw UsageError(
                QCoreApplication::translate("CommandLine", "--%1 is given more than once")
                    .arg(kSaida));
        command.saida = parser.value(kSaida);
        if (parser.isSet(kSaida) && command.saida.isEmpty())
            throw UsageError(
                QCoreApplication::translate("CommandLine", "--saida needs a file name"));
        break;
    case Command::Kind::Refazer:
        expectDayValues(rest);
        expectPositionals(parser, first, 0);
        readRange(parser, settings, first, command);
        // Same rules as --saida: at most once, and never empty when given. Left unset, serie is
        // empty and the run covers every printer, per the help text.
        if (parser.values(kSerie).size() > 1)
            throw UsageError(
                QCoreApplication::translate("CommandLine", "--%1 is given more than once")
                    .arg(kSerie));
        command.serie = parser.value(kSerie);
        if (parser.isSet(kSerie) && command.serie.isEmpty())
            throw UsageError(
                QCoreApplication::translate("CommandLine", "--serie needs a printer's serial"));
        command.dryRun = parser.isSet(kDryRun);
        break;
    case Command::Kind::Mapa: {
        expectDayValues(rest);
        expectPositionals(parser, first, 0);
        readRange(parser, settings, first, command);
        command.acceptUnsummarised = parser.isSet(kAceitarPendencias);
        const QStringList saida = parser.values(kSaida);
        if (saida.size() > 1)
            throw UsageError(
                QCoreApplication::translate("CommandLine", "--%1 is given more than once")
                    .arg(kSaida));
        // Unlike sintegra, mapa requires --saida, and the extension picks PDF or CSV without
        // regard to case: "MAPA.PDF" is accepted, "mapa.txt" is refused.
        if (saida.isEmpty() ||
            !(saida.front().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ||
              saida.front().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)))
            throw UsageError(QCoreApplication::translate(
                "CommandLine", "mapa needs --saida FILE.pdf or --saida FILE.csv"));
        command.saida = saida.front();
        // When the option is absent, numeroInicial keeps the Command's default.
        if (parser.isSet(kNumeroInicial)) {
            bool number = false;
            command.numeroInicial = parser.value(kNumeroInicial).toInt(&number);
            // The ok flag of toInt catches text that is not a number: "3a" is refused, and so are
            // "0" and "-2" by the lower bound.
            if (!number || command.numeroInicial < 1)
                throw UsageError(QCoreApplication::translate(
                                     "CommandLine", "--numero-inicial '%1' is not a whole number "
                                                    "from 1 up")
                                     .arg(parser.value(kNumeroInicial)));
        }
        break;
    }
    case Command::Kind::Verificar:
        expectDayValues(rest);
        expectPositionals(parser, first, 0);
        readRange(parser, settings, first, command);
        command.json = parser.isSet(kJson);
        break;
    case Command::Kind::Init:
        // init takes no positional argument, only its one flag.
        expectPositionals(parser, first, 0);
        command.withSource = parser.isSet(kWithSource);
        break;
    case Command::Kind::Demo:
        // demo needs exactly one positional, the folder it creates.
        expectPositionals(parser, first, 1);
        command.dir = parser.positionalArguments().front();
        command.paradox = parser.isSet(kParadox);
        break;
    // The kind is never Help or Version at this point, since those return earlier; the cases keep
    // the switch covering every kind.
    case Command::Kind::Help:
    case Command::Kind::Version:
        break;
    }
    return command;
}

// One translated block, also used as the opening of helpText.
QString usageLines() {
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: orvek-cli export --inicio DATE --final DATE [--quiet] [--json] [--dry-run]\n"
        "       orvek-cli init [--with-source]\n"
        "       orvek-cli demo [--paradox] DIR\n"
        "       orvek-cli sintegra --inicio DATE --final DATE [--saida FILE]\n"
        "                          [--aceitar-pendencias]\n"
        "       orvek-cli refazer --inicio DATE --final DATE [--serie SERIAL] [--dry-run]\n"
        "       orvek-cli verificar --inicio DATE --final DATE [--json]\n"
        "       orvek-cli mapa --inicio DATE --final DATE --saida FILE.pdf|FILE.csv\n"
        "                      [--numero-inicial N] [--aceitar-pendencias]\n"
        "       orvek-cli --help | --version\n");
}

QString helpText(const RegionalSettings& settings) {
    // The DATE paragraph depends on the regional settings: with a numeric short date it shows that
    // form, and otherwise it explains the day/month/year fallback.
    const QString form = shortDateForm(settings);
    const QString dates =
        settings.numericShortDate
            ? QCoreApplication::translate("CommandLine",
                                          "DATE is YYYY-MM-DD or the system's short date, here "
                                          "%1, with or without its separators.\n")
                  .arg(form)
            : QCoreApplication::translate(
                  "CommandLine",
                  "DATE is YYYY-MM-DD or %1, with or without its separators: these regional\n"
                  "settings have no numeric short date, so days are day/month/year.\n")
                  .arg(form);
    // The help text is assembled as usage lines, the description of each command, the DATE
    // paragraph, then the message language and the exit statuses. In the description, %1 is the
    // settings file's path and %2 its name.
    return usageLines() + QStringLiteral("\n") +
           QCoreApplication::translate(
               "CommandLine",
               "Summarises the Z reductions of the database that %1 names into\n"
               "OrvekMestre and OrvekAnalitico, as the Orvek window does.\n"
               "\n"
               "  export    Summarise the days from --inicio to --final, both included. Days\n"
               "            and printers already summarised are skipped, so a rerun over the\n"
               "            same days writes nothing twice. Progress and warnings go to\n"
               "            standard error; the summary (the days, the rows written per table,\n"
               "            each item skipped with its reason) to standard output. A day and\n"
               "            printer with an item the run cannot write (the engine rejects it,\n"
               "            or its amount is not a number) is left out whole, its items listed\n"
               "            on standard error, and the run ends with status 3; once the items\n"
               "            are corrected in BR_ITENS_RZ, a run over the same days writes it.\n"
               "            --quiet     print errors and left-out items only.\n"
               "            --json      print the summary as one JSON object: inicio, final,\n"
               "                        outcome (written, already-summarised, no-reductions\n"
               "                        or failed), complete (false when a day and printer\n"
               "                        was left out), rows {OrvekMestre, OrvekAnalitico},\n"
               "                        skipped [{day, printer, item, reason}], leftOut\n"
               "                        [{day, printer}], warnings, durationSeconds,\n"
               "                        exitStatus and, on failure, error.\n"
               "            --dry-run   print every statement the run would execute, exactly\n"
               "                        as it would be sent, and execute none.\n"
               "  init      Create whatever the database lacks of the two summary tables, their\n"
               "            indexes and the day conversion; with --with-source the two source\n"
               "            tables too, for a new database. Nothing is ever dropped or altered.\n"
               "            A missing Confeccao.db of the embedded default is created, unless\n"
               "            the folder holds Paradox tables: then their .DB files are made.\n"
               "  demo DIR  Create DIR with a %2 and a Confeccao.db of demonstration\n"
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
               "            Nor is anything written when a day is not whole: a master row\n"
               "            without analytic rows while BR_ITENS_RZ holds items the export\n"
               "            summarises (correct them and run export again), or a Z reduction\n"
               "            without a master row (run export first).\n"
               "            --aceitar-pendencias  write the summarised days even so, leaving\n"
               "                        out the reductions not summarised, each warned about\n"
               "                        on standard error.\n"
               "            A range without summary rows writes no file, and says so.\n"
               "  refazer   Summarise the days from --inicio to --final again, after their\n"
               "            source was corrected: their rows (of one printer with --serie) are\n"
               "            removed from both summary tables and written afresh, in one\n"
               "            transaction, so the tables hold the old summary or the new one,\n"
               "            never part of each. A day and printer with an item left out keeps\n"
               "            its old rows. Prints per day and printer what was removed and\n"
               "            written. BR_REDUCAOZ and BR_ITENS_RZ are only read.\n"
               "            --dry-run   print what it would remove and write, and the\n"
               "                        statements, and change nothing.\n"
               "  verificar Check the days from --inicio to --final before they are filed,\n"
               "            and list each finding as day, printer, check, expected and\n"
               "            found: a reduction counter (CRZ) that is not the printer's\n"
               "            previous one plus 1 (a missing reduction) or is 0; operation\n"
               "            counters (COO) that overlap or go back; a grand total (GT) that\n"
               "            moved by other than the gross sales; a reduction not\n"
               "            summarised, a master row without its analytic rows, a summary\n"
               "            value the source no longer gives (corrected after it was\n"
               "            summarised: run refazer), a summary row without a reduction.\n"
               "            Notes (a COO gap, a CRO change, gross sales that differ from\n"
               "            the items, a printer that stops) are listed and do not count.\n"
               "            A table on a terminal, one line each otherwise; --json prints\n"
               "            one object: inicio, final, findings and notes [{day, printer,\n"
               "            check, description, expected, found}], exitStatus. It never\n"
               "            writes.\n"
               "  mapa      Write the Mapa Resumo ECF of the summary rows from --inicio to\n"
               "            --final to --saida, as PDF (A4 landscape) or CSV (';' between\n"
               "            fields, decimal comma, UTF-8): one line per printer and day with\n"
               "            its counters, grand totals, sales, taxed bases and ICMS per rate,\n"
               "            exempt, not taxed, tax substitution, ISSQN and valor contabil,\n"
               "            the totals of each day and of the range. The first day is map 1,\n"
               "            or --numero-inicial N; each later day one more. Refuses a range\n"
               "            that is not whole, as sintegra does (--aceitar-pendencias too).\n"
               "\n")
               .arg(settingsFilePath(), settingsFileName()) +
           dates +
           QCoreApplication::translate(
               "CommandLine",
               "Messages are in Brazilian Portuguese when LC_ALL, LC_MESSAGES or LANG names\n"
               "pt_BR, in English otherwise.\n"
               "Exit status: 0 done (for export and refazer: every day and printer\n"
               "summarised in full; for verificar: no finding), 1 failed (the reason on\n"
               "standard error), 2 bad arguments (a --inicio after --final among them),\n"
               "3 export or refazer completed with days and printers left out, 4 verificar\n"
               "found something, 130 and 143 stopped by Ctrl-C or SIGTERM.\n");
}
