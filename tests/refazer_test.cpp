// Summarising a range again, once on every back-end the environment offers: the range's rows
// replaced by what the source says now, other days and printers untouched, a day and printer
// with an item left out keeping its old rows, and a run that fails or is killed leaving the old
// summary whole.
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/ExportRun.h"
#include "export/Interrupted.h"
#include "export/RefazerRun.h"
#include "export/RegionalSettings.h"
#include "export/StatementSink.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};

const QString kMasterRows = QStringLiteral(
    "SELECT Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal, Reducoes, Reinicio, "
    "VendaBruta, TotalizadorGeral, ModeloECF FROM OrvekMestre ORDER BY Emissao, Serie");
const QString kAnalyticRows =
    QStringLiteral("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM OrvekAnalitico "
                   "ORDER BY Emissao, Serie, TotalizadorParcial");
const QString kSourceRows = QStringLiteral(
    "SELECT Data_Movimento, Serial, Descricao, Aliquota, Valor FROM BR_ITENS_RZ ORDER BY "
    "Data_Movimento, Serial, Descricao");

// The rows of a listing whose first column (a day) is one of days.
Rows ofDays(const Rows& rows, const QStringList& days) {
    Rows kept;
    for (const QStringList& row : rows)
        if (days.contains(row.front()))
            kept.push_back(row);
    return kept;
}

// A report's groups as rows: day, serial, removed master/analytic, written master/analytic and
// "left out" when it was.
Rows groupRows(const RefazerReport& report) {
    Rows rows;
    for (const RefazerGroup& group : report.groups)
        rows.push_back(
            {group.day.toString(Qt::ISODate), group.serial,
             QStringLiteral("-%1/%2").arg(group.removedMaster).arg(group.removedAnalytic),
             QStringLiteral("+%1/%2").arg(group.writtenMaster).arg(group.writtenAnalytic),
             group.leftOut ? QStringLiteral("left out") : QString()});
    return rows;
}

class Refazer : public testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        configureSourceQueries(mestre, analitico, db->database());
        // Days 1 to 3 of March on printers A and B: the gross sales and two taxed items.
        for (const char* day : {"2024-03-01", "2024-03-02", "2024-03-03"}) {
            for (const char* serial : {"A", "B"}) {
                db->exec(QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('%1', '%2', '1', 100, "
                                        "250, 'MP-20')")
                             .arg(QLatin1String(day), QLatin1String(serial)));
                item(day, serial, "2. VENDA BRUTA DIÁRIA", "", "1.000,00");
                item(day, serial, "ICMS 18,00%", "18,00", "600,00");
                item(day, serial, "ICMS 7,00%", "7,00", "400,00");
            }
        }
        exportMarch();
    }

    void item(const char* day, const char* serial, const char* descricao, const char* aliquota,
              const char* valor) {
        db->exec(QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('%1', '%2', '%3', '%4', '%5')")
                     .arg(QLatin1String(day), QLatin1String(serial), QString::fromUtf8(descricao),
                          QLatin1String(aliquota), QLatin1String(valor)));
    }

    // Changes the value of one item in the source, as a correction would.
    void setValor(const char* day, const char* serial, const char* descricao, const char* valor) {
        db->exec(QStringLiteral("UPDATE BR_ITENS_RZ SET Valor = '%1' WHERE Data_Movimento = "
                                "'%2' AND Serial = '%3' AND Descricao = '%4'")
                     .arg(QLatin1String(valor), QLatin1String(day), QLatin1String(serial),
                          QString::fromUtf8(descricao)));
    }

    void exportMarch() {
        runExport({db->database(), mestre, analitico, contarRegistro}, QDate(2024, 3, 1),
                  QDate(2024, 3, 31), kBrazil);
    }

    RefazerReport refazer(QDate from, QDate to, const QString& serie = QString(),
                          const ExportHooks& hooks = {}) {
        return runRefazer({db->database(), mestre, analitico, contarRegistro}, from, to, serie,
                          kBrazil, hooks);
    }

    std::unique_ptr<TestDatabase> db;
    TQuery mestre;
    TQuery analitico;
    TContarRegistro contarRegistro;
};

const QDate kMarch2(2024, 3, 2);

TEST_P(Refazer, ACorrectedItemReachesTheSummaryAndNothingElseChanges) {
    const Rows master = db->rows(kMasterRows);
    const Rows analytic = db->rows(kAnalyticRows);
    setValor("2024-03-02", "A", "ICMS 18,00%", "650,00");
    setValor("2024-03-02", "A", "2. VENDA BRUTA DIÁRIA", "1.050,00");
    // Outside the range: the source changes but the summary must not.
    setValor("2024-03-03", "A", "ICMS 18,00%", "1,00");
    const Rows source = db->rows(kSourceRows);

    const RefazerReport report = refazer(kMarch2, kMarch2);
    EXPECT_EQ(groupRows(report), (Rows{{"2024-03-02", "A", "-1/2", "+1/2", ""},
                                       {"2024-03-02", "B", "-1/2", "+1/2", ""}}));
    EXPECT_EQ(report.run.masterRows, 2);
    EXPECT_EQ(report.run.analyticRows, 4);
    EXPECT_EQ(ofDays(db->rows(kAnalyticRows), {"2024-03-02"}),
              (Rows{{"2024-03-02", "A", "7", "400"},
                    {"2024-03-02", "A", "18", "650"},
                    {"2024-03-02", "B", "7", "400"},
                    {"2024-03-02", "B", "18", "600"}}));
    EXPECT_EQ(ofDays(db->rows(kMasterRows), {"2024-03-02"}).at(0).at(8), QStringLiteral("1050"));
    // The other days are as the export left them, and the source as it was given.
    EXPECT_EQ(ofDays(db->rows(kMasterRows), {"2024-03-01", "2024-03-03"}),
              ofDays(master, {"2024-03-01", "2024-03-03"}));
    EXPECT_EQ(ofDays(db->rows(kAnalyticRows), {"2024-03-01", "2024-03-03"}),
              ofDays(analytic, {"2024-03-01", "2024-03-03"}));
    EXPECT_EQ(db->rows(kSourceRows), source);

    // One printer: the other printer's day stays even though its source changed.
    setValor("2024-03-02", "A", "ICMS 7,00%", "450,00");
    setValor("2024-03-02", "B", "ICMS 7,00%", "1,00");
    const RefazerReport one = refazer(kMarch2, kMarch2, QStringLiteral("A"));
    EXPECT_EQ(groupRows(one), (Rows{{"2024-03-02", "A", "-1/2", "+1/2", ""}}));
    EXPECT_EQ(ofDays(db->rows(kAnalyticRows), {"2024-03-02"}),
              (Rows{{"2024-03-02", "A", "7", "450"},
                    {"2024-03-02", "A", "18", "650"},
                    {"2024-03-02", "B", "7", "400"},
                    {"2024-03-02", "B", "18", "600"}}));
    EXPECT_EQ(db->rows("SELECT COUNT(*) FROM OrvekMestre"), (Rows{{"6"}}));
}

// An item whose amount is refused leaves its day and printer out: it keeps every old row, in
// both tables, while the other groups of the range are summarised afresh. A day and printer
// that had no rows ends as an export leaves it.
TEST_P(Refazer, ADayAndPrinterWithAnItemLeftOutKeepsItsOldRows) {
    const Rows master = db->rows(kMasterRows);
    const Rows analytic = db->rows(kAnalyticRows);
    setValor("2024-03-02", "A", "2. VENDA BRUTA DIÁRIA", "1.111,00");
    setValor("2024-03-02", "A", "ICMS 7,00%", "quatrocentos");
    setValor("2024-03-02", "B", "ICMS 7,00%", "401,00");
    db->exec("INSERT INTO BR_REDUCAOZ VALUES ('2024-03-04', 'A', '1', 100, 250, 'MP-20')");
    item("2024-03-04", "A", "ICMS 18,00%", "18,00", "");

    const RefazerReport report = refazer(kMarch2, QDate(2024, 3, 4));
    EXPECT_EQ(groupRows(report), (Rows{{"2024-03-02", "A", "-0/0", "+0/0", "left out"},
                                       {"2024-03-02", "B", "-1/2", "+1/2", ""},
                                       {"2024-03-03", "A", "-1/2", "+1/2", ""},
                                       {"2024-03-03", "B", "-1/2", "+1/2", ""},
                                       {"2024-03-04", "A", "-0/0", "+1/0", "left out"}}));
    QStringList skipped;
    for (const SkippedItem& item : report.run.skipped)
        skipped << item.day.toString(Qt::ISODate) + QLatin1Char(' ') + item.descricao;
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{"2024-03-02 ICMS 7,00%", "2024-03-04 ICMS 18,00%"}));
    EXPECT_EQ(ofDays(db->rows(kMasterRows), {"2024-03-01", "2024-03-02", "2024-03-03"}), master);
    EXPECT_EQ(ofDays(db->rows(kMasterRows), {"2024-03-04"}).size(), 1u);
    Rows expected = ofDays(analytic, {"2024-03-01", "2024-03-02", "2024-03-03"});
    for (QStringList& row : expected)
        if (row[0] == "2024-03-02" && row[1] == "B" && row[2] == "7")
            row[3] = QStringLiteral("401");
    EXPECT_EQ(db->rows(kAnalyticRows), expected);
}

// A run that ends on an error, or is asked to stop, takes everything back: the old summary is
// whole, nothing of the new one is there.
TEST_P(Refazer, ARunThatDoesNotCompleteLeavesTheOldSummary) {
    const Rows master = db->rows(kMasterRows);
    const Rows analytic = db->rows(kAnalyticRows);
    setValor("2024-03-02", "A", "ICMS 18,00%", "650,00");
    // Once every master row is written: the server back-ends report rows a batch at a time,
    // the last batch of the master pass as it ends.
    ExportHooks stop;
    int rows = 0;
    stop.progress = [&rows](qint32) { ++rows; };
    stop.interrupted = [&rows] { return rows >= 6; };
    EXPECT_THROW(refazer(QDate(2024, 3, 1), QDate(2024, 3, 3), QString(), stop), Interrupted);
    EXPECT_EQ(db->rows(kMasterRows), master);
    EXPECT_EQ(db->rows(kAnalyticRows), analytic);
    // A register number that is no number ends the master pass.
    db->exec("UPDATE BR_REDUCAOZ SET N_CAIXA = 'x' WHERE DATA_MOVIMENTO = '2024-03-03' AND "
             "SERIAL = 'B'");
    EXPECT_THROW(refazer(QDate(2024, 3, 1), QDate(2024, 3, 3)), RuntimeError);
    EXPECT_EQ(db->rows(kMasterRows), master);
    EXPECT_EQ(db->rows(kAnalyticRows), analytic);
}

TEST_P(Refazer, ADryRunListsWhatItWouldDoAndChangesNothing) {
    const Rows master = db->rows(kMasterRows);
    const Rows analytic = db->rows(kAnalyticRows);
    setValor("2024-03-02", "A", "ICMS 18,00%", "650,00");
    QStringList statements;
    ListingSink listing([&statements](const QString& statement) { statements << statement; });
    ExportHooks hooks;
    hooks.statements = &listing;
    const RefazerReport report = refazer(kMarch2, kMarch2, QStringLiteral("A"), hooks);
    EXPECT_EQ(groupRows(report), (Rows{{"2024-03-02", "A", "-1/2", "+1/2", ""}}));
    ASSERT_EQ(statements.size(), 3);
    EXPECT_TRUE(statements[1].contains(QStringLiteral("'02/03/2024', 'A'")))
        << statements[1].toStdString();
    EXPECT_EQ(db->rows(kMasterRows), master);
    EXPECT_EQ(db->rows(kAnalyticRows), analytic);
    EXPECT_EQ(refazerRemovals(QStringLiteral("O'Neil")),
              (QStringList{"DELETE FROM OrvekMestre WHERE Emissao BETWEEN ? AND ? AND Serie = "
                           "'O''Neil'",
                           "DELETE FROM OrvekAnalitico WHERE Emissao BETWEEN ? AND ? AND Serie = "
                           "'O''Neil'"}));
}

// Killed with SIGKILL at a row of either pass or after a while: the summary is then all old or
// all new, and the tables read whole.
TEST_P(Refazer, AKilledRunLeavesAllOldOrAllNewRows) {
    // The run is forked from this process, which a server back-end's watch thread forbids; a
    // server takes back the transaction of a connection that dies, and the command-line tests
    // kill orvek-cli processes on every back-end.
    if (GetParam() == TestBackend::Firebird || GetParam() == TestBackend::Odbc)
        GTEST_SKIP() << "forking is for the embedded back-ends";
    // More days, so that a kill after a delay falls inside the run.
    for (int d = 4; d <= 28; ++d) {
        const QByteArray day = QDate(2024, 3, d).toString(Qt::ISODate).toLatin1();
        for (const char* serial : {"A", "B"}) {
            db->exec(QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('%1', '%2', '1', 100, 250, "
                                    "'MP-20')")
                         .arg(QLatin1String(day), QLatin1String(serial)));
            item(day.constData(), serial, "ICMS 18,00%", "18,00", "600,00");
        }
    }
    exportMarch();
    const Rows oldMaster = db->rows(kMasterRows);
    const Rows oldAnalytic = db->rows(kAnalyticRows);
    db->exec("UPDATE BR_ITENS_RZ SET Valor = '700,00' WHERE Descricao = 'ICMS 18,00%'");
    db->exec("UPDATE BR_REDUCAOZ SET N_CAIXA = '2'");
    Rows newMaster = oldMaster;
    for (QStringList& row : newMaster)
        row[2] = QStringLiteral("002");
    Rows newAnalytic = oldAnalytic;
    for (QStringList& row : newAnalytic)
        if (row[2] == "18")
            row[3] = QStringLiteral("700");

    struct Kill {
        int atRow; // 0: after afterMs
        int afterMs;
    };
    const Kill kills[] = {{30, 0}, {80, 0}, {0, 50}, {0, 150}, {0, 300}};
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.atRow ? "at row " + std::to_string(kill.atRow)
                                : "after " + std::to_string(kill.afterMs) + " ms");
        db->database().close();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ExportHooks hooks;
            hooks.progress = [&kill](qint32 count) {
                if (count == kill.atRow)
                    ::raise(SIGKILL);
            };
            try {
                refazer(QDate(2024, 3, 1), QDate(2024, 3, 31), QString(), hooks);
            } catch (...) {
            }
            _exit(0);
        }
        if (kill.afterMs > 0) {
            ::usleep(useconds_t(kill.afterMs) * 1000);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The tool's own opening finishes a commit a kill cut short.
        db->database().open();
        db->database().close();
        const Rows master = db->rows(kMasterRows);
        const Rows analytic = db->rows(kAnalyticRows);
        const bool old = master == oldMaster && analytic == oldAnalytic;
        const bool fresh = master == newMaster && analytic == newAnalytic;
        EXPECT_TRUE(old || fresh) << master.size() << " master rows, " << analytic.size()
                                  << " analytic rows";
        if (kill.atRow > 0)
            EXPECT_TRUE(old);
    }
    refazer(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(db->rows(kMasterRows), newMaster);
    EXPECT_EQ(db->rows(kAnalyticRows), newAnalytic);
}

INSTANTIATE_TEST_SUITE_P(Backends, Refazer, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

} // namespace
