// The export run over a folder of Paradox tables against the same data on the embedded SQLite
// default, side by side: the time of a whole run (opening the connection, which on Paradox
// copies the tables into the engine, included) and its peak resident memory, each run in a
// process of its own so that the peaks do not mix. Checks that both wrote the same rows.
//
//   paradox_export_bench [--printers N] [--days D] [--repeat R]
//                                      default: a year of a 160-printer chain, 1 round
//   paradox_export_bench --measure-run DIR FIRST LAST
//                                      one run over the days FIRST..LAST (ISO) on the folder DIR,
//                                      then its seconds, rows and peak resident memory
#include "PeakMemory.h"
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/paradox/ParadoxBackend.h"
#include "db/paradox/TableWriter.h"
#include "export/AnalyticPass.h"
#include "export/DemoData.h"
#include "export/ExportRun.h"
#include "export/LocalTimeZone.h"
#include "export/MasterPass.h"
#include "export/RegionalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Regional settings shared by every connection and by runExport, in this process and in each
// child, so that both storages read and write days in the same dd/mm/yyyy form.
const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};
using Rows = std::vector<QStringList>;

// Opens the connection "Confeccao" on dir with the same parameters for both storages, so which
// storage a run uses is decided by the files dir holds. The day pattern is set before open() so
// that it is in force for the whole session.
std::unique_ptr<TDatabase> openDatabase(const QString& dir) {
    auto database = std::make_unique<TDatabase>();
    database->setDatabaseName(QStringLiteral("Confeccao"));
    database->setDriverName(QStringLiteral("STANDARD"));
    database->params() << QStringLiteral("PATH=") + dir << QStringLiteral("DEFAULT DRIVER=PARADOX")
                       << QStringLiteral("ENABLE BCD=FALSE");
    database->setDayTextPattern(kBrazil.shortDatePattern, kBrazil.dateSeparator);
    database->open();
    return database;
}

// Builds the SQLite source folder in three steps that must keep their order: an empty
// Confeccao.db, then the schema the database lacks, then the demo rows of shape.
void createSqlite(const QString& dir, const DemoDataShape& shape) {
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(QStringLiteral("Confeccao.db")));
    if (!file.open(QIODevice::WriteOnly))
        throw RuntimeError(QStringLiteral("Cannot create %1").arg(file.fileName()));
    file.close(); // an empty file is an empty SQLite database
    const auto database = openDatabase(dir);
    createMissingSchema(*database);
    writeDemoData(*database, shape);
}

// Builds the Paradox source folder by writing the demo tables as files. Then it adds one table per
// schema object within SchemaScope::SummaryOnly, each made from that object's first statement.
void createParadox(const QString& dir, const DemoDataShape& shape) {
    QDir().mkpath(dir);
    writeParadoxDemoData(dir, shape);
    for (const SchemaObject& object : schemaObjects(SchemaDialect::Paradox))
        if (inSchemaScope(object.name, SchemaScope::SummaryOnly))
            createParadoxTable(dir, object.statements.first());
}

// Gives each round a fresh copy of a source folder, because the export writes into the folder it
// runs on. The target is removed first, so QFile::copy never meets an existing file. Only plain
// files are copied, not subfolders.
void copyFolder(const QString& from, const QString& to) {
    QDir(to).removeRecursively();
    QDir().mkpath(to);
    for (const QString& file : QDir(from).entryList(QDir::Files))
        if (!QFile::copy(QDir(from).filePath(file), QDir(to).filePath(file)))
            throw RuntimeError(QStringLiteral("Cannot copy %1").arg(file));
}

// Child side of a measurement. The timer starts before the connection is opened and is read after
// it is closed, so the Paradox copy into the engine counts toward the time.
int measureRun(const QString& dir, QDate inicio, QDate final) {
    QElapsedTimer timer;
    timer.start();
    const auto database = openDatabase(dir);
    TQuery mestre;
    TQuery analitico;
    // Both queries must be bound to this connection before they are configured and handed to
    // runExport.
    for (TQuery* query : {&mestre, &analitico})
        query->setDatabase(database.get());
    configureQOrvekMestre(mestre);
    configureQOrvekAnalitico(analitico);
    TContarRegistro contarRegistro;
    const qint32 rows =
        runExport({*database, mestre, analitico, contarRegistro}, inicio, final, kBrazil).contador;
    database->close();
    // Three space-separated fields on one line: seconds, rows handled and peak resident KiB.
    // measureInChild rejects any other count of fields.
    std::printf("%.3f %d %ld\n", double(timer.nsecsElapsed()) / 1e9, rows, peakResidentKb());
    return 0;
}

// One child's report. The defaults are zero, and main seeds its best values with 1e9 seconds
// instead.
struct Measure {
    double seconds = 0;
    qint32 rows = 0;
    long peakKb = 0;
};

// Runs this same executable with --measure-run in a new process, so each run's peak memory is its
// own. The child's standard error is forwarded, while its standard output is parsed. For example,
// "12.345 58400 183212\n" gives {12.345, 58400, 183212}.
Measure measureInChild(const QString& dir, QDate inicio, QDate final) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure-run"), dir, inicio.toString(Qt::ISODate),
                 final.toString(Qt::ISODate)});
    // Waits with no time limit; a crash or a nonzero exit status becomes a RuntimeError.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw RuntimeError(QStringLiteral("The measuring run failed"));
    const QStringList parts =
        QString::fromLatin1(child.readAllStandardOutput()).simplified().split(u' ');
    if (parts.size() != 3)
        throw RuntimeError(QStringLiteral("Unexpected output of the measuring run"));
    return {parts[0].toDouble(), parts[1].toInt(), parts[2].toLong()};
}

// The summary rows of a folder, for comparing the two storages.
Rows summaryRows(const QString& dir, const QString& table) {
    const auto database = openDatabase(dir);
    TQuery query;
    query.setDatabase(database.get());
    // A row count and the summed lengths of Serie let the two tables be compared without fetching
    // their rows. Both values are read as text, so the storages are compared by their printed
    // values.
    query.sql() = QStringList{QStringLiteral("SELECT count(*) AS N, total(length(Serie)) AS S "
                                             "FROM %1")
                                  .arg(table)};
    query.addField(QStringLiteral("QN"), QStringLiteral("N"), FieldKind::Text);
    query.addField(QStringLiteral("QS"), QStringLiteral("S"), FieldKind::Text);
    query.open();
    // A single row of two values, compared whole with operator== in main.
    return {{query.fieldByName(QStringLiteral("N"))->asString(),
             query.fieldByName(QStringLiteral("S"))->asString()}};
}

} // namespace

int main(int argc, char** argv) {
    settleLocalTimeZone();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        // The child branch needs exactly four arguments after the program name. It is taken before
        // any option parsing, so the bench options never apply to it.
        if (args.size() == 5 && args[1] == QLatin1String("--measure-run"))
            return measureRun(args[2], QDate::fromString(args[3], Qt::ISODate),
                              QDate::fromString(args[4], Qt::ISODate));
        DemoDataShape shape;
        int repeat = 1;
        // Options are read in pairs, so an unknown option skips its value and a final option
        // without a value is ignored. A value that is not a number becomes 0, and repeat is raised
        // to at least 1.
        for (int i = 1; i + 1 < args.size(); i += 2)
            if (args[i] == QLatin1String("--printers"))
                shape.printers = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--days"))
                shape.days = args[i + 1].toInt();
            else if (args[i] == QLatin1String("--repeat"))
                repeat = std::max(1, args[i + 1].toInt());
        const QDate inicio = shape.firstDay;
        // Both ends of the range are included: days = 1 gives final equal to inicio.
        const QDate final = shape.firstDay.addDays(shape.days - 1);
        QString base = qEnvironmentVariable("TMPDIR");
        if (base.isEmpty())
            base = QStringLiteral("/var/tmp");
        // QTemporaryDir removes the folder and everything generated in it when work goes out of
        // scope, including after an exception.
        QTemporaryDir work(base + QStringLiteral("/orvek-bench-XXXXXX"));
        const QString sqliteData = work.filePath(QStringLiteral("sqlite-data"));
        const QString paradoxData = work.filePath(QStringLiteral("paradox-data"));
        const QString sqliteRun = work.filePath(QStringLiteral("sqlite-run"));
        const QString paradoxRun = work.filePath(QStringLiteral("paradox-run"));
        std::printf("generating %d printers x %d days...\n", shape.printers, shape.days);
        std::fflush(stdout);
        createSqlite(sqliteData, shape);
        createParadox(paradoxData, shape);

        // 1e9 seconds makes the first round always replace the seed. A best result is chosen by
        // time alone and keeps that round's rows and peak.
        Measure bestSqlite{1e9, 0, 0};
        Measure bestParadox{1e9, 0, 0};
        for (int round = 0; round < repeat; ++round) {
            copyFolder(sqliteData, sqliteRun);
            copyFolder(paradoxData, paradoxRun);
            // The storages are measured one after the other within each round, on their freshly
            // copied folders.
            const Measure s = measureInChild(sqliteRun, inicio, final);
            const Measure p = measureInChild(paradoxRun, inicio, final);
            std::printf("round %d: SQLite %.2f s %ld KiB, Paradox %.2f s %ld KiB\n", round + 1,
                        s.seconds, s.peakKb, p.seconds, p.peakKb);
            std::fflush(stdout);
            if (s.seconds < bestSqlite.seconds)
                bestSqlite = s;
            if (p.seconds < bestParadox.seconds)
                bestParadox = p;
        }
        // The row counts come from the fastest rounds, but the table summaries come from the run
        // folders of the last round.
        bool same = bestSqlite.rows == bestParadox.rows;
        for (const QString& table :
             {QStringLiteral("OrvekMestre"), QStringLiteral("OrvekAnalitico")}) {
            const Rows a = summaryRows(sqliteRun, table);
            const Rows b = summaryRows(paradoxRun, table);
            std::printf("%s: SQLite %s rows, Paradox %s rows\n", qPrintable(table),
                        qPrintable(a[0][0]), qPrintable(b[0][0]));
            same = same && a == b;
        }
        std::printf("rows handled: %d (SQLite) / %d (Paradox), summaries %s\n", bestSqlite.rows,
                    bestParadox.rows, same ? "alike" : "DIFFERENT");
        std::printf("SQLite run:  %.2f s, peak %.1f MiB\n", bestSqlite.seconds,
                    double(bestSqlite.peakKb) / 1024);
        std::printf("Paradox run: %.2f s, peak %.1f MiB\n", bestParadox.seconds,
                    double(bestParadox.peakKb) / 1024);
        // The targets are only printed; the exit status depends on whether the two storages agree,
        // not on these ratios.
        std::printf("Paradox / SQLite: time %.2f (target 2), peak memory %.2f (target 2)\n",
                    bestParadox.seconds / bestSqlite.seconds,
                    double(bestParadox.peakKb) / double(bestSqlite.peakKb));
        return same ? 0 : 1;
    } catch (const RuntimeError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
