// What users run (`orvek-cli export`'s code path: the up-front counts for the progress total,
// then both passes) against honest baselines measured in the same run:
//   set-based  one INSERT ... SELECT per table on a plain connection of the engine (no layer of
//              ours, no day conversion of the tool), writing the same converted values;
//   streaming  (SQLite) the same rows read from the same source queries and inserted through
//              the C API with one prepared statement per table in one transaction.
// Each round runs every side on a fresh copy of the data; the median counts. The rows written by
// each side are compared. The peak resident memory of a run at 1x and 4x the days is measured
// too, each in a process of its own so that the peaks do not mix.
//
//   export_bench [--engine sqlite|firebird|odbc] [--printers N] [--days D] [--repeat R]
//        default: SQLite, a year of a 160-printer chain, 3 rounds. Firebird and ODBC need the
//        test servers' environment (scripts/test-servers.sh).
//   export_bench --generate DIR [--printers N] [--days D]
//        SQLite data only, in DIR/Confeccao.db, for profiling
//   export_bench --streaming DIR FIRST LAST | --set-based DIR FIRST LAST
//        one SQLite baseline alone on DIR/Confeccao.db, to time it from outside
//   export_bench --set-based-sql sqlite|firebird|odbc FIRST LAST
//        prints the set-based statements, for the engine's own shell
//   export_bench --measure-run CAMINHO FIRST LAST [TIPO]
//        one run over the days FIRST..LAST (ISO) on the database that Tipo (default Standard)
//        and Caminho select, then its rows and peak resident memory
#include "PeakMemory.h"
#include "components/ContarRegistro.h"
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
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
#include <sqlite3.h>
#include <vector>

#ifdef ORVEK_BENCH_SERVERS
#include "support/TestDatabase.h"
#endif

namespace {

const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};
const QString kFile = QStringLiteral("Confeccao.db");

enum class Engine { Sqlite, Firebird, Odbc };

// The converted values of each target column, as SQL over the pass's own source query (aliased
// s), per engine. The day is stored as each engine stores it; the rates of the generated data
// are whole numbers, which the server engines' expressions rely on (the row check would show it).
struct BaselineSql {
    QString masterHead;
    QString analyticHead;
};

const QString kMasterColumns = QStringLiteral(
    "INSERT INTO OrvekMestre(Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal, "
    "Reducoes, Reinicio, VendaBruta, TotalizadorGeral, ModeloECF) ");
const QString kAnalyticColumns =
    QStringLiteral("INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) ");

QString taxCase(const QString& rate) {
    return QStringLiteral("CASE WHEN Descricao = 'ISENTO ICMS' THEN 'T' "
                          "WHEN Descricao = 'NÃO TRIBUTADO ICMS' THEN 'N' "
                          "WHEN Descricao = 'SUBSTITUIÇÃO TRIBUTÁRIA ICMS' THEN 'F' "
                          "WHEN Descricao = 'INENTO ISSQN' THEN 'ISS' "
                          "WHEN DescricaoRZ = '3. CANCELAMENTO ICMS' THEN 'CANC' "
                          "WHEN DescricaoRZ = '4. DESCONTO ICMS' THEN 'DESC' ELSE ") +
           rate + QStringLiteral(" END");
}

BaselineSql baselineSql(Engine engine) {
    switch (engine) {
    case Engine::Sqlite:
        return {
            QStringLiteral("SELECT DATA_MOVIMENTO, SERIAL, printf('%03d', CAST(N_CAIXA AS "
                           "INTEGER)), '2D', COO_INICIAL, COO_FINAL, "
                           "CAST('0' || ifnull(Reducoes, '') AS REAL), "
                           "CAST('0' || ifnull(Reinicio, '') AS REAL), "
                           "'0' || replace(replace(ifnull(VendaBruta, ''), '.', ''), ',', '.'), "
                           "'0' || replace(replace(ifnull(TotalizadorGeral, ''), '.', ''), "
                           "',', '.'), MODELO FROM ("),
            QStringLiteral("SELECT Data_Movimento, Serial, ") +
                taxCase(
                    QStringLiteral("printf('%.15g', CAST(replace(Aliquota, ',', '.') AS REAL))")) +
                QStringLiteral(", replace(replace(Valor, '.', ''), ',', '.') FROM (")};
    case Engine::Firebird:
        return {QStringLiteral(
                    "SELECT DATA_MOVIMENTO, SERIAL, LPAD(CAST(CAST(N_CAIXA AS INTEGER) AS "
                    "VARCHAR(11)), 3, '0'), '2D', COO_INICIAL, COO_FINAL, "
                    "CAST('0' || COALESCE(Reducoes, '') AS DOUBLE PRECISION), "
                    "CAST('0' || COALESCE(Reinicio, '') AS DOUBLE PRECISION), "
                    "CAST('0' || REPLACE(REPLACE(COALESCE(VendaBruta, ''), '.', ''), ',', '.') "
                    "AS NUMERIC(18, 2)), "
                    "CAST('0' || REPLACE(REPLACE(COALESCE(TotalizadorGeral, ''), '.', ''), ',', "
                    "'.') AS NUMERIC(18, 2)), MODELO FROM ("),
                QStringLiteral("SELECT Data_Movimento, Serial, ") +
                    taxCase(QStringLiteral("CAST(CAST(CAST(REPLACE(Aliquota, ',', '.') AS "
                                           "NUMERIC(9, 2)) AS INTEGER) AS VARCHAR(20))")) +
                    QStringLiteral(", CAST(REPLACE(REPLACE(Valor, '.', ''), ',', '.') AS "
                                   "NUMERIC(18, 2)) FROM (")};
    case Engine::Odbc:
        return {QStringLiteral(
                    "SELECT DATA_MOVIMENTO, SERIAL, lpad(CAST(N_CAIXA AS INTEGER)::text, 3, '0'), "
                    "'2D', COO_INICIAL, COO_FINAL, "
                    "CAST('0' || COALESCE(Reducoes, '') AS DOUBLE PRECISION), "
                    "CAST('0' || COALESCE(Reinicio, '') AS DOUBLE PRECISION), "
                    "CAST('0' || replace(replace(COALESCE(VendaBruta, ''), '.', ''), ',', '.') "
                    "AS NUMERIC(18, 2)), "
                    "CAST('0' || replace(replace(COALESCE(TotalizadorGeral, ''), '.', ''), ',', "
                    "'.') AS NUMERIC(18, 2)), MODELO FROM ("),
                QStringLiteral("SELECT Data_Movimento, Serial, ") +
                    taxCase(QStringLiteral(
                        "trim_scale(CAST(replace(Aliquota, ',', '.') AS NUMERIC))::text")) +
                    QStringLiteral(", CAST(replace(replace(Valor, '.', ''), ',', '.') AS "
                                   "NUMERIC(18, 2)) FROM (")};
    }
    return {};
}

struct Range {
    QDate inicio;
    QDate final;
};

Range rangeOf(const DemoDataShape& shape) {
    return {shape.firstDay, shape.firstDay.addDays(shape.days - 1)};
}

// A source query's text with its two days written in, as a DBA would write the statement.
QString sourceText(const QStringList& lines, const Range& range, Engine engine) {
    const auto day = [engine](QDate date) {
        const QString iso = QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
        return engine == Engine::Sqlite ? iso : QStringLiteral("DATE ") + iso;
    };
    QString text = lines.join(QLatin1Char('\n'));
    text.replace(QLatin1String(":Inicio"), day(range.inicio));
    text.replace(QLatin1String(":Final"), day(range.final));
    return text;
}

// The two baseline statements: INSERT ... SELECT of the converted values over each source query.
QStringList setBasedStatements(const Range& range, Engine engine) {
    TQuery mestre;
    TQuery analitico;
    configureQOrvekMestre(mestre);
    configureQOrvekAnalitico(analitico);
    const BaselineSql sql = baselineSql(engine);
    return {kMasterColumns + sql.masterHead + sourceText(mestre.sql(), range, engine) +
                QStringLiteral("\n) s"),
            kAnalyticColumns + sql.analyticHead + sourceText(analitico.sql(), range, engine) +
                QStringLiteral("\n) s")};
}

// The tool's connection on the database the settings select, configured as every run's is;
// open.
std::unique_ptr<TDatabase> openDatabase(const ConnectionSettings& settings) {
    auto database = std::make_unique<TDatabase>();
    TQuery mestre;
    TQuery analitico;
    TContarRegistro contarRegistro;
    configureExportComponents({*database, mestre, analitico, contarRegistro});
    applyConnectionProfile(*database, settings);
    database->open();
    return database;
}

// The same on Confeccao.db in dir, under the Standard profile.
std::unique_ptr<TDatabase> openDatabase(const QString& dir) {
    return openDatabase(ConnectionSettings{QStringLiteral("Standard"), dir});
}

// What `orvek-cli export` does on an open connection: the counts for the progress total, then
// the run, reporting each row.
qint32 exportRun(TDatabase& database, const Range& range) {
    TQuery mestre;
    TQuery analitico;
    configureSourceQueries(mestre, analitico, database);
    TContarRegistro contarRegistro;
    qint32 total = 0;
    qint32 seen = 0;
    ExportHooks hooks;
    hooks.total = [&total](qint32 rows) { total = rows; };
    hooks.progress = [&seen](qint32 contador) { seen = contador; };
    const qint32 handled = runExport({database, mestre, analitico, contarRegistro}, range.inicio,
                                     range.final, kBrazil, hooks)
                               .contador;
    if (total != handled || seen != handled)
        throw RuntimeError(QStringLiteral("The run handled %1 rows, counted %2, reported %3")
                               .arg(handled)
                               .arg(total)
                               .arg(seen));
    return handled;
}

double seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each round's two sides run back to back, so the load of a shared machine weighs on both.
double medianRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size(); ++i)
        ratios.push_back(a[i] / b[i]);
    return median(ratios);
}

// ---- SQLite ---------------------------------------------------------------------------------

// A plain connection of the engine, with nothing of the tool on it.
class PlainSqlite {
public:
    explicit PlainSqlite(const QString& dir) {
        const QByteArray file = QDir(dir).filePath(kFile).toUtf8();
        if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fail();
        // What the tool's connection sets for its own writes.
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
    }
    ~PlainSqlite() { sqlite3_close_v2(m_db); }
    PlainSqlite(const PlainSqlite&) = delete;
    PlainSqlite& operator=(const PlainSqlite&) = delete;

    void exec(const QString& sql) {
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    sqlite3_stmt* prepare(const QString& sql) {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, nullptr) !=
            SQLITE_OK)
            fail();
        return stmt;
    }
    qint64 single(const QString& sql) {
        sqlite3_stmt* stmt = prepare(sql);
        const qint64 value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return value;
    }
    [[noreturn]] void fail() { throw RuntimeError(QString::fromUtf8(sqlite3_errmsg(m_db))); }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// (a) The set-based statements, one transaction per table.
void setBasedSqlite(const QString& dir, const Range& range) {
    PlainSqlite db(dir);
    for (const QString& statement : setBasedStatements(range, Engine::Sqlite)) {
        db.exec(QStringLiteral("BEGIN"));
        db.exec(statement);
        db.exec(QStringLiteral("COMMIT"));
    }
}

// (b) The streaming limit: each source query's converted rows read through the C API and each
// inserted by one prepared statement, all in one transaction. The rows are read on a connection
// of their own, as the tool reads them: the writer's rows would otherwise answer the source
// queries' NOT EXISTS as they are written.
void streamingSqlite(const QString& dir, const Range& range) {
    PlainSqlite db(dir);
    PlainSqlite reader(dir);
    db.exec(QStringLiteral("BEGIN"));
    for (const QString& statement : setBasedStatements(range, Engine::Sqlite)) {
        // "INSERT INTO T(columns) SELECT ..." split into its insert and its select.
        const qsizetype select = statement.indexOf(QLatin1String("SELECT "));
        const QString head = statement.left(select);
        const int columns = int(head.count(QLatin1Char(',')) + 1);
        QStringList marks;
        for (int i = 0; i < columns; ++i)
            marks << QStringLiteral("?");
        sqlite3_stmt* insert = db.prepare(head + QStringLiteral("VALUES(") +
                                          marks.join(QLatin1Char(',')) + QLatin1Char(')'));
        reader.exec(QStringLiteral("BEGIN"));
        sqlite3_stmt* read = reader.prepare(statement.mid(select));
        int rc;
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            for (int i = 0; i < columns; ++i)
                sqlite3_bind_value(insert, i + 1, sqlite3_column_value(read, i));
            if (sqlite3_step(insert) != SQLITE_DONE)
                db.fail();
            sqlite3_reset(insert);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(insert);
        if (rc != SQLITE_DONE)
            reader.fail();
        reader.exec(QStringLiteral("COMMIT"));
    }
    db.exec(QStringLiteral("COMMIT"));
}

DemoDataCounts createSqliteData(const QString& dir, const DemoDataShape& shape) {
    QDir().mkpath(dir);
    QFile file(QDir(dir).filePath(kFile));
    if (!file.open(QIODevice::WriteOnly))
        throw RuntimeError(QStringLiteral("Cannot create %1").arg(file.fileName()));
    file.close(); // an empty file is an empty SQLite database
    const auto database = openDatabase(dir);
    createMissingSchema(*database);
    return writeDemoData(*database, shape);
}

void copyData(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QString target = QDir(to).filePath(kFile);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    if (!QFile::copy(QDir(from).filePath(kFile), target))
        throw RuntimeError(QStringLiteral("Cannot copy the data to %1").arg(to));
}

// Rows of the two target tables of one file that the other lacks, both ways, plus the
// difference in counts (so that duplicates count too).
qint64 differingRows(const QString& dirA, const QString& dirB) {
    PlainSqlite db(dirA);
    db.exec(QStringLiteral("ATTACH DATABASE '%1' AS b").arg(QDir(dirB).filePath(kFile)));
    qint64 differing = 0;
    for (const QString& table : {QStringLiteral("OrvekMestre"), QStringLiteral("OrvekAnalitico")}) {
        for (const auto& [x, y] : {std::pair{"main", "b"}, std::pair{"b", "main"}})
            differing += db.single(QStringLiteral("SELECT count(*) FROM (SELECT * FROM %1.%3 "
                                                  "EXCEPT SELECT * FROM %2.%3)")
                                       .arg(QLatin1String(x), QLatin1String(y), table));
        differing += qAbs(db.single(QStringLiteral("SELECT count(*) FROM main.%1").arg(table)) -
                          db.single(QStringLiteral("SELECT count(*) FROM b.%1").arg(table)));
    }
    return differing;
}

// Child mode: one run on the database the settings select, then the process's peak resident
// memory.
int measureRun(const ConnectionSettings& settings, const Range& range) {
    const long before = peakResidentKb();
    const qint32 rows = exportRun(*openDatabase(settings), range);
    std::printf("%d %ld %ld\n", rows, before, peakResidentKb());
    return 0;
}

struct Peak {
    qint32 rows = 0;
    long beforeKb = 0;
    long peakKb = 0;
};

// The child inherits the environment, so a data source of a test database is found through the
// odbc.ini that ODBCINI names now.
Peak peakInChild(const ConnectionSettings& settings, const Range& range) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure-run"), settings.caminho,
                 range.inicio.toString(Qt::ISODate), range.final.toString(Qt::ISODate),
                 settings.tipo});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw RuntimeError(QStringLiteral("The measuring run failed: %1")
                               .arg(QString::fromLocal8Bit(child.readAllStandardError())));
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
    if (figures.size() != 3)
        throw RuntimeError(QStringLiteral("The measuring run printed no figures"));
    return {figures[0].toInt(), figures[1].toLong(), figures[2].trimmed().toLong()};
}

Peak peakInChild(const QString& dir, const Range& range) {
    return peakInChild(ConnectionSettings{QStringLiteral("Standard"), dir}, range);
}

void printPeaks(const Peak& one, const Peak& four) {
    // The libraries' pages, resident before the run starts, are most of either peak and would
    // hide a growth of the run's own: its part is printed too.
    const long oneGrown = one.peakKb - one.beforeKb;
    const long fourGrown = four.peakKb - four.beforeKb;
    std::printf("peak resident memory of a run: 1x %ld KiB (%d rows), 4x %ld KiB (%d rows); "
                "4x/1x %.3f (target 1.10); before the run %ld / %ld KiB, so the run's own "
                "%ld / %ld KiB, 4x/1x %.2f\n",
                one.peakKb, one.rows, four.peakKb, four.rows, double(four.peakKb) / one.peakKb,
                one.beforeKb, four.beforeKb, oneGrown, fourGrown,
                double(fourGrown) / double(qMax(oneGrown, 1L)));
}

void printDataLine(const DemoDataShape& shape, const DemoDataCounts& counts, double written) {
    std::printf("data: %d printers x %d days: %lld reductions, %lld items (%lld analytic), "
                "written in %.1f s\n",
                shape.printers, shape.days, counts.reductions, counts.items, counts.analyticItems,
                written);
}

void printSide(const char* name, const std::vector<double>& times, qint32 rows) {
    const double time = median(times);
    std::printf("%-11s %7.2f s  %9.0f rows/s (median of %zu)\n", name, time, rows / time,
                times.size());
}

int benchmarkSqlite(const DemoDataShape& shape, int repeat) {
    QTemporaryDir work;
    if (!work.isValid())
        throw RuntimeError(QStringLiteral("No temporary directory"));
    const auto dir = [&](const char* name) { return work.filePath(QString::fromLatin1(name)); };
    const Range range = rangeOf(shape);

    QElapsedTimer timer;
    timer.start();
    const DemoDataCounts counts = createSqliteData(dir("source"), shape);
    printDataLine(shape, counts, seconds(timer));
    std::vector<double> run, setBased, streaming;
    qint32 handled = 0;
    qint64 differing = 0;
    for (int round = 0; round < repeat; ++round) {
        for (const char* side : {"run", "set", "stream"})
            copyData(dir("source"), dir(side));
        timer.start();
        handled = exportRun(*openDatabase(dir("run")), range);
        run.push_back(seconds(timer));
        timer.start();
        setBasedSqlite(dir("set"), range);
        setBased.push_back(seconds(timer));
        timer.start();
        streamingSqlite(dir("stream"), range);
        streaming.push_back(seconds(timer));
        std::printf("round %d: export %.2f s, set-based %.2f s, streaming %.2f s\n", round + 1,
                    run.back(), setBased.back(), streaming.back());
        differing = qMax(differing, differingRows(dir("run"), dir("set")) +
                                        differingRows(dir("run"), dir("stream")));
    }
    std::printf("rows handled: %d (%lld master, %lld analytic); rows differing from the "
                "baselines: %lld\n",
                handled, counts.reductions, counts.analyticItems, differing);
    printSide("export:", run, handled);
    printSide("set-based:", setBased, handled);
    printSide("streaming:", streaming, handled);
    std::printf("ratio export/set-based: %.2f; export/streaming: %.2f (target 1.2); medians of "
                "the rounds' own ratios, steadier on a shared machine: %.2f; %.2f\n",
                median(run) / median(setBased), median(run) / median(streaming),
                medianRatio(run, setBased), medianRatio(run, streaming));

    DemoDataShape fourfold = shape;
    fourfold.days = shape.days * 4;
    copyData(dir("source"), dir("memory1"));
    createSqliteData(dir("memory4"), fourfold);
    const Peak one = peakInChild(dir("memory1"), range);
    const Peak four = peakInChild(dir("memory4"), rangeOf(fourfold));
    printPeaks(one, four);
    return differing == 0 ? 0 : 1;
}

// ---- Server engines -------------------------------------------------------------------------

#ifdef ORVEK_BENCH_SERVERS
int benchmarkServer(Engine engine, const DemoDataShape& shape, int repeat) {
    const TestBackend backend =
        engine == Engine::Firebird ? TestBackend::Firebird : TestBackend::Odbc;
    if (!testBackendAvailable(backend))
        throw RuntimeError(QString::fromStdString(testBackendMissing(backend)));
    const Range range = rangeOf(shape);
    const QStringList selects = {
        QStringLiteral("SELECT Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal, "
                       "Reducoes, Reinicio, VendaBruta, TotalizadorGeral, ModeloECF FROM "
                       "OrvekMestre ORDER BY Emissao, Serie"),
        QStringLiteral("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM OrvekAnalitico "
                       "ORDER BY Emissao, Serie, Aliquota, TotalizadorParcial")};
    QStringList baseline = setBasedStatements(range, engine);
    if (engine == Engine::Odbc) {
        // Planned as a sequential scan, the NOT EXISTS of an INSERT ... SELECT into the empty
        // target reads every row the statement has added so far: quadratic. A DBA makes it use
        // the index.
        baseline.prepend(QStringLiteral("SET enable_seqscan = off"));
        baseline.append(QStringLiteral("RESET enable_seqscan"));
    }
    std::vector<double> run, setBased;
    qint32 handled = 0;
    qint64 differing = 0;
    DemoDataCounts counts;
    QElapsedTimer timer;
    for (int round = 0; round < repeat; ++round) {
        // Queries find their connection by name, the newest of a name first: two names.
        TestDatabase setDb(backend, QStringLiteral("Baseline"));
        TestDatabase runDb(backend);
        timer.start();
        counts = writeDemoData(runDb.database(), shape);
        writeDemoData(setDb.database(), shape);
        if (round == 0)
            printDataLine(shape, counts, seconds(timer) / 2);
        // Statistics as a database in use has them (autovacuum gathers them soon after a
        // load), which say the summary tables are empty: the plans a first run meets.
        if (engine == Engine::Odbc &&
            !(runDb.exec(QStringLiteral("ANALYZE")) && setDb.exec(QStringLiteral("ANALYZE"))))
            throw RuntimeError(QStringLiteral("ANALYZE failed"));
        runDb.database().close();
        setDb.database().close();
        runDb.database().open();
        timer.start();
        handled = exportRun(runDb.database(), range);
        run.push_back(seconds(timer));
        runDb.database().close();
        timer.start();
        // The setup connection commits each statement on its own: one transaction per table.
        if (!setDb.exec(baseline))
            throw RuntimeError(QStringLiteral("The set-based statements failed"));
        setBased.push_back(seconds(timer));
        qint64 roundDiffering = 0;
        for (const QString& select : selects) {
            const Rows a = runDb.rows(select);
            const Rows b = setDb.rows(select);
            qint64 same = 0;
            for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
                same += a[i] == b[i] ? 1 : 0;
            roundDiffering += qint64(std::max(a.size(), b.size())) - same;
        }
        differing = qMax(differing, roundDiffering);
        std::printf("round %d: export %.2f s, set-based %.2f s, rows differing %lld\n", round + 1,
                    run.back(), setBased.back(), roundDiffering);
    }
    std::printf("rows handled: %d (%lld master, %lld analytic); rows differing from the "
                "baseline: %lld\n",
                handled, counts.reductions, counts.analyticItems, differing);
    printSide("export:", run, handled);
    printSide("set-based:", setBased, handled);
    std::printf("ratio export/set-based: %.2f (target 2); median of the rounds' own ratios: %.2f\n",
                median(run) / median(setBased), medianRatio(run, setBased));
    // Each run in a process of its own on a database of its own, fresh summary tables.
    DemoDataShape fourfold = shape;
    fourfold.days = shape.days * 4;
    TestDatabase oneDb(backend, QStringLiteral("Memory1"));
    TestDatabase fourDb(backend, QStringLiteral("Memory4"));
    writeDemoData(oneDb.database(), shape);
    writeDemoData(fourDb.database(), fourfold);
    oneDb.database().close();
    fourDb.database().close();
    const Peak one = peakInChild(oneDb.settings(), range);
    const Peak four = peakInChild(fourDb.settings(), rangeOf(fourfold));
    printPeaks(one, four);
    return differing == 0 ? 0 : 1;
}
#endif

} // namespace

int main(int argc, char* argv[]) {
    settleLocalTimeZone();
    QCoreApplication application(argc, argv);
    // Each figure as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = QCoreApplication::arguments();
    try {
        if (args.size() == 5 && args[1] == u"--set-based-sql") {
            // The baseline's statements as text, for timing them from outside with the engine's
            // own shell (sqlite3, isql-fb, psql) against orvek-cli export.
            const Engine engine = args[2] == u"firebird" ? Engine::Firebird
                                  : args[2] == u"odbc"   ? Engine::Odbc
                                                         : Engine::Sqlite;
            QStringList statements = setBasedStatements(
                {QDate::fromString(args[3], Qt::ISODate), QDate::fromString(args[4], Qt::ISODate)},
                engine);
            if (engine == Engine::Odbc)
                statements.prepend(QStringLiteral("SET enable_seqscan = off"));
            for (const QString& statement : statements)
                std::printf("%s;\n", statement.toUtf8().constData());
            return 0;
        }
        if (args.size() == 5 && (args[1] == u"--streaming" || args[1] == u"--set-based")) {
            // One baseline alone on the data in DIR, for timing it from outside as a whole
            // process against orvek-cli export on a copy of the same data.
            const Range range{QDate::fromString(args[3], Qt::ISODate),
                              QDate::fromString(args[4], Qt::ISODate)};
            if (args[1] == u"--streaming")
                streamingSqlite(args[2], range);
            else
                setBasedSqlite(args[2], range);
            return 0;
        }
        if ((args.size() == 5 || args.size() == 6) && args[1] == u"--measure-run") {
            ConnectionSettings settings{args.value(5, QStringLiteral("Standard")), args[2]};
            return measureRun(settings, {QDate::fromString(args[3], Qt::ISODate),
                                         QDate::fromString(args[4], Qt::ISODate)});
        }
        DemoDataShape shape;
        int repeat = 3;
        Engine engine = Engine::Sqlite;
        const bool generateOnly = args.size() >= 3 && args[1] == u"--generate";
        for (qsizetype i = generateOnly ? 3 : 1; i + 1 < args.size(); i += 2) {
            if (args[i] == u"--printers")
                shape.printers = args[i + 1].toInt();
            else if (args[i] == u"--days")
                shape.days = args[i + 1].toInt();
            else if (args[i] == u"--repeat")
                repeat = qMax(1, args[i + 1].toInt());
            else if (args[i] == u"--engine")
                engine = args[i + 1] == u"firebird" ? Engine::Firebird
                         : args[i + 1] == u"odbc"   ? Engine::Odbc
                                                    : Engine::Sqlite;
        }
        if (generateOnly) {
            createSqliteData(args[2], shape);
            const Range range = rangeOf(shape);
            std::printf("%s %s\n", qPrintable(range.inicio.toString(Qt::ISODate)),
                        qPrintable(range.final.toString(Qt::ISODate)));
            return 0;
        }
        if (engine == Engine::Sqlite)
            return benchmarkSqlite(shape, repeat);
#ifdef ORVEK_BENCH_SERVERS
        return benchmarkServer(engine, shape, repeat);
#else
        throw RuntimeError(QStringLiteral("Built without the test support: SQLite only"));
#endif
    } catch (const RuntimeError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
