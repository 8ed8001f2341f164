// The built orvek-cli run as a process, in a working folder of its own, under Brazilian regional
// settings with English messages: its arguments and exit statuses, its messages when the
// database cannot be reached, export, dry run, init and demo on the embedded default, and what a
// scheduler relies on (the stream each text goes to, --quiet, --json, progress as it happens,
// source text escaped); then the same program speaking Portuguese.
#include "components/ContarRegistro.h"
#include "db/Query.h"
#include "export/AnalyticPass.h"
#include "export/DemoData.h"
#include "export/ExportRun.h"
#include "export/MasterPass.h"
#include "export/PlainDecimal.h"
#include "export/RegionalSettings.h"
#include "support/RecordingSink.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The exact usage text that every usage error and --help must reproduce: usage errors are compared
// whole against the reason, this text and the closing hint, and help only by its start. A change
// to any command's options has to be made here too, or every usage case fails.
const QString kUsage = QStringLiteral("Usage: orvek-cli export --inicio DATE --final DATE "
                                      "[--quiet] [--json] [--dry-run]\n"
                                      "       orvek-cli init [--with-source]\n"
                                      "       orvek-cli demo [--paradox] DIR\n"
                                      "       orvek-cli sintegra --inicio DATE --final DATE "
                                      "[--saida FILE]\n"
                                      "                          [--aceitar-pendencias]\n"
                                      "       orvek-cli refazer --inicio DATE --final DATE "
                                      "[--serie SERIAL] [--dry-run]\n"
                                      "       orvek-cli verificar --inicio DATE --final DATE "
                                      "[--json]\n"
                                      "       orvek-cli mapa --inicio DATE --final DATE --saida "
                                      "FILE.pdf|FILE.csv\n"
                                      "                      [--numero-inicial N] "
                                      "[--aceitar-pendencias]\n"
                                      "       orvek-cli --help | --version\n");
// The range most tests export, written in ISO form, which every locale reads, so these arguments
// parse the same whatever locale a case runs under.
const QString kMarch1 = QStringLiteral("2024-03-01");
const QString kMarch31 = QStringLiteral("2024-03-31");

// The status stays -1 when the process hangs or crashes, so such a run fails its status check as
// well as the failure runCli records.
struct Result {
    int status = -1;
    QString out;
    QString err;
};

// Locale variables for a run: each NAME=VALUE is set, each NAME= removed.
using Locale = QStringList;
// Brazilian days and numbers, messages in English.
const Locale kBrazilInEnglish = {QStringLiteral("LANG=pt_BR.UTF-8"),
                                 QStringLiteral("LC_MESSAGES=en_US.UTF-8")};

// Starts orvek-cli in dir, as a scheduler would: no terminal, only the locale variables given.
void startCli(QProcess& process, const QStringList& arguments, const QString& dir,
              const Locale& locale = kBrazilInEnglish) {
    // Every locale variable of the test runner's own environment is removed first, so that only
    // the ones a case names decide the program's language, dates and decimal separator.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_NUMERIC", "LC_TIME", "LANG", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    // A setting with text after '=' is set, and one ending in '=' is removed. For example,
    // "LANG=pt_BR.UTF-8" has its '=' at index 4 and 5 < 16, so it is inserted; "DISPLAY=" has it
    // at 7, and 8 < 8 is false, so DISPLAY is removed.
    for (const QString& setting : locale) {
        const qsizetype eq = setting.indexOf(u'=');
        if (eq + 1 < setting.size())
            environment.insert(setting.left(eq), setting.mid(eq + 1));
        else
            environment.remove(setting.left(eq));
    }
    process.setProcessEnvironment(environment);
    // The program looks for Vendrake.ini in its working folder, which is why each test writes its
    // settings into the folder it passes here.
    process.setWorkingDirectory(dir);
    // ORVEK_CLI is a string literal given at build time, the path of the built program; the
    // process starts with no terminal attached, as under a scheduler.
    process.start(QStringLiteral(ORVEK_CLI), arguments);
}

// Runs orvek-cli to its end. Standard output goes to stdoutFile when one is named.
Result runCli(const QStringList& arguments, const QString& dir, const QString& stdoutFile = {},
              const Locale& locale = kBrazilInEnglish) {
    QProcess process;
    // With a file named, standard output never reaches the pipe, so result.out stays empty; the
    // failing-output test points it at /dev/full, where every write fails for lack of space.
    if (!stdoutFile.isEmpty())
        process.setStandardOutputFile(stdoutFile);
    startCli(process, arguments, dir, locale);
    Result result;
    // Two minutes at most. A timeout or a crash records a failure and returns the Result with
    // status -1 and no output, so later checks on it fail too.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "orvek-cli did not finish: " << arguments.join(u' ').toStdString();
        return result;
    }
    result.status = process.exitCode();
    // Both streams are decoded as UTF-8 because the Portuguese messages and map titles carry
    // accented letters.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

void writeSettings(const QString& dir, const QString& tipo, const QString& caminho) {
    // Opening write-only truncates, so a second call replaces the settings; the scheduling test
    // relies on this to change Tipo in place.
    QFile file(QDir(dir).filePath(QStringLiteral("Vendrake.ini")));
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test goes on, and its
    // program run then fails for lack of settings.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds one [BDados] section with CRLF line ends; %1 fills Tipo and %2 Caminho.
    file.write(QStringLiteral("[BDados]\r\nTipo=%1\r\nCaminho=%2\r\n").arg(tipo, caminho).toUtf8());
}

// The export of the March 2024 range, the base to which tests append their extra options.
QStringList exportArguments() {
    return {QStringLiteral("export"), QStringLiteral("--inicio"), kMarch1,
            QStringLiteral("--final"), kMarch31};
}

// The closing line of a run whose range holds no reduction at all, as opposed to
// kAlreadySummarised, where the reductions exist but are already in the summary tables.
const QString kNoReductions =
    QStringLiteral("Nothing to write: there are no Z reductions in these days.\n");
const QString kAlreadySummarised =
    QStringLiteral("Nothing to write: every Z reduction of these days is already summarised.\n");

// The summary of a run that wrote nothing, with the line that says why.
QString noRowsSummary(const QString& inicio, const QString& final, const QString& why) {
    // The four lines of a run that wrote nothing, all counts zero, followed by the reason line;
    // inicio and final must already be in the form the program prints, ISO here.
    return QStringLiteral("Days: %1 to %2\n"
                          "Master rows written: 0\n"
                          "Analytic rows written: 0\n"
                          "Analytic inserts rejected: 0\n")
               .arg(inicio, final) +
           why;
}

// Every usage error must exit 2, print nothing on standard output, and print on standard error the
// reason, the usage text and the hint, in that order.
TEST(CliArguments, BadArgumentsGiveTheReasonWithTheUsageAndStatus2) {
    const struct {
        QStringList arguments;
        QString reason;
    } cases[] = {
        {{}, "no command given"},
        {{"exprot"}, "unknown command 'exprot'"},
        {{"export", "--final", kMarch31}, "export needs --inicio DATE"},
        {{"export", "--inicio", kMarch1}, "export needs --final DATE"},
        {{"export", "--inicio"}, "--inicio needs a DATE"},
        // Without its day, an option must not take the next option for one.
        {{"export", "--inicio", "--final", "2026-12-01"}, "--inicio needs a DATE"},
        {{"export", "--inicio", kMarch1, "--final", "--json"}, "--final needs a DATE"},
        {exportArguments() + QStringList{"--json", "--dry-run"},
         "--dry-run prints statements, not a summary: it takes no --json"},
        {exportArguments() + QStringList{"--force"}, "export: Unknown option 'force'."},
        {exportArguments() + QStringList{"--inicio", kMarch1}, "--inicio is given more than once"},
        {{"export", "--inicio", "2024-02-30", "--final", kMarch31},
         "--inicio '2024-02-30' is not a day: write it as YYYY-MM-DD or dd/mm/yyyy"},
        // Brazilian settings read day before month.
        {{"export", "--inicio", "01/03/2024", "--final", "03/31/2024"},
         "--final '03/31/2024' is not a day: write it as YYYY-MM-DD or dd/mm/yyyy"},
        {exportArguments() + QStringList{"extra"}, "export takes no argument 'extra'"},
        {{"init", "--with-source", "extra"}, "init takes no argument 'extra'"},
        {{"demo"}, "demo needs a folder"},
        {{"demo", "a", "b"}, "demo takes no argument 'b'"},
        {{"sintegra", "--final", kMarch31}, "sintegra needs --inicio DATE"},
        {{"sintegra", "--inicio", kMarch1, "--final", kMarch31, "--saida", "a", "--saida", "b"},
         "--saida is given more than once"},
        {{"verificar", "--inicio", kMarch1}, "verificar needs --final DATE"},
        {{"verificar", "--inicio", kMarch1, "--final", kMarch31, "--saida", "x"},
         "verificar: Unknown option 'saida'."},
        {{"mapa", "--inicio", kMarch1, "--final", kMarch31},
         "mapa needs --saida FILE.pdf or --saida FILE.csv"},
        {{"mapa", "--inicio", kMarch1, "--final", kMarch31, "--saida", "mapa.txt"},
         "mapa needs --saida FILE.pdf or --saida FILE.csv"},
        {{"mapa", "--inicio", kMarch1, "--final", kMarch31, "--saida", "m.pdf", "--numero-inicial",
          "0"},
         "--numero-inicial '0' is not a whole number from 1 up"},
    };
    // One temporary folder serves every case, so the final check that it stayed empty covers all
    // the arguments together.
    QTemporaryDir dir;
    // Among the cases, "2024-02-30" is refused because February has no 30th, and "03/31/2024"
    // because Brazilian settings read it as day 03 of month 31.
    for (const auto& c : cases) {
        const Result result = runCli(c.arguments, dir.path());
        const std::string input = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.status, 2) << input;
        EXPECT_EQ(result.out, QString()) << input;
        // The reason is prefixed with the program's name and ends with its own line break before
        // the usage text begins.
        EXPECT_EQ(result.err, QStringLiteral("orvek-cli: ") + c.reason + QStringLiteral("\n") +
                                  kUsage + QStringLiteral("Run 'orvek-cli --help' for more.\n"))
            << input;
    }
    // Nothing was read or made: no settings file was needed, and none of the arguments that
    // name a folder got as far as making one.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST(CliArguments, HelpAndVersionPrintOnStandardOutputWithStatus0) {
    QTemporaryDir dir;
    const Result help = runCli({QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, QString());
    // Help may go on past the usage text, so only its opening is compared with kUsage.
    EXPECT_EQ(help.out.left(kUsage.size()), kUsage);
    // Asked of a command, with its other arguments wrong or missing, help is the same help.
    const Result commandHelp =
        runCli({QStringLiteral("export"), QStringLiteral("--help")}, dir.path());
    EXPECT_EQ(commandHelp.status, 0);
    // export --help, given without its required days, must still print the very same text as plain
    // --help, with status 0.
    EXPECT_EQ(commandHelp.out, help.out);

    const Result version = runCli({QStringLiteral("--version")}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, QString());
    // ORVEK_VERSION is a string literal joined at compile time to the expected line.
    EXPECT_EQ(version.out, QStringLiteral("orvek-cli " ORVEK_VERSION "\n"));
}

TEST(CliConnection, MissingSettingsFileAppliesTheDefaultsAndSaysSo) {
    QTemporaryDir dir;
    // The program names the folder in its resolved form, so the expected text uses the canonical
    // path rather than the temporary folder's path as given.
    const QString here = QDir(dir.path()).canonicalPath();
    // Both export and init are run without any settings file, and both must fail in the same way.
    for (const QStringList& arguments : {exportArguments(), QStringList{QStringLiteral("init")}}) {
        const Result result = runCli(arguments, dir.path());
        const std::string input = arguments.join(u' ').toStdString();
        EXPECT_EQ(result.status, 1) << input;
        EXPECT_EQ(result.out, QString()) << input;
        // The default Caminho is a Windows folder that does not exist on the test host, so the
        // failure proves the defaults were applied, and the second line says where the settings
        // were looked for.
        EXPECT_EQ(result.err,
                  QStringLiteral("orvek-cli: The database directory C:\\Sistemas\\Dados does not "
                                 "exist\nThere is no Vendrake.ini in %1, so the defaults apply: "
                                 "Tipo=Standard, Caminho=C:\\Sistemas\\Dados.\n")
                      .arg(here))
            << input;
    }
    // Neither command made a database or a settings file in the working folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST(CliConnection, UnreachableDatabaseFailsWithTheEngineMessage) {
    const struct {
        QString tipo;
        QString caminho;
        QString message;
    } cases[] = {
        // Nothing listens on port 1.
        // Our sentence naming the server or data source and what to check, then the engine's.
        {"Interbase", "127.0.0.1/1:/nowhere/confeccao.fdb",
         "Could not connect to the Firebird database 127.0.0.1/1:/nowhere/confeccao.fdb "
         "(Caminho in Vendrake.ini): check that its server is running and reachable, and the "
         "database path or alias and the password of SYSDBA. The server said: Unable to "
         "complete network request to host \"127.0.0.1\". - Failed to establish a connection."},
        {"MSSQL", "OrvekNoSuchSource",
         "Could not connect to the ODBC data source OrvekNoSuchSource (Caminho in "
         "Vendrake.ini): check that odbc.ini (or the file ODBCINI names) defines it, that its "
         "driver is installed and that its server answers. The driver said: [unixODBC][Driver "
         "Manager]Data source name not found and no default driver specified"},
        // The embedded default never creates a database the settings merely point at.
        {"Standard", "/nowhere/orvek", "The database directory /nowhere/orvek does not exist"},
    };
    // Each case gets its own folder and settings, so no case's Vendrake.ini is seen by another.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        writeSettings(dir.path(), c.tipo, c.caminho);
        const Result result = runCli(exportArguments(), dir.path());
        EXPECT_EQ(result.status, 1) << c.tipo.toStdString();
        EXPECT_EQ(result.out, QString()) << c.tipo.toStdString();
        // For the two servers the message is the program's sentence followed by the engine's own
        // text; for the embedded default it is the program's alone.
        EXPECT_EQ(result.err, QStringLiteral("orvek-cli: ") + c.message + QStringLiteral("\n"))
            << c.tipo.toStdString();
    }
}

// Wraps text in single quotes for an SQL literal; no quote inside it is doubled, so callers pass
// values that hold none.
QString quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// The embedded default with two reductions: one item written, one the engine rejects and one
// whose amount is refused before any statement is built.
class CliOnEmbeddedDatabase : public testing::Test {
protected:
    void SetUp() override {
        // Each test gets a new SQLite database, and the work folder's Vendrake.ini points at it,
        // so the process started by runCli reaches the same data as the test.
        db = std::make_unique<TestDatabase>(TestBackend::Sqlite);
        writeSettings(work.path(), db->settings().tipo, db->settings().caminho);
        // SQLite stores any number; make it refuse this one as a server refuses an amount beyond
        // the column's precision.
        ASSERT_TRUE(db->exec("CREATE TRIGGER Recusa BEFORE INSERT ON OrvekAnalitico WHEN "
                             "NEW.TotalizadorParcial > 1e16 BEGIN SELECT RAISE(ABORT, "
                             "'numeric field overflow'); END"));
        // Two reductions, A on the first and B on the second of March, each with its gross sales
        // item. The runs expect five rows to handle: the two reductions and the three rate items.
        reduction("2024-03-01", "A");
        reduction("2024-03-02", "B");
        // A's day is whole; B's has an item the engine rejects and one whose amount is
        // refused, so B's day is left out.
        item("2024-03-01", "A", "ICMS 18,00%", "18,00", "1.500,00");
        // About 1.2e19, above the trigger's 1e16, so the engine aborts this insert with "numeric
        // field overflow".
        item("2024-03-02", "B", "ICMS 12,00%", "12,00", "12345678901234567890,00");
        // An empty amount is refused while being read, before any statement is built, which is why
        // the dry run's statement count leaves it out.
        item("2024-03-02", "B", "ICMS 7,00%", "7,00", "");
    }

    void reduction(const QString& day, const QString& serial) {
        // Inserts a reduction with fixed values in its other columns, then its gross sales item,
        // which has no rate.
        db->exec(QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES (%1, %2, '1', 100, 250, 'MP-20')")
                     .arg(quoted(day), quoted(serial)));
        item(day, serial, QStringLiteral("2. VENDA BRUTA DIÁRIA"), QString(),
             QStringLiteral("1.234,56"));
    }

    void item(const QString& day, const QString& serial, const QString& descricao,
              const QString& aliquota, const QString& valor) {
        // Values go in as text in Brazilian form ("1.500,00", "18,00"); the program has to parse
        // them under the regional settings of the run.
        db->exec(QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES (%1, %2, %3, %4, %5)")
                     .arg(quoted(day), quoted(serial), quoted(descricao), quoted(aliquota),
                          quoted(valor)));
    }

    qsizetype count(const QString& table) {
        // Counts by fetching every row; the tables here stay small.
        return qsizetype(db->rows(QStringLiteral("SELECT * FROM ") + table).size());
    }

    // Made in SetUp, so each test starts with an empty database; work is both where the settings
    // live and the working folder of every run.
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir work;
};

TEST_F(CliOnEmbeddedDatabase, ExportLeavesOutADayWithARefusedItemSaysSoAndARerunRetriesIt) {
    // The text the program prints on standard error after a run leaves a day out, repeated
    // unchanged under --quiet; each item line shows day, printer, item and the reason.
    const QString leftOut =
        QStringLiteral("orvek-cli: the summary is not complete: 1 day(s) and printer(s) were left "
                       "out whole, because of these items:\n"
                       "  2024-03-02 B ICMS 12,00%: numeric field overflow\n"
                       "  2024-03-02 B ICMS 7,00%: column Valor: '' is not a valid floating "
                       "point value\n"
                       "orvek-cli: correct these items in BR_ITENS_RZ and run the same days "
                       "again: the days and printers left out are then summarised in full.\n");
    const Result first = runCli(exportArguments(), work.path());
    // Status 3 means rows were written but the summary is not complete.
    EXPECT_EQ(first.status, 3);
    // Progress and the left-out items on standard error, the summary alone on standard output.
    EXPECT_EQ(first.err, QStringLiteral("Rows to handle: 5\n"
                                        "Handled 1 of 5 rows (20%)\n"
                                        "Handled 2 of 5 rows (40%)\n"
                                        "Handled 3 of 5 rows (60%)\n"
                                        "Handled 4 of 5 rows (80%)\n"
                                        "Handled 5 of 5 rows (100%)\n") +
                             leftOut);
    // Two inserts were rejected but only one day and printer was left out: both rejected items
    // belong to B's day.
    EXPECT_EQ(first.out, QStringLiteral("Days: 2024-03-01 to 2024-03-31\n"
                                        "Master rows written: 2\n"
                                        "Analytic rows written: 1\n"
                                        "Analytic inserts rejected: 2\n"
                                        "  2024-03-02 B ICMS 12,00%: numeric field overflow\n"
                                        "  2024-03-02 B ICMS 7,00%: column Valor: '' is not a "
                                        "valid floating point value\n"
                                        "Days and printers left out: 1\n"));
    // B's master row is written even though its items are left out, so the rerun writes no master
    // row and retries only B's items.
    EXPECT_EQ(db->rows("SELECT Emissao, Serie FROM OrvekMestre ORDER BY Serie"),
              (Rows{{"2024-03-01", "A"}, {"2024-03-02", "B"}}));
    // The amount "1.500,00" and the rate "18,00" come back as 1500 and 18, parsed with the
    // Brazilian separators.
    EXPECT_EQ(db->rows("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM OrvekAnalitico"),
              (Rows{{"2024-03-01", "A", "18", "1500"}}));

    // --quiet still tells a scheduler's log which items kept which day out.
    const Result quiet = runCli(exportArguments() + QStringList{"--quiet"}, work.path());
    // The second run sees the same refused items, so it still exits 3.
    EXPECT_EQ(quiet.status, 3);
    EXPECT_EQ(quiet.out, QString());
    EXPECT_EQ(quiet.err, leftOut);

    // Corrected at the source, B's day is written whole by the next run; A's is done.
    ASSERT_TRUE(db->exec("UPDATE BR_ITENS_RZ SET Valor = '1,00' WHERE Serial = 'B' AND "
                         "Aliquota <> ''"));
    const Result second = runCli(exportArguments(), work.path());
    EXPECT_EQ(second.status, 0);
    // Only B's two items are left to handle, since A's day and both master rows are already
    // summarised: 1 of 2 is 50%.
    EXPECT_EQ(second.err, QStringLiteral("Rows to handle: 2\n"
                                         "Handled 1 of 2 rows (50%)\n"
                                         "Handled 2 of 2 rows (100%)\n"));
    EXPECT_EQ(second.out, QStringLiteral("Days: 2024-03-01 to 2024-03-31\n"
                                         "Master rows written: 0\n"
                                         "Analytic rows written: 2\n"
                                         "Analytic inserts rejected: 0\n"));
    // Two master rows and three analytic rows: A's item from the first run plus B's two from the
    // second.
    EXPECT_EQ(count("OrvekMestre"), 2);
    EXPECT_EQ(count("OrvekAnalitico"), 3);
}

TEST_F(CliOnEmbeddedDatabase, DryRunPrintsExactlyTheStatementsARealRunExecutesAndWritesNothing) {
    // The dry run happens first, on the empty summary tables, so it sees the same state as the
    // in-process run below.
    const Result dry = runCli(exportArguments() + QStringList{"--dry-run"}, work.path());
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.err, QString());
    EXPECT_EQ(count("OrvekMestre"), 0);
    EXPECT_EQ(count("OrvekAnalitico"), 0);

    // The same run, executed here on the same data and settings, statement by statement.
    RecordingSink recording;
    TQuery mestre;
    TQuery analitico;
    // The in-process run gets the same source queries and database as the program and Brazilian
    // regional settings like the process's locale; the sink collects each statement as it
    // executes.
    configureSourceQueries(mestre, analitico, db->database());
    TContarRegistro contarRegistro;
    ExportHooks hooks;
    hooks.statements = &recording;
    runExport({db->database(), mestre, analitico, contarRegistro}, QDate(2024, 3, 1),
              QDate(2024, 3, 31), regionalSettingsOf(QLocale(QStringLiteral("pt_BR"))), hooks);
    // Two master inserts, the accepted and the rejected analytic insert; the refused amount
    // never became a statement.
    ASSERT_EQ(recording.statements.size(), 4);
    // The in-process run really wrote, whereas the dry run before it left both tables empty.
    EXPECT_EQ(count("OrvekMestre"), 2);
    // The dry run's output is exactly the statements joined by CRLF, with no line break after the
    // last one.
    EXPECT_EQ(dry.out, recording.statements.join(QStringLiteral("\r\n")));
}

TEST_F(CliOnEmbeddedDatabase, OutputThatCannotBeWrittenIsAFailure) {
    // A listing or summary lost to a full disk must not look like a finished job to a scheduler.
    for (const QStringList& arguments :
         {exportArguments() + QStringList{"--dry-run"}, exportArguments()}) {
        // The dry run goes first and writes nothing; then the real run writes its rows and fails
        // only when its summary cannot be written.
        const Result result = runCli(arguments, work.path(), QStringLiteral("/dev/full"));
        const std::string input = arguments.join(u' ').toStdString();
        EXPECT_EQ(result.status, 1) << input;
        // After the progress of the real run.
        EXPECT_EQ(result.err.split(u'\n', Qt::SkipEmptyParts).back(),
                  QStringLiteral("orvek-cli: Standard output could not be written in full"))
            << input;
    }
    // The real run still did its work; only its summary was lost.
    EXPECT_EQ(count("OrvekMestre"), 2);
}

TEST_F(CliOnEmbeddedDatabase, InitCreatesOnlyWhatIsMissingAndKeepsWhatIsThere) {
    // The missing table is the one init must create; the row put into OrvekMestre shows init
    // leaves an existing table's rows alone.
    ASSERT_TRUE(db->exec("DROP TABLE OrvekAnalitico"));
    ASSERT_TRUE(db->exec("INSERT INTO OrvekMestre (Emissao, Serie) VALUES ('2024-01-02', 'Z')"));

    const Result init = runCli({QStringLiteral("init")}, work.path());
    EXPECT_EQ(init.status, 0);
    EXPECT_EQ(init.err, QString());
    // Created tables are listed first, then those already present.
    EXPECT_EQ(init.out, QStringLiteral("Created: OrvekAnalitico\nAlready there: OrvekMestre\n"));

    const Result again =
        runCli({QStringLiteral("init"), QStringLiteral("--with-source")}, work.path());
    EXPECT_EQ(again.status, 0);
    // With the source tables asked for too, init lists all four in this order, and with nothing
    // missing says "none".
    EXPECT_EQ(again.out, QStringLiteral("Created: none\nAlready there: BR_REDUCAOZ, BR_ITENS_RZ, "
                                        "OrvekMestre, OrvekAnalitico\n"));
    EXPECT_EQ(db->rows("SELECT Emissao, Serie FROM OrvekMestre"), (Rows{{"2024-01-02", "Z"}}));
    // The source table keeps the two reductions from SetUp.
    EXPECT_EQ(count("BR_REDUCAOZ"), 2);
    // The new table serves a run; the refusing trigger went with the dropped one, so only B's
    // empty amount still keeps B's day out.
    EXPECT_EQ(runCli(exportArguments(), work.path()).status, 3);
    // One row: A's item. B's accepted 12% item is not kept, because its day is left out whole.
    EXPECT_EQ(count("OrvekAnalitico"), 1);
}

// The sintegra command over a range, without --saida, so records go to standard output.
QStringList sintegraArguments(const QString& inicio, const QString& final) {
    return {QStringLiteral("sintegra"), QStringLiteral("--inicio"), inicio,
            QStringLiteral("--final"), final};
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // EXPECT rather than ASSERT: a file that cannot be opened gives empty bytes and a failed
    // comparison, and the test goes on.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(CliSintegra, WritesTheFileWholeRefusesWithoutWritingAndNotesAnEmptyRange) {
    TestDatabase db(TestBackend::Sqlite);
    QTemporaryDir work;
    writeSettings(work.path(), db.settings().tipo, db.settings().caminho);
    // One master row and four analytic rows of a single day and printer; the file they give must
    // match the golden example byte for byte.
    ASSERT_TRUE(db.exec(
        {"INSERT INTO OrvekMestre VALUES ('2024-03-15', 'ABC123', '001', '2D', 100, 250, 42, 3, "
         "1234.56, 98765.43, 'MP-20')",
         "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', '18', 1500.00)",
         "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'T', 30.00)",
         "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'CANC', 12.50)",
         "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', '7.5', 100.00)"}));
    const QByteArray golden =
        fileBytes(QStringLiteral(ORVEK_SOURCE_DIR "/tests/data/sintegra-worked-example.txt"));
    // The four analytic amounts add to 1500.00 + 30.00 + 12.50 + 100.00 = 1642.50, not the
    // master's 1234.56, so a warning is due but the file is still written.
    const QString warning = QStringLiteral("warning: 2024-03-15 ABC123 VendaBruta 1234.56: differs "
                                           "from the sum of its 60A amounts, 1642.50\n");

    // A relative --saida is taken from the working folder, where the test reads it back.
    const Result toFile = runCli(
        sintegraArguments(kMarch1, kMarch31) + QStringList{"--saida", "60.txt"}, work.path());
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.err, warning);
    // The summary line counts one 60M record and four 60A records, one per analytic row.
    EXPECT_EQ(toFile.out, QStringLiteral("Wrote 1 60M and 4 60A records to 60.txt\n"));
    EXPECT_EQ(fileBytes(QDir(work.path()).filePath(QStringLiteral("60.txt"))), golden);

    const Result toStdout = runCli(sintegraArguments(kMarch1, kMarch31), work.path());
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.err, warning);
    // Records on standard output are turned back into bytes as Latin-1 to match the golden file.
    EXPECT_EQ(toStdout.out.toLatin1(), golden);

    const QStringList april =
        sintegraArguments(QStringLiteral("2024-04-01"), QStringLiteral("2024-04-30"));
    // An empty range is not a failure: status 0, nothing on standard output, and the advice to
    // export first on standard error.
    const Result empty = runCli(april, work.path());
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, QString());
    EXPECT_EQ(empty.err, QStringLiteral("No summary rows from 2024-04-01 to 2024-04-30: run "
                                        "'orvek-cli export --inicio 2024-04-01 --final "
                                        "2024-04-30' first.\n"));
    // An empty file would be taken for a month without sales.
    const Result emptyFile = runCli(april + QStringList{"--saida", "abril.txt"}, work.path());
    EXPECT_EQ(emptyFile.status, 0);
    EXPECT_EQ(emptyFile.out, QString());
    EXPECT_EQ(emptyFile.err, QStringLiteral("No summary rows from 2024-04-01 to 2024-04-30, so "
                                            "abril.txt was not written: run 'orvek-cli export "
                                            "--inicio 2024-04-01 --final 2024-04-30' first.\n"));
    // With --saida, an empty range must not even create the file.
    EXPECT_FALSE(QFileInfo::exists(QDir(work.path()).filePath(QStringLiteral("abril.txt"))));

    // One unfileable row of another printer: nothing at all is written, not even a part.
    ASSERT_TRUE(db.exec("INSERT INTO OrvekMestre VALUES ('2024-03-16', 'XYZ', '002', '2D', 1, 2, "
                        "3, 1000, 0, 0, 'MP-20')"));
    // The folder's listing before the refused run; after it there must be neither the output file
    // nor any part of it.
    const QStringList before = QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::Files);
    const Result refused = runCli(
        sintegraArguments(kMarch1, kMarch31) + QStringList{"--saida", "novo.txt"}, work.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, QString());
    EXPECT_EQ(refused.err, QStringLiteral("orvek-cli: No SINTEGRA records were written: 1 row(s) "
                                          "have no exact record\n"
                                          "  2024-03-16 XYZ Reinicio '1000': has more than 3 "
                                          "digits\n"));
    EXPECT_EQ(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::Files), before);
}

// A month is filed whole or not at all: a day and printer whose items were left out, and a
// reduction not summarised yet, each stop the command with the way out; the second can be let
// through on request.
TEST_F(CliOnEmbeddedDatabase, SintegraRefusesDaysThatAreNotWhole) {
    // The fixture's days of A and B: B's items are left out.
    runCli(exportArguments(), work.path());
    ASSERT_EQ(count(QStringLiteral("OrvekMestre")), 2);
    // A's items are replaced by one of 1234.56, equal to its gross sales, so sintegra gives no
    // warning about A.
    db->exec("DELETE FROM OrvekAnalitico WHERE Serie = 'A'");
    db->exec("INSERT INTO OrvekAnalitico VALUES ('2024-03-01', 'A', '18', 1234.56)");
    // An absolute path, so the file's absence can be checked whatever the working folder.
    const QString saida = QDir(work.path()).filePath(QStringLiteral("60.txt"));
    const QStringList arguments =
        sintegraArguments(kMarch1, kMarch31) + QStringList{QStringLiteral("--saida"), saida};
    // What the program prints for a day and printer whose master row exists but whose analytic
    // rows were all left out.
    const QString incomplete =
        QStringLiteral("  2024-03-02 B: OrvekMestre holds this day and printer, but "
                       "OrvekAnalitico none of its items in BR_ITENS_RZ\n"
                       "Their items were left out when they were summarised: correct those items "
                       "in BR_ITENS_RZ (the export lists each one it leaves out, with the reason) "
                       "and run 'orvek-cli export --inicio 2024-03-01 --final 2024-03-31' again.");
    const QString head = QStringLiteral("orvek-cli: No SINTEGRA records were written: the summary "
                                        "of these days is not whole\n");
    const Result refused = runCli(arguments, work.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, QString());
    // Without any pending reduction, standard error holds the heading and this one finding, ending
    // with a line break.
    EXPECT_EQ(refused.err, head + incomplete + u'\n');
    EXPECT_FALSE(QFileInfo::exists(saida));

    // The item corrected in the source and summarised again; then a day not summarised yet.
    db->exec("UPDATE BR_ITENS_RZ SET Valor = '1.000,00' WHERE Serial = 'B' AND Aliquota = '12,00'");
    db->exec("UPDATE BR_ITENS_RZ SET Valor = '234,56' WHERE Serial = 'B' AND Aliquota = '7,00'");
    const Result rerun = runCli(exportArguments(), work.path());
    ASSERT_EQ(rerun.status, 0) << rerun.out.toStdString() << rerun.err.toStdString();
    // Two reductions of printer C that no export has summarised: pending rows, which the option
    // can let through.
    reduction(QStringLiteral("2024-03-03"), QStringLiteral("C"));
    reduction(QStringLiteral("2024-03-04"), QStringLiteral("C"));
    const QString unsummarised =
        QStringLiteral("  2024-03-03 C: a Z reduction in BR_REDUCAOZ that OrvekMestre lacks (not "
                       "summarised)\n"
                       "  2024-03-04 C: a Z reduction in BR_REDUCAOZ that OrvekMestre lacks (not "
                       "summarised)\n"
                       "Run 'orvek-cli export --inicio 2024-03-01 --final 2024-03-31' first, or "
                       "pass --aceitar-pendencias to write the days and printers that are "
                       "summarised without these.\n");
    const Result pending = runCli(arguments, work.path());
    EXPECT_EQ(pending.status, 1);
    EXPECT_EQ(pending.out, QString());
    EXPECT_EQ(pending.err, head + unsummarised);
    EXPECT_FALSE(QFileInfo::exists(saida));

    // Let through, the pending days are each reported as a warning and left out, and the
    // summarised days are written.
    const Result accepted =
        runCli(arguments + QStringList{QStringLiteral("--aceitar-pendencias")}, work.path());
    EXPECT_EQ(accepted.status, 0);
    EXPECT_EQ(accepted.err,
              QStringLiteral("orvek-cli: warning: 2024-03-03 C: a Z reduction in BR_REDUCAOZ that "
                             "OrvekMestre lacks (not summarised); left out, as "
                             "--aceitar-pendencias asks\n"
                             "orvek-cli: warning: 2024-03-04 C: a Z reduction in BR_REDUCAOZ that "
                             "OrvekMestre lacks (not summarised); left out, as "
                             "--aceitar-pendencias asks\n"));
    // Two 60M records (A and B) and three 60A (A's 18%, B's 12% and 7%).
    EXPECT_EQ(accepted.out, QStringLiteral("Wrote 2 60M and 3 60A records to %1\n").arg(saida));
    // Five CRLF line ends, one for each of the five records.
    EXPECT_EQ(fileBytes(saida).count("\r\n"), 5);

    // The option lets through what is missing, never what is not whole.
    db->exec("DELETE FROM OrvekAnalitico WHERE Serie = 'B'");
    const Result both =
        runCli(arguments + QStringList{QStringLiteral("--aceitar-pendencias")}, work.path());
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, QString());
    // The two warnings about C still come first; what follows them must be the refusal for B's
    // incomplete day, so mid(2) drops the warnings.
    EXPECT_EQ(both.err.split(u'\n').mid(2).join(u'\n'), head + incomplete + u'\n');
}

TEST(CliInit, MakesTheEmbeddedDatabaseFileInAFolderThatExists) {
    QTemporaryDir work;
    // The folder exists but holds no database, so init has to create the database file inside it.
    const QString data = QDir(work.path()).filePath(QStringLiteral("dados"));
    ASSERT_TRUE(QDir().mkdir(data));
    writeSettings(work.path(), QStringLiteral("Standard"), data);
    const QString file = QDir(data).filePath(QStringLiteral("Confeccao.db"));

    const Result init = runCli({QStringLiteral("init")}, work.path());
    EXPECT_EQ(init.status, 0);
    EXPECT_EQ(init.err, QString());
    // A database that every run would refuse says what it still lacks.
    EXPECT_EQ(init.out, QStringLiteral("Created the database file %1\n"
                                       "Created: OrvekMestre, OrvekAnalitico\n"
                                       "Already there: none\n"
                                       "Still missing: BR_REDUCAOZ, BR_ITENS_RZ, the source "
                                       "tables that the point-of-sale program creates and fills; "
                                       "until they are there every run refuses this database. For "
                                       "a new database to try the tool on, run 'orvek-cli init "
                                       "--with-source'.\n")
                            .arg(file));
    const Result source =
        runCli({QStringLiteral("init"), QStringLiteral("--with-source")}, work.path());
    // The second init adds only the source tables and reports the summary tables as already there.
    EXPECT_EQ(source.out, QStringLiteral("Created: BR_REDUCAOZ, BR_ITENS_RZ\n"
                                         "Already there: OrvekMestre, OrvekAnalitico\n"));
    const Result run = runCli(exportArguments(), work.path());
    EXPECT_EQ(run.status, 0);
    // The source tables are empty, so the run ends with status 0 and the "no Z reductions"
    // summary.
    EXPECT_EQ(run.out, noRowsSummary(kMarch1, kMarch31, kNoReductions));
}

// The summary rows of a SQLite file from inicio to final, each value as the layout needs it,
// computed by the engine apart from the code under test.
Rows summaryRows(const QString& file, const QString& select, const QString& inicio,
                 const QString& final) {
    Rows rows;
    {
        // A named connection of its own. It lives in an inner scope so the database and query
        // objects are gone before removeDatabase, which Qt requires for a connection still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("layout-check"));
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        // The statement holds two positional parameters, bound in order to inicio and final.
        query.prepare(select);
        query.addBindValue(inicio);
        query.addBindValue(final);
        EXPECT_TRUE(query.exec());
        while (query.next()) {
            QStringList row;
            // Every column as text, whatever its type in the engine.
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i).toString();
            rows.push_back(row);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("layout-check"));
    return rows;
}

QString digits(const QString& value, int width) {
    // Pads with zeros on the left up to width and never cuts: digits("42", 6) gives "000042"; a
    // longer value keeps its full length.
    return value.rightJustified(width, u'0');
}

// Each record rebuilt field by field from the published layout and the summary rows.
QStringList expectedRecords(const QString& file, const QString& inicio, const QString& final) {
    // Master fields as the layout writes them: the day without dashes, counters as integers,
    // amounts in integer cents. VendaBruta 1234.56 becomes 123456, which digits then pads to
    // sixteen places.
    const Rows masters = summaryRows(
        file,
        QStringLiteral("SELECT replace(Emissao, '-', ''), Serie, Equipamento, ModeloFiscal, "
                       "COOInicial, COOFinal, CAST(Reducoes AS INTEGER), CAST(Reinicio AS "
                       "INTEGER), CAST(round(VendaBruta * 100) AS INTEGER), "
                       "CAST(round(TotalizadorGeral * 100) AS INTEGER) FROM OrvekMestre WHERE "
                       "Emissao BETWEEN ? AND ? ORDER BY Emissao, Serie"),
        inicio, final);
    // A letter rate maps to its code, T becoming I; a numeric rate becomes four digits of
    // hundredths: 18 gives "1800", 7.5 gives "0750".
    const Rows analytics = summaryRows(
        file,
        QStringLiteral("SELECT replace(Emissao, '-', ''), Serie, CASE Aliquota WHEN 'T' THEN "
                       "'I' WHEN 'N' THEN 'N' WHEN 'F' THEN 'F' WHEN 'ISS' THEN 'ISS' WHEN 'CANC' "
                       "THEN 'CANC' WHEN 'DESC' THEN 'DESC' ELSE printf('%04d', "
                       "CAST(round(Aliquota * 100) AS INTEGER)) END, "
                       "CAST(round(TotalizadorParcial * 100) AS INTEGER) FROM OrvekAnalitico "
                       "WHERE Emissao BETWEEN ? AND ?"),
        inicio, final);
    QStringList records;
    for (const QStringList& m : masters) {
        // A 60M record has 3 + 8 + 20 + 3 + 2 + 6 + 6 + 6 + 3 + 16 + 16 + 37 = 126 characters;
        // text fields are padded on the right with spaces, numbers on the left with zeros.
        records << QStringLiteral("60M") + m[0] + m[1].leftJustified(20) + digits(m[2], 3) +
                       m[3].leftJustified(2) + digits(m[4], 6) + digits(m[5], 6) + digits(m[6], 6) +
                       digits(m[7], 3) + digits(m[8], 16) + digits(m[9], 16) + QString(37, u' ');
        QStringList own;
        for (const QStringList& a : analytics) {
            if (a[0] == m[0] && a[1] == m[1])
                own << QStringLiteral("60A") + a[0] + a[1].leftJustified(20) +
                           a[2].leftJustified(4) + digits(a[3], 12) + QString(79, u' ');
        }
        // A master's 60A records are expected after it in text order, so the program must emit
        // them in that order too.
        own.sort();
        records << own;
    }
    return records;
}

TEST(CliDemo, DemoFolderThenAnExportOfItsRangeThenASecondWritingNothing) {
    QTemporaryDir work;
    const QString demo = QDir(work.path()).filePath(QStringLiteral("a/demo"));
    // The demo's contents follow from the current day, so the day is taken before the demo is
    // made.
    const QDate today = QDate::currentDate();
    const Result made = runCli({QStringLiteral("demo"), QStringLiteral("a/demo")}, work.path());
    // If midnight passed during the run, the counts below would come from a different day, so the
    // test is skipped.
    if (QDate::currentDate() != today)
        GTEST_SKIP() << "the day changed while the demo was made";
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    EXPECT_EQ(made.err, QString());

    // What the demo holds: the generator's four printers over the three months before today.
    DemoDataShape shape;
    shape.printers = 4;
    shape.firstDay = today.addMonths(-3);
    shape.days = int(shape.firstDay.daysTo(today));
    // The generator is run again with a callback that keeps nothing, only for its counts; the test
    // relies on it giving the same counts for the same shape.
    const DemoDataCounts counts = generateDemoData(shape, [](const DemoReduction&) {});
    // The days that have reductions, written in the sentence as the regional settings write
    // days, and in the command as ISO, which every locale reads.
    const QString inicio = counts.firstDay.toString(Qt::ISODate);
    const QString final = counts.lastDay.toString(Qt::ISODate);
    // The sentence shows the days as dd/MM/yyyy (%6, %7), while the suggested command uses ISO
    // (%3, %4) and the program's resolved path (%5).
    EXPECT_EQ(made.out, QStringLiteral("Created %1 with Vendrake.ini and Confeccao.db: %2 Z "
                                       "reductions of 4 printers, from %6 to %7.\n"
                                       "Try it:\n"
                                       "  cd %1\n"
                                       "  %5 export --inicio %3 --final %4\n")
                            .arg(demo, QString::number(counts.reductions), inicio, final,
                                 QFileInfo(QStringLiteral(ORVEK_CLI)).canonicalFilePath(),
                                 counts.firstDay.toString(QStringLiteral("dd/MM/yyyy")),
                                 counts.lastDay.toString(QStringLiteral("dd/MM/yyyy"))));

    // Made again at the same path, the demo refuses to replace the database and exits 1.
    const Result again = runCli({QStringLiteral("demo"), demo}, work.path());
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, QStringLiteral("orvek-cli: %1/Confeccao.db already exists: the demo is "
                                        "made in a new folder and never replaces a database or "
                                        "its settings\n")
                             .arg(demo));

    const QStringList range = {QStringLiteral("export"), QStringLiteral("--inicio"), inicio,
                               QStringLiteral("--final"), final};
    // Run from the demo folder, so its own Vendrake.ini and Confeccao.db are used.
    const Result run = runCli(range, demo);
    EXPECT_EQ(run.status, 0);
    // Only the first progress line is checked: the rows to handle are the reductions plus the
    // analytic items.
    EXPECT_EQ(run.err.split(u'\n').front(),
              QStringLiteral("Rows to handle: %1").arg(counts.reductions + counts.analyticItems));
    EXPECT_EQ(run.out, QStringLiteral("Days: %1 to %2\n"
                                      "Master rows written: %3\n"
                                      "Analytic rows written: %4\n"
                                      "Analytic inserts rejected: 0\n")
                           .arg(inicio, final)
                           .arg(counts.reductions)
                           .arg(counts.analyticItems));

    // The same range again finds every reduction summarised and writes nothing.
    const Result rerun = runCli(range, demo);
    EXPECT_EQ(rerun.status, 0);
    EXPECT_EQ(rerun.out, noRowsSummary(inicio, final, kAlreadySummarised));

    // The range's SINTEGRA records, record by record against the summary rows.
    const Result sintegra = runCli(sintegraArguments(inicio, final), demo);
    EXPECT_EQ(sintegra.status, 0);
    EXPECT_EQ(sintegra.err, QString());
    // Records end with CRLF, so splitting leaves one empty text after the last, removed and
    // checked here.
    QStringList records = sintegra.out.split(QStringLiteral("\r\n"));
    EXPECT_EQ(records.takeLast(), QString());
    EXPECT_EQ(records.size(), counts.reductions + counts.analyticItems);
    const QStringList expected =
        expectedRecords(QDir(demo).filePath(QStringLiteral("Confeccao.db")), inicio, final);
    ASSERT_EQ(records.size(), expected.size());
    // ASSERT stops at the first differing record, which the message numbers from 1.
    for (qsizetype i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i], expected[i]) << "record " << i + 1;
}

// The first value of a statement on an SQLite file, on a connection of its own that is gone
// before orvek-cli runs.
QString sqliteValue(const QString& database, const QString& sql) {
    QString value;
    {
        // A named connection in an inner scope, removed before returning, so no connection stays
        // open on the file while orvek-cli runs. It also serves for inserts and deletes, which
        // return an empty value.
        QSqlDatabase connection =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspection"));
        connection.setDatabaseName(database);
        EXPECT_TRUE(connection.open());
        QSqlQuery statement(connection);
        EXPECT_TRUE(statement.exec(sql)) << sql.toStdString();
        if (statement.next())
            value = statement.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("inspection"));
    return value;
}

// A demonstration folder whose days are all summarised; *inicio and *final receive its range.
QString summarisedDemo(const QTemporaryDir& work, QString* inicio, QString* final) {
    const QString demo = QDir(work.path()).filePath(QStringLiteral("demo"));
    EXPECT_EQ(runCli({QStringLiteral("demo"), demo}, work.path()).status, 0);
    const QString database = QDir(demo).filePath(QStringLiteral("Confeccao.db"));
    *inicio = sqliteValue(database, QStringLiteral("SELECT Min(DATA_MOVIMENTO) FROM BR_REDUCAOZ"));
    *final = sqliteValue(database, QStringLiteral("SELECT Max(DATA_MOVIMENTO) FROM BR_REDUCAOZ"));
    // Exporting that whole range leaves every reduction summarised, which the verificar and mapa
    // tests start from.
    EXPECT_EQ(runCli({QStringLiteral("export"), QStringLiteral("--inicio"), *inicio,
                      QStringLiteral("--final"), *final},
                     demo)
                  .status,
              0);
    return demo;
}

// verificar on a demonstration month: clean, then with a day whose analytic rows are lost; a
// finding changes the exit status, notes do not, and nothing is written.
TEST(CliVerificar, ACleanMonthExits0AndAFindingExits4InEveryForm) {
    QTemporaryDir work;
    QString inicio;
    QString final;
    const QString demo = summarisedDemo(work, &inicio, &final);
    const QString database = QDir(demo).filePath(QStringLiteral("Confeccao.db"));
    // Each call opens and closes its own connection, so none is held while verificar runs.
    const auto query = [&](const QString& sql) { return sqliteValue(database, sql); };
    const QStringList range = {QStringLiteral("--inicio"), inicio, QStringLiteral("--final"),
                               final};

    const Result clean = runCli(QStringList{QStringLiteral("verificar")} + range, demo);
    // Notes alone leave the status at 0.
    EXPECT_EQ(clean.status, 0) << clean.out.toStdString();
    EXPECT_EQ(clean.err, QString());
    // The demo's printers print reports between two days: gaps in the operation counter, notes.
    const QStringList lines = clean.out.split(u'\n', Qt::SkipEmptyParts);
    // Every line but the last must be a note on a gap in the operation counter or on the grand
    // total.
    for (const QString& line : lines.mid(0, lines.size() - 1))
        EXPECT_TRUE(
            line.contains(QStringLiteral(" operation counter (COO) (note): expected first ")) ||
            line.contains(QStringLiteral(" grand total (GT) (note): ")))
            << line.toStdString();
    // The last line counts the notes: one for each line before it.
    EXPECT_EQ(lines.back(), QStringLiteral("From %1 to %2: 0 finding(s), %3 note(s).")
                                .arg(inicio, final)
                                .arg(lines.size() - 1));

    // The first printer, in Serie order, with a master row on the last day of the range.
    const QString lost =
        query(QStringLiteral("SELECT Serie FROM OrvekMestre WHERE Emissao = '%1' ORDER BY Serie")
                  .arg(final));
    // Deleting that printer's analytic rows for that day makes one finding: a master row with no
    // analytic rows.
    query(QStringLiteral("DELETE FROM OrvekAnalitico WHERE Emissao = '%1' AND Serie = '%2'")
              .arg(final, lost));
    // The count before verificar runs; compared at the end, it shows that verificar writes
    // nothing.
    const QString before = query(QStringLiteral("SELECT Count(*) FROM OrvekAnalitico"));
    const Result found = runCli(QStringList{QStringLiteral("verificar")} + range, demo);
    // Status 4 is kept for findings, distinct from 1 for failures and 3 for an incomplete export.
    EXPECT_EQ(found.status, 4);
    const QString finding = QStringLiteral("%1 %2 summary vs source: expected rows in "
                                           "OrvekAnalitico, found none")
                                .arg(final, lost);
    EXPECT_TRUE(found.out.split(u'\n').contains(finding)) << found.out.toStdString();
    EXPECT_TRUE(found.out.contains(QStringLiteral(": 1 finding(s), ")));

    const Result json =
        runCli(QStringList{QStringLiteral("verificar"), QStringLiteral("--json")} + range, demo);
    EXPECT_EQ(json.status, 4);
    // With --json, standard output is a single object; its exit status matches the process's.
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(object.value(QStringLiteral("exitStatus")).toInt(), 4);
    // The findings array must hold this one object and nothing else.
    EXPECT_EQ(object.value(QStringLiteral("findings")).toArray(),
              (QJsonArray{QJsonObject{{"day", final},
                                      {"printer", lost},
                                      {"check", "summary-vs-source"},
                                      {"description", "summary vs source"},
                                      {"expected", "rows in OrvekAnalitico"},
                                      {"found", "none"}}}));
    EXPECT_EQ(query(QStringLiteral("SELECT Count(*) FROM OrvekAnalitico")), before);
}

// The fields of a CSV line of the map (no field of the demo is quoted).
QStringList csvFields(const QString& line) {
    // Splits on semicolons only; a quoted field with a semicolon inside would be split wrongly,
    // which the demo's fields never need.
    return line.split(u';');
}

// mapa on a demonstration month as a scheduler runs it, with no display and no platform chosen:
// the range's totals in the CSV and in the PDF's text are the summary tables' sums; a reduction
// not summarised stops it unless it is let through.
TEST(CliMapa, TotalsOfTheCsvAndThePdfAreTheSummaryTablesSums) {
    // The PDF is checked through pdftotext's text, so without that program the test is skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir work;
    QString inicio;
    QString final;
    const QString demo = summarisedDemo(work, &inicio, &final);
    const QString database = QDir(demo).filePath(QStringLiteral("Confeccao.db"));
    // The "NAME=" entries remove those variables, so the program runs with no display and no
    // platform chosen.
    const Locale headless =
        kBrazilInEnglish +
        Locale{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "XDG_RUNTIME_DIR="};
    const QStringList range = {QStringLiteral("mapa"), QStringLiteral("--inicio"), inicio,
                               QStringLiteral("--final"), final};

    const QString csvFile = QDir(work.path()).filePath(QStringLiteral("mapa.csv"));
    const Result csv = runCli(range + QStringList{"--saida", csvFile}, demo, {}, headless);
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    EXPECT_EQ(csv.err, QString());
    const QByteArray bytes = fileBytes(csvFile);
    // The CSV must begin with these three bytes; they are dropped before the text is decoded and
    // split on CRLF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    const QStringList header = csvFields(lines.front());
    // The last element is empty after the final CRLF, so the totals are on the line before it.
    const QStringList totals = csvFields(lines[lines.size() - 2]);
    ASSERT_EQ(totals.value(1), QStringLiteral("Totais do período"));
    // A column missing from the header gives index -1, and value(-1) gives an empty text, so the
    // check for that column fails.
    const auto total = [&](const QString& column) { return totals.value(header.indexOf(column)); };
    // Sums in cents, each value rounded to the cent as the engine keeps it.
    const auto cents = [&](const QString& sql) {
        return sqliteValue(database, QStringLiteral("SELECT CAST(Coalesce(Sum(Round(%1 * 100)), 0) "
                                                    "AS INTEGER) FROM %2")
                                         .arg(sql.section(u'|', 0, 0), sql.section(u'|', 1)))
            .toLongLong();
    };
    // The cents of one rate code, summed over the whole table; numeric rates are stored as numbers
    // such as "18".
    const auto code = [&](const char* aliquota) {
        return cents(QStringLiteral("TotalizadorParcial|OrvekAnalitico WHERE Aliquota = '%1'")
                         .arg(QLatin1String(aliquota)));
    };
    const qint64 gross = cents(QStringLiteral("VendaBruta|OrvekMestre"));
    // Net sales are gross sales less cancellations and discounts; the accounting value is net
    // sales less ISSQN.
    const qint64 net = gross - code("CANC") - code("DESC");
    const struct {
        QString column;
        qint64 cents;
    } sums[] = {{"Venda bruta", gross},        {"Cancelamentos", code("CANC")},
                {"Descontos", code("DESC")},   {"Venda líquida", net},
                {"Base 7,00%", code("7")},     {"Base 12,00%", code("12")},
                {"Base 17,00%", code("17")},   {"Base 18,00%", code("18")},
                {"Base 25,00%", code("25")},   {"Isentas", code("T")},
                {"Não tributadas", code("N")}, {"Substituição tributária", code("F")},
                {"ISSQN", code("ISS")},        {"Valor contábil", net - code("ISS")}};
    for (const auto& sum : sums)
        EXPECT_EQ(total(sum.column), brazilianCentsText(sum.cents)) << sum.column.toStdString();

    const QString pdfFile = QDir(work.path()).filePath(QStringLiteral("mapa.pdf"));
    // The maps are numbered from 120, so the first map's heading must read "Mapa nº 120".
    const Result pdf = runCli(range + QStringList{"--saida", pdfFile, "--numero-inicial", "120"},
                              demo, {}, headless);
    ASSERT_EQ(pdf.status, 0) << pdf.err.toStdString();
    EXPECT_EQ(pdf.err, QString());
    QProcess pdftotext;
    // -layout keeps each printed line on one line of text, and "-" sends the text to standard
    // output.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-layout"), pdfFile, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // pdftotext separates pages with a form feed, so splitting on it gives one text per page.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages.front().trimmed().startsWith(QStringLiteral("Mapa Resumo ECF")));
    EXPECT_TRUE(text.contains(QStringLiteral("Mapa nº 120 — ")));
    // The last page's footer names the page count as both its own number and the total.
    EXPECT_TRUE(pages.back().contains(QStringLiteral("Página %1 de %1").arg(pages.size())));
    // The range's totals, one table after the other, read back in the CSV's order.
    QStringList printed;
    // A totals line begins with the three words "Totais do período", so fields from the fourth on
    // are the amounts; when the lines go in two bands, each band's totals line adds its amounts in
    // order.
    for (const QString& line : text.split(u'\n')) {
        const QStringList fields = line.simplified().split(u' ');
        if (line.trimmed().startsWith(QStringLiteral("Totais do período")) && fields.size() > 3)
            printed += fields.mid(3);
    }
    QStringList amounts;
    // The CSV's totals from the third field on, skipping empty ones, must equal the amounts
    // printed, in the same order.
    for (const QString& field : totals.mid(2))
        if (!field.isEmpty())
            amounts << field;
    EXPECT_EQ(printed, amounts);

    // A reduction that arrives after the export: no map, unless it is let through.
    sqliteValue(database, QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('%1', 'NOVA', '9', 1, "
                                         "2, 'MP-20')")
                              .arg(final));
    const QString refusedFile = QDir(work.path()).filePath(QStringLiteral("recusado.pdf"));
    const Result refused = runCli(range + QStringList{"--saida", refusedFile}, demo, {}, headless);
    EXPECT_EQ(refused.status, 1);
    // Only the first two lines are checked: the heading and the pending reduction.
    EXPECT_EQ(refused.err.split(u'\n').mid(0, 2),
              (QStringList{"orvek-cli: No Mapa Resumo ECF was written: the summary of these days "
                           "is not whole",
                           QStringLiteral("  %1 NOVA: a Z reduction in BR_REDUCAOZ that "
                                          "OrvekMestre lacks (not summarised)")
                               .arg(final)}));
    EXPECT_FALSE(QFileInfo::exists(refusedFile));
    // The same run let through writes the map, with the warning about NOVA on standard error.
    const Result accepted = runCli(
        range + QStringList{"--saida", refusedFile, "--aceitar-pendencias"}, demo, {}, headless);
    EXPECT_EQ(accepted.status, 0);
    EXPECT_TRUE(
        accepted.err.startsWith(QStringLiteral("orvek-cli: warning: %1 NOVA: ").arg(final)));
    EXPECT_TRUE(QFileInfo::exists(refusedFile));
}

// What a scheduler's log and a monitoring script rely on.
TEST_F(CliOnEmbeddedDatabase, QuietPrintsNothingButErrors) {
    // Removing B's rate items leaves B only its gross sales item, so both days are whole and the
    // run is complete.
    ASSERT_TRUE(db->exec("DELETE FROM BR_ITENS_RZ WHERE Serial = 'B' AND Aliquota <> ''"));
    const QStringList quiet = exportArguments() + QStringList{"--quiet"};
    const Result run = runCli(quiet, work.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QString());
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(count("OrvekMestre"), 2);

    // Without OrvekAnalitico the run fails, and --quiet still lets its error through.
    ASSERT_TRUE(db->exec("DROP TABLE OrvekAnalitico"));
    const Result failed = runCli(quiet, work.path());
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, QString());
    // Our sentence, then the engine's.
    EXPECT_EQ(failed.err.split(u'\n').mid(1),
              QStringList({QStringLiteral("no such table: OrvekAnalitico"), QString()}));
}

TEST_F(CliOnEmbeddedDatabase, JsonIsOneObjectWithTheRangeRowsSkippedItemsAndStatus) {
    const QStringList json = exportArguments() + QStringList{"--json"};
    const Result first = runCli(json, work.path());
    EXPECT_EQ(first.status, 3);
    QJsonParseError error;
    // The parse error is checked, so output that is not one JSON object fails with the text shown.
    const QJsonObject object = QJsonDocument::fromJson(first.out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << first.out.toStdString();
    EXPECT_EQ(object.value("inicio").toString(), kMarch1);
    EXPECT_EQ(object.value("final").toString(), kMarch31);
    // The outcome is "written" even though B's day was left out; completeness is reported apart,
    // in "complete".
    EXPECT_EQ(object.value("outcome").toString(), QStringLiteral("written"));
    EXPECT_EQ(object.value("rows").toObject(),
              (QJsonObject{{"OrvekMestre", 2}, {"OrvekAnalitico", 1}}));
    EXPECT_EQ(object.value("skipped").toArray(),
              (QJsonArray{QJsonObject{{"day", "2024-03-02"},
                                      {"printer", "B"},
                                      {"item", "ICMS 12,00%"},
                                      {"reason", "numeric field overflow"}},
                          QJsonObject{{"day", "2024-03-02"},
                                      {"printer", "B"},
                                      {"item", "ICMS 7,00%"},
                                      {"reason",
                                       "column Valor: '' is not a valid floating point value"}}}));
    EXPECT_EQ(object.value("leftOut").toArray(),
              (QJsonArray{QJsonObject{{"day", "2024-03-02"}, {"printer", "B"}}}));
    EXPECT_EQ(object.value("complete"), QJsonValue(false));
    EXPECT_EQ(object.value("warnings").toArray(), QJsonArray());
    EXPECT_GE(object.value("durationSeconds").toDouble(-1), 0.0);
    EXPECT_EQ(object.value("exitStatus").toInt(-1), 3);

    // A's day is done: only B's items are tried again, and refused again.
    const QJsonObject rerun =
        QJsonDocument::fromJson(runCli(json, work.path()).out.toUtf8()).object();
    // The rerun writes no rows, yet retries B's items and rejects both again.
    EXPECT_EQ(rerun.value("rows").toObject(),
              (QJsonObject{{"OrvekMestre", 0}, {"OrvekAnalitico", 0}}));
    EXPECT_EQ(rerun.value("skipped").toArray().size(), 2);

    // Mended, the run is complete.
    ASSERT_TRUE(db->exec("DELETE FROM BR_ITENS_RZ WHERE Serial = 'B' AND Aliquota <> ''"));
    const Result mended = runCli(json, work.path());
    EXPECT_EQ(mended.status, 0);
    const QJsonObject complete = QJsonDocument::fromJson(mended.out.toUtf8()).object();
    EXPECT_EQ(complete.value("complete"), QJsonValue(true));
    EXPECT_EQ(complete.value("leftOut").toArray(), QJsonArray());
    EXPECT_EQ(complete.value("exitStatus").toInt(-1), 0);

    ASSERT_TRUE(db->exec("DROP TABLE OrvekAnalitico"));
    const Result failed = runCli(json, work.path());
    EXPECT_EQ(failed.status, 1);
    const QJsonObject failure = QJsonDocument::fromJson(failed.out.toUtf8()).object();
    EXPECT_EQ(failure.value("outcome").toString(), QStringLiteral("failed"));
    EXPECT_EQ(failure.value("exitStatus").toInt(-1), 1);
    // The same message as on standard error, without the program's name.
    EXPECT_EQ(QStringLiteral("orvek-cli: ") + failure.value("error").toString() + u'\n',
              failed.err);
}

TEST(CliScheduling, EmptyRunsSayWhyNothingWasWrittenAndAReversedRangeIsAUsageError) {
    QTemporaryDir work;
    const QString data = QDir(work.path()).filePath(QStringLiteral("dados"));
    ASSERT_TRUE(QDir().mkdir(data));
    writeSettings(work.path(), QStringLiteral("Standard"), data);
    // Creates the source and summary tables, empty, in the new database.
    ASSERT_EQ(runCli({"init", "--with-source"}, work.path()).status, 0);

    // Swapped by a scheduler's script, the range would select nothing and look like a success.
    for (const char* command : {"export", "sintegra", "verificar", "mapa"}) {
        const Result reversed =
            runCli({command, "--inicio", kMarch31, "--final", kMarch1}, work.path());
        EXPECT_EQ(reversed.status, 2) << command;
        EXPECT_EQ(reversed.out, QString()) << command;
        EXPECT_EQ(reversed.err.split(u'\n').front(),
                  QStringLiteral("orvek-cli: --inicio 2024-03-31 is after --final 2024-03-01: no "
                                 "day lies between them. Did you mean --inicio 2024-03-01 "
                                 "--final 2024-03-31?"))
            << command;
    }
    const Result empty = runCli(exportArguments(), work.path());
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, noRowsSummary(kMarch1, kMarch31, kNoReductions));

    // Letter case counts in Tipo: "standard" is none of the kinds, and says so before failing.
    writeSettings(work.path(), QStringLiteral("standard"), data);
    const Result unknown = runCli(exportArguments(), work.path());
    EXPECT_EQ(unknown.status, 1);
    // The warning names the canonical path of the working folder, where the Standard profile then
    // looks for the database.
    EXPECT_EQ(unknown.err.split(u'\n').front(),
              QStringLiteral("orvek-cli: warning: Tipo=standard in %1/Vendrake.ini is none of "
                             "Standard, Interbase and MSSQL (letter case counts), so the "
                             "Standard profile applies with no parameters: the database in "
                             "the working folder, %1.")
                  .arg(QDir(work.path()).canonicalPath()));
    // The settings are at fault: no advice to create a database in the working folder.
    EXPECT_EQ(unknown.err.split(u'\n', Qt::SkipEmptyParts).back(),
              QStringLiteral("orvek-cli: The database file %1/Confeccao.db does not exist, nor "
                             "the Paradox table BR_REDUCAOZ.DB beside it: the working folder was "
                             "used because Tipo in Vendrake.ini names none of Standard, "
                             "Interbase and MSSQL (letter case counts). Correct Tipo rather than "
                             "create a database here")
                  .arg(QDir(work.path()).canonicalPath()));
    // Nor does init make one there: it fails with the same words.
    const Result init = runCli({"init"}, work.path());
    EXPECT_EQ(init.status, 1);
    // init fails with the same last line as export.
    EXPECT_EQ(init.err.split(u'\n', Qt::SkipEmptyParts).back(),
              unknown.err.split(u'\n', Qt::SkipEmptyParts).back());
    // init left no database file in the working folder.
    EXPECT_FALSE(QFile::exists(QDir(work.path()).filePath(QStringLiteral("Confeccao.db"))));
}

TEST_F(CliOnEmbeddedDatabase, MissingTablesAndPointDecimalsSayWhatToDo) {
    // The path of the test's SQLite file, as named in the advice messages.
    const QString file = QDir(db->settings().caminho).filePath(QStringLiteral("Confeccao.db"));
    // Under a point decimal separator a Brazilian rate ends the run.
    const Result point =
        runCli(exportArguments(), work.path(), {}, {QStringLiteral("LANG=en_US.UTF-8")});
    EXPECT_EQ(point.status, 1);
    EXPECT_EQ(point.err.split(u'\n', Qt::SkipEmptyParts).back(),
              QStringLiteral("These regional settings read numbers with a decimal point ('.'), "
                             "so amounts written as '12,00' are refused. Run under Brazilian "
                             "settings: env LC_ALL=pt_BR.UTF-8 orvek-cli ..."));

    // The cases run in order on the same database: the second drops BR_ITENS_RZ after the first
    // has dropped OrvekAnalitico, so its message lists both tables.
    const struct {
        const char* drop;
        QString advice;
    } cases[] = {
        {"DROP TABLE OrvekAnalitico",
         QStringLiteral("The database %1 has no table OrvekAnalitico: create the summary tables "
                        "with 'orvek-cli init'.")
             .arg(file)},
        {"DROP TABLE BR_ITENS_RZ",
         QStringLiteral("The database %1 has no tables BR_ITENS_RZ, OrvekAnalitico. If it is a "
                        "new database, create its tables with 'orvek-cli init --with-source'; "
                        "otherwise check that Vendrake.ini names the shop's database.")
             .arg(file)},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(db->exec(QString::fromLatin1(c.drop)));
        const Result result = runCli(exportArguments(), work.path());
        EXPECT_EQ(result.status, 1) << c.drop;
        // Our sentence first, the engine's words after it.
        const QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
        // Exactly two lines: the program's advice and the engine's "no such table".
        ASSERT_EQ(lines.size(), 2) << c.drop;
        EXPECT_EQ(lines.front(), QStringLiteral("orvek-cli: ") + c.advice) << c.drop;
        EXPECT_TRUE(lines.back().startsWith(QStringLiteral("no such table: ")))
            << lines.back().toStdString();
    }
}

TEST_F(CliOnEmbeddedDatabase, ControlCharactersFromTheDatabaseArePrintedEscaped) {
    // A refused item whose name carries a tab, a carriage return and a colour escape.
    item("2024-03-02", "B", QStringLiteral("ICMS\t7%\r\x1b[31mX"), "7,00", "1\x1b[2J");
    const Result skipped = runCli(exportArguments(), work.path());
    EXPECT_EQ(skipped.status, 3);
    // Only the output line holding the escaped colour sequence is kept; a tab prints as \t, a
    // carriage return as \r, other control characters as \x and two hex digits.
    EXPECT_EQ(skipped.out.split(u'\n').filter(QStringLiteral("\\x1b[31m")).join(u'\n'),
              QStringLiteral(
                  "  2024-03-02 B ICMS\\t7%\\r\\x1b[31mX: column Valor: '1\\x1b[2J' is not a valid "
                  "floating point value"));

    // A counter that ends the run: its message quotes the value, escaped too, line breaks
    // included, so that the failure stays one line of the log.
    reduction("2024-03-03", "C\x07\nD");
    ASSERT_TRUE(db->exec("UPDATE BR_REDUCAOZ SET N_CAIXA = '1\x7f\u009b\r\n2' WHERE SERIAL = "
                         "'C\x07\nD'"));
    const Result failed = runCli(exportArguments(), work.path());
    EXPECT_EQ(failed.status, 1);
    // Of the non-empty lines on standard error, only one carries the program's prefix; every
    // control character in it is escaped, line breaks included, so it stays one line.
    EXPECT_EQ(failed.err.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("orvek-cli:")),
              QStringList(QStringLiteral(
                  "orvek-cli: Z reduction of 2024-03-03, printer 'C\\x07\\nD', column "
                  "N_CAIXA: '1\\x7f\\x9b\\r\\n2' is not a valid integer value")));
}

TEST_F(CliOnEmbeddedDatabase, ProgressReachesAPipeAsItHappens) {
    // Another program holds the write lock, so the run stops at its first insert, after its
    // first progress line.
    QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "holder");
    holder.setDatabaseName(QDir(db->settings().caminho).filePath(QStringLiteral("Confeccao.db")));
    ASSERT_TRUE(holder.open());
    QSqlQuery lock(holder);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, so the program's first insert waits for
    // it.
    ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

    QProcess process;
    // startCli rather than runCli, which would wait for the end; here the process is read while it
    // still runs.
    startCli(process, exportArguments(), work.path());
    process.setReadChannel(QProcess::StandardError);
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    // Reads standard error in 100 ms waits until a full line arrives or four seconds pass.
    while (!err.contains('\n') && clock.elapsed() < 4000) {
        process.waitForReadyRead(100);
        err += process.readAllStandardError();
    }
    // The process is still running, blocked on the lock, yet its first line has reached the pipe:
    // standard error is not held back until the end.
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_EQ(err, QByteArray("Rows to handle: 5\n"));
    // The process is killed, and only then is the lock released and the connection closed.
    process.kill();
    process.waitForFinished();
    lock.finish();
    holder.close();
}

// The same program for a Brazilian user: its own messages in Portuguese, the fixed texts of the
// fiscal rules as they are.
TEST(CliInPortuguese, MessagesFollowTheLocaleVariables) {
    QTemporaryDir work;
    // A settings file pointing at a folder that does not exist, so export fails with its first
    // line in the chosen language.
    writeSettings(work.path(), QStringLiteral("Standard"), QStringLiteral("/nowhere/orvek"));
    const struct {
        Locale locale;
        QStringList arguments;
        QString firstLine; // of standard error, or of standard output when there is none
    } cases[] = {
        {{"LANG=pt_BR.UTF-8"},
         exportArguments(),
         "orvek-cli: A pasta do banco de dados /nowhere/orvek não existe"},
        {{"LANG=pt_BR.UTF-8"},
         {"--help"},
         "Uso: orvek-cli export --inicio DATA --final DATA [--quiet] [--json] [--dry-run]"},
        {{"LANG=pt_BR.UTF-8"}, {"export", "--inicio"}, "orvek-cli: --inicio precisa de uma DATA"},
        {{"LANG=pt_BR.UTF-8"}, {"init", "--force"}, "orvek-cli: init: Opção desconhecida 'force'."},
        // LC_ALL wins over LC_MESSAGES, which wins over LANG.
        {{"LANG=en_US.UTF-8", "LC_MESSAGES=pt_BR.UTF-8"},
         exportArguments(),
         "orvek-cli: A pasta do banco de dados /nowhere/orvek não existe"},
        {{"LC_ALL=C", "LANG=pt_BR.UTF-8"},
         exportArguments(),
         "orvek-cli: The database directory /nowhere/orvek does not exist"},
        {{"LANG=de_DE.UTF-8"},
         exportArguments(),
         "orvek-cli: The database directory /nowhere/orvek does not exist"},
    };
    for (const auto& c : cases) {
        const Result result = runCli(c.arguments, work.path(), {}, c.locale);
        // Help goes to standard output and errors to standard error; the first line of whichever
        // holds text is compared.
        const QString& text = result.err.isEmpty() ? result.out : result.err;
        EXPECT_EQ(text.split(u'\n').front(), c.firstLine)
            << c.locale.join(u' ').toStdString() << " " << c.arguments.join(u' ').toStdString();
    }
}

// Where the locale has no numeric short date (C, a scheduler's), days are day/month/year; ISO
// is always taken, and so are the forms the window takes typed. Read back from the JSON summary.
TEST(CliDays, TheFormsTheWindowTakesAndIsoUnderEveryLocale) {
    QTemporaryDir work;
    const QString data = QDir(work.path()).filePath(QStringLiteral("dados"));
    ASSERT_TRUE(QDir().mkdir(data));
    writeSettings(work.path(), QStringLiteral("Standard"), data);
    ASSERT_EQ(runCli({"init", "--with-source"}, work.path()).status, 0);
    // C and C.UTF-8 have no numeric short date, so days there are day/month/year; en_US reads
    // month first.
    const Locale c = {QStringLiteral("LC_ALL=C")};
    const Locale cUtf8 = {QStringLiteral("LC_ALL=C.UTF-8")};
    const Locale us = {QStringLiteral("LANG=en_US.UTF-8")};
    const struct {
        Locale locale;
        const char* typed;
        const char* day; // ISO, or empty when refused
    } cases[] = {
        {kBrazilInEnglish, "31/10/2026", "2026-10-31"},
        {kBrazilInEnglish, "31102026", "2026-10-31"},
        {kBrazilInEnglish, "5/3/24", "2024-03-05"},
        {kBrazilInEnglish, "050324", "2024-03-05"},
        {kBrazilInEnglish, "2026-10-31", "2026-10-31"},
        {kBrazilInEnglish, "10/31/2026", ""},
        {kBrazilInEnglish, "3102026", ""},
        {c, "31/10/2026", "2026-10-31"},
        {c, "31102026", "2026-10-31"},
        {c, "2026-10-31", "2026-10-31"},
        {c, "10/31/2026", ""},
        {c, "1 mar 2024", ""},
        {cUtf8, "01/10/2026", "2026-10-01"},
        {us, "10/31/2026", "2026-10-31"},
        {us, "10312026", "2026-10-31"},
        {us, "3/5/24", "2024-03-05"},
        {us, "2026-10-31", "2026-10-31"},
        {us, "31/10/2026", ""},
    };
    // Inside this loop c is the case; after it, c is again the C locale used by the help table
    // below.
    for (const auto& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        // The same text is given as inicio and final, so a refused day is always reported on
        // --inicio, which is read first.
        const Result result = runCli({"export", "--json", "--inicio", typed, "--final", typed},
                                     work.path(), {}, c.locale);
        const std::string where = c.locale.join(u' ').toStdString() + " " + c.typed;
        // An empty expected day means the text must be refused as a usage error.
        if (*c.day == 0) {
            EXPECT_EQ(result.status, 2) << where;
            EXPECT_TRUE(result.err.startsWith(
                QStringLiteral("orvek-cli: --inicio '%1' is not a day: write it as ").arg(typed)))
                << where << ": " << result.err.toStdString();
            continue;
        }
        EXPECT_EQ(result.status, 0) << where << ": " << result.err.toStdString();
        // The JSON summary gives back the days as read, in ISO: "5/3/24" under Brazilian settings
        // becomes 2024-03-05.
        const QJsonObject summary = QJsonDocument::fromJson(result.out.toUtf8()).object();
        EXPECT_EQ(summary.value("inicio").toString(), QString::fromLatin1(c.day)) << where;
        EXPECT_EQ(summary.value("final").toString(), QString::fromLatin1(c.day)) << where;
    }

    // The help names the forms, and says why day/month/year where the locale has none.
    const struct {
        Locale locale;
        QString dates;
    } help[] = {
        {c, "DATE is YYYY-MM-DD or dd/mm/yyyy, with or without its separators: these regional\n"
            "settings have no numeric short date, so days are day/month/year."},
        {cUtf8, "DATE is YYYY-MM-DD or dd/mm/yyyy, with or without its separators: these regional\n"
                "settings have no numeric short date, so days are day/month/year."},
        {kBrazilInEnglish, "DATE is YYYY-MM-DD or the system's short date, here dd/mm/yyyy, with "
                           "or without its separators."},
        {us, "DATE is YYYY-MM-DD or the system's short date, here m/d/yy, with or without its "
             "separators."},
        {{QStringLiteral("LANG=pt_BR.UTF-8")},
         "DATA é AAAA-MM-DD ou a data abreviada do sistema, aqui dd/mm/yyyy, com ou sem os "
         "separadores."},
    };
    for (const auto& h : help) {
        const QString out = runCli({"--help"}, work.path(), {}, h.locale).out;
        // The sentence on dates must appear in help as a whole line, ending with its line break.
        EXPECT_TRUE(out.contains(h.dates + u'\n'))
            << h.locale.join(u' ').toStdString() << ": " << out.toStdString();
    }
}

TEST(CliDemo, ParadoxDemoFolderThenAnExportThenASecondWritingNothing) {
    QTemporaryDir work;
    const QString demo = QDir(work.path()).filePath(QStringLiteral("pdx"));
    const Result made =
        runCli({QStringLiteral("demo"), QStringLiteral("--paradox"), demo}, work.path());
    ASSERT_EQ(made.status, 0) << made.err.toStdString();
    // A Paradox demo holds the four tables as .DB files beside its settings, and no SQLite
    // database.
    for (const char* table : {"BR_REDUCAOZ.DB", "BR_ITENS_RZ.DB", "OrvekMestre.DB",
                              "OrvekAnalitico.DB", "Vendrake.ini"})
        EXPECT_TRUE(QFileInfo::exists(QDir(demo).filePath(QLatin1String(table)))) << table;
    EXPECT_FALSE(QFileInfo::exists(QDir(demo).filePath(QStringLiteral("Confeccao.db"))));
    // Made again in the same folder, the Paradox demo refuses too and exits 1.
    const Result again =
        runCli({QStringLiteral("demo"), QStringLiteral("--paradox"), demo}, work.path());
    EXPECT_EQ(again.status, 1);

    const QDate today = QDate::currentDate();
    // Four months back to today covers the demo's three months without working out its exact days.
    const QString inicio = today.addMonths(-4).toString(Qt::ISODate);
    const QString final = today.toString(Qt::ISODate);
    const QStringList range = {QStringLiteral("export"), QStringLiteral("--inicio"), inicio,
                               QStringLiteral("--final"), final};
    const Result run = runCli(range, demo);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Analytic inserts rejected: 0")))
        << run.out.toStdString();
    const Result rerun = runCli(range, demo);
    EXPECT_EQ(rerun.status, 0);
    // The rerun of the same range finds every reduction summarised and writes nothing.
    EXPECT_EQ(rerun.out, noRowsSummary(inicio, final, kAlreadySummarised));
}

TEST(CliInit, InAFolderOfParadoxTablesMakesTheSummaryTablesAsParadoxTables) {
    QTemporaryDir work;
    ASSERT_EQ(runCli({QStringLiteral("demo"), QStringLiteral("--paradox"), QStringLiteral("d")},
                     work.path())
                  .status,
              0);
    const QString demo = QDir(work.path()).filePath(QStringLiteral("d"));
    // Removing one table's file leaves a folder of Paradox tables that lacks OrvekAnalitico.
    ASSERT_TRUE(QFile::remove(QDir(demo).filePath(QStringLiteral("OrvekAnalitico.DB"))));
    // Run from the demo folder, whose settings point init at the Paradox tables.
    const Result init = runCli({QStringLiteral("init")}, demo);
    EXPECT_EQ(init.status, 0) << init.err.toStdString();
    EXPECT_EQ(init.out, QStringLiteral("Created: OrvekAnalitico\nAlready there: OrvekMestre\n"));
    EXPECT_TRUE(QFileInfo::exists(QDir(demo).filePath(QStringLiteral("OrvekAnalitico.DB"))));
    // The missing table is made as a Paradox file, and no SQLite database appears beside it.
    EXPECT_FALSE(QFileInfo::exists(QDir(demo).filePath(QStringLiteral("Confeccao.db"))));
}

} // namespace
