// Whole export runs against a small database per case, once on every back-end the environment
// offers: what both summary tables hold afterwards, what the run reported, and how a run that
// ends on an error leaves things for the next one.
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/AnalyticPass.h"
#include "export/ExportRun.h"
#include "export/MasterPass.h"
#include "export/RegionalSettings.h"
#include "export/StatementSink.h"
#include "support/RecordingSink.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};
const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);

const QString kMasterRows = QStringLiteral(
    "SELECT Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal, Reducoes, Reinicio, "
    "VendaBruta, TotalizadorGeral, ModeloECF FROM OrvekMestre ORDER BY Emissao, Serie");
const QString kAnalyticRows =
    QStringLiteral("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM OrvekAnalitico "
                   "ORDER BY Emissao, Serie, TotalizadorParcial");

QString quoted(const QString& text) {
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// What a run did: its count, every count it reported, its report, and the message it ended
// with.
struct Outcome {
    qint32 count = -1;
    std::vector<qint32> reported;
    ExportReport report;
    QString error;
    ErrorKind errorKind = ErrorKind::Other;
};

// The skipped items of a report as rows: day, serial, item name, reason.
Rows skippedRows(const ExportReport& report) {
    Rows rows;
    for (const SkippedItem& item : report.skipped)
        rows.push_back({item.day.toString(Qt::ISODate), item.serial, item.descricao, item.reason});
    return rows;
}

class ExportRun : public testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        configureSourceQueries(mestre, analitico, db->database());
    }

    // A Z reduction; the counters and totals go in as items, as the printers store them, and
    // only when given.
    void reduction(const QString& day, const QString& serial, const QString& nCaixa,
                   const QString& modelo, const QString& reducoes = QStringLiteral("42"),
                   const QString& vendaBruta = QStringLiteral("1.234,56")) {
        db->exec(QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('%1', %2, %3, 100, 250, %4)")
                     .arg(day, quoted(serial), quoted(nCaixa), quoted(modelo)));
        if (!reducoes.isNull())
            item(day, serial, QStringLiteral("3. Contador de Reduções Z"), QString(), reducoes);
        item(day, serial, QStringLiteral("2. Contador de Reinício de Operação"), QString(),
             QStringLiteral("3"));
        item(day, serial, QStringLiteral("2. VENDA BRUTA DIÁRIA"), QString(), vendaBruta);
        item(day, serial, QStringLiteral("1. TOTALIZADOR GERAL"), QString(),
             QStringLiteral("98.765,43"));
    }

    void item(const QString& day, const QString& serial, const QString& descricao,
              const QString& aliquota, const QString& valor) {
        db->exec(QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('%1', %2, %3, %4, %5)")
                     .arg(day, quoted(serial), quoted(descricao), quoted(aliquota), quoted(valor)));
    }

    Outcome run(const RegionalSettings& settings = kBrazil, QDate from = kMarch1,
                QDate to = kMarch31, ExportHooks hooks = {}) {
        Outcome outcome;
        hooks.progress = [&outcome](qint32 count) { outcome.reported.push_back(count); };
        try {
            outcome.report = runExport({db->database(), mestre, analitico, contarRegistro}, from,
                                       to, settings, hooks);
            outcome.count = outcome.report.contador;
        } catch (const RuntimeError& error) {
            outcome.error = error.message();
            outcome.errorKind = error.kind();
        }
        // However the run ended, its source queries are closed.
        EXPECT_FALSE(mestre.active());
        EXPECT_FALSE(analitico.active());
        return outcome;
    }

    // 1, 2, ... n: the count the run reports after each row.
    static std::vector<qint32> counted(qint32 n) {
        std::vector<qint32> counts(std::size_t(n > 0 ? n : 0));
        std::iota(counts.begin(), counts.end(), 1);
        return counts;
    }

    qsizetype count(const QString& table) {
        return qsizetype(db->rows("SELECT * FROM " + table).size());
    }

    std::unique_ptr<TestDatabase> db;
    TQuery mestre;
    TQuery analitico;
    TContarRegistro contarRegistro;
};

TEST_P(ExportRun, StoresTheWorkedExamplesToTheLetter) {
    reduction("2024-03-15", "ABC123", "1", "MP-20");
    item("2024-03-15", "ABC123", "ICMS 18,00%", "18,00", "1.500,00");
    item("2024-03-15", "ABC123", "ISENTO ICMS", "I", "30,00");
    item("2024-03-15", "ABC123", "3. CANCELAMENTO ICMS", "", "12,50");
    item("2024-03-15", "ABC123", "ICMS 7,50%", "7,5", "100,00");
    // Outside the range: left alone.
    reduction("2024-04-01", "ABC123", "1", "MP-20");
    item("2024-04-01", "ABC123", "ICMS 18,00%", "18,00", "9,00");

    const Outcome outcome = run();
    EXPECT_EQ(outcome.error, QString());
    EXPECT_EQ(outcome.count, 5);
    EXPECT_EQ(outcome.reported, counted(5));
    EXPECT_EQ(db->rows(kMasterRows), (Rows{{"2024-03-15", "ABC123", "001", "2D", "100", "250", "42",
                                            "3", "1234.56", "98765.43", "MP-20"}}));
    EXPECT_EQ(db->rows(kAnalyticRows), (Rows{{"2024-03-15", "ABC123", "CANC", "12.5"},
                                             {"2024-03-15", "ABC123", "T", "30"},
                                             {"2024-03-15", "ABC123", "7.5", "100"},
                                             {"2024-03-15", "ABC123", "18", "1500"}}));
}

// Three reductions and five items the analytic query selects, with the odd values of real
// data: a missing counter, quotes, names near the tax-situation names, an empty amount.
class ExportRunMonth : public ExportRun {
protected:
    void SetUp() override {
        ExportRun::SetUp();
        if (IsSkipped())
            return;
        reduction("2024-03-01", "AB'C", "2", "D'OR");
        reduction("2024-03-02", "AB'C", "2", "D'OR", QString()); // no reductions counter
        reduction("2024-03-02", "XYZ9", "12", "MP-20");
        item("2024-03-01", "AB'C", "INENTO ISSQN", "S", "3,00");
        item("2024-03-01", "AB'C", "ISENTO ISSQN", "5,00", "4,00");  // one letter off
        item("2024-03-01", "AB'C", "5. ACRÉSCIMO ICMS", "", "1,00"); // not selected
        item("2024-03-02", "AB'C", "4. DESCONTO ICMS", "", "0,50");
        item("2024-03-02", "XYZ9", "ICMS 18,00%", "18,00", "1.000,00");
        item("2024-03-02", "XYZ9", "ICMS 12,00%", "12,00", ""); // skipped, yet counted:
                                                                // XYZ9's day is left out
    }
};

TEST_P(ExportRunMonth, CountsEveryHandledRowAndASecondRunAddsNothing) {
    const Outcome first = run();
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(first.count, 8);
    EXPECT_EQ(first.reported, counted(8));
    EXPECT_EQ(count("OrvekMestre"), 3);
    EXPECT_EQ(count("OrvekAnalitico"), 3);

    // Only the items of the day left out are read again, and refused again.
    const Outcome second = run();
    EXPECT_EQ(second.error, QString());
    EXPECT_EQ(second.count, 2);
    EXPECT_EQ(second.reported, counted(2));
    EXPECT_EQ(count("OrvekMestre"), 3);
    EXPECT_EQ(count("OrvekAnalitico"), 3);
}

TEST_P(ExportRunMonth, ReportsTheTotalAheadTheRowsWrittenAndEachSkippedItem) {
    std::vector<qint32> totals;
    ExportHooks hooks;
    hooks.total = [&totals](qint32 total) { totals.push_back(total); };

    const Outcome first = run(kBrazil, kMarch1, kMarch31, hooks);
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(totals, std::vector<qint32>{8});
    EXPECT_EQ(first.report.masterRows, 3);
    EXPECT_EQ(first.report.analyticRows, 3);
    const Rows skipped = {{"2024-03-02", "XYZ9", "ICMS 12,00%",
                           "column Valor: '' is not a valid floating point value"}};
    EXPECT_EQ(skippedRows(first.report), skipped);
    EXPECT_EQ(first.report.leftOut, (std::vector<LeftOutGroup>{{QDate(2024, 3, 2), "XYZ9"}}));

    const Outcome second = run(kBrazil, kMarch1, kMarch31, hooks);
    EXPECT_EQ(totals, (std::vector<qint32>{8, 2}));
    EXPECT_EQ(second.report.masterRows, 0);
    EXPECT_EQ(second.report.analyticRows, 0);
    EXPECT_EQ(skippedRows(second.report), skipped);
}

TEST_P(ExportRunMonth, DryRunListsExactlyWhatARealRunExecutesAndWritesNothing) {
    QStringList listed;
    ListingSink listing([&listed](const QString& statement) { listed.append(statement); });
    ExportHooks dry;
    dry.statements = &listing;
    const Outcome dryRun = run(kBrazil, kMarch1, kMarch31, dry);
    EXPECT_EQ(dryRun.error, QString());
    EXPECT_EQ(dryRun.count, 8);
    EXPECT_EQ(count("OrvekMestre"), 0);
    EXPECT_EQ(count("OrvekAnalitico"), 0);
    // Nothing was left open or locked: a real run goes ahead on the same connection.
    EXPECT_FALSE(db->database().inTransaction());

    RecordingSink recording;
    ExportHooks real;
    real.statements = &recording;
    ASSERT_EQ(run(kBrazil, kMarch1, kMarch31, real).error, QString());
    EXPECT_EQ(count("OrvekMestre"), 3);
    EXPECT_EQ(count("OrvekAnalitico"), 3);
    ASSERT_EQ(recording.statements.size(), 7);
    EXPECT_EQ(listed, recording.statements);
}

TEST_P(ExportRunMonth, StoresOddValuesAsTheyAreMeant) {
    ASSERT_EQ(run().error, QString());
    EXPECT_EQ(db->rows(kMasterRows), (Rows{{"2024-03-01", "AB'C", "002", "2D", "100", "250", "42",
                                            "3", "1234.56", "98765.43", "D'OR"},
                                           {"2024-03-02", "AB'C", "002", "2D", "100", "250", "0",
                                            "3", "1234.56", "98765.43", "D'OR"},
                                           {"2024-03-02", "XYZ9", "012", "2D", "100", "250", "42",
                                            "3", "1234.56", "98765.43", "MP-20"}}));
    EXPECT_EQ(db->rows(kAnalyticRows), (Rows{{"2024-03-01", "AB'C", "ISS", "3"},
                                             {"2024-03-01", "AB'C", "5", "4"},
                                             {"2024-03-02", "AB'C", "DESC", "0.5"}}));
}

TEST_P(ExportRun, WritesTheDayMeantUnderOtherRegionalSettings) {
    reduction("2024-03-05", "ABC123", "1", "MP-20");
    item("2024-03-05", "ABC123", "ICMS 7.5", "7.5", "100,00");
    const RegionalSettings unitedStates{QStringLiteral("m/d/yy"), u'-', u'.'};
    ASSERT_EQ(run(unitedStates).count, 2);
    EXPECT_EQ(db->rows("SELECT Emissao, Serie FROM OrvekMestre"), (Rows{{"2024-03-05", "ABC123"}}));
    EXPECT_EQ(db->rows(kAnalyticRows), (Rows{{"2024-03-05", "ABC123", "7.5", "100"}}));
    // Stored as the right day, the rows keep the next run, under any settings, from repeating.
    EXPECT_EQ(run(kBrazil).count, 0);
}

TEST_P(ExportRun, BadRegisterNumberEndsTheRunAfterTheRowsBeforeItAndARerunCompletesIt) {
    reduction("2024-03-01", "A", "1", "MP-20");
    reduction("2024-03-02", "B", "1,5", "MP-20");
    reduction("2024-03-03", "C", "3", "MP-20");
    for (const char* serial : {"A", "B", "C"})
        item("2024-03-01", serial, "ICMS 18,00%", "18,00", "1,00");

    const Outcome failed = run();
    EXPECT_EQ(failed.error,
              QStringLiteral("Z reduction of 2024-03-02, printer 'B', column N_CAIXA: "
                             "'1,5' is not a valid integer value"));
    const auto written = qsizetype(failed.reported.size());
    EXPECT_EQ(failed.reported, counted(qint32(written)));
    EXPECT_EQ(count("OrvekMestre"), written);
    EXPECT_EQ(db->rows("SELECT Serie FROM OrvekMestre WHERE Serie = 'B'"), Rows{});
    EXPECT_EQ(count("OrvekAnalitico"), 0);

    db->exec("UPDATE BR_REDUCAOZ SET N_CAIXA = '2' WHERE SERIAL = 'B'");
    const Outcome rerun = run();
    EXPECT_EQ(rerun.error, QString());
    EXPECT_EQ(rerun.count, qint32(3 - written + 3));
    EXPECT_EQ(db->rows("SELECT Serie, Equipamento FROM OrvekMestre ORDER BY Serie"),
              (Rows{{"A", "001"}, {"B", "002"}, {"C", "003"}}));
    EXPECT_EQ(count("OrvekAnalitico"), 3);
}

TEST_P(ExportRun, BadRateLeavesNoneOfTheRunsAnalyticRowsAndARerunWritesEveryItem) {
    reduction("2024-03-01", "A", "1", "MP-20");
    reduction("2024-03-02", "A", "1", "MP-20");
    item("2024-03-01", "A", "ICMS 18,00%", "18,00", "1,00");
    item("2024-03-01", "A", "ICMS 7,00%", "7,00", "2,00");
    item("2024-03-02", "A", "ICMS 12,00%", "12,00", "3,00");
    item("2024-03-02", "A", "ICMS ?", "doze", "4,00");

    const Outcome failed = run();
    EXPECT_EQ(failed.error, QStringLiteral("Item 'ICMS ?' of 2024-03-02, printer 'A', column "
                                           "Aliquota: 'doze' is not a valid floating point value"));
    EXPECT_EQ(count("OrvekMestre"), 2);
    // Items were inserted before the bad one, and were taken back with the run.
    EXPECT_GT(failed.reported.size(), 3u);
    EXPECT_EQ(count("OrvekAnalitico"), 0);

    db->exec("UPDATE BR_ITENS_RZ SET Aliquota = '12,00' WHERE Aliquota = 'doze'");
    const Outcome rerun = run();
    EXPECT_EQ(rerun.error, QString());
    EXPECT_EQ(rerun.count, 4);
    EXPECT_EQ(db->rows(kAnalyticRows), (Rows{{"2024-03-01", "A", "18", "1"},
                                             {"2024-03-01", "A", "7", "2"},
                                             {"2024-03-02", "A", "12", "3"},
                                             {"2024-03-02", "A", "12", "4"}}));
}

// Three printers' days; the middle one has an item the engine rejects and another whose amount
// is refused unsent, and its items arrive between the others' (the source query asks for no
// order). The middle day and printer is left out whole, the others are written whole, and once
// the items are corrected a rerun writes the middle one in full and nothing else.
TEST_P(ExportRun, DayAndPrinterWithAnItemLeftOutIsLeftOutWholeAndARerunAfterTheFixWritesIt) {
    if (GetParam() == TestBackend::Sqlite) {
        // SQLite stores any number; make it refuse this one as the servers refuse an amount
        // beyond the column's precision.
        ASSERT_TRUE(db->exec("CREATE TRIGGER Recusa BEFORE INSERT ON OrvekAnalitico WHEN "
                             "NEW.TotalizadorParcial > 1e16 BEGIN SELECT RAISE(ABORT, "
                             "'numeric field overflow'); END"));
    }
    for (const char* serial : {"A", "B", "C"})
        reduction("2024-03-01", QString::fromLatin1(serial), "1", "MP-20");
    item("2024-03-01", "A", "ICMS 18,00%", "18,00", "1,00");
    item("2024-03-01", "B", "ICMS 18,00%", "18,00", "2,00");
    item("2024-03-01", "C", "ICMS 18,00%", "18,00", "3,00");
    item("2024-03-01", "B", "ICMS 12,00%", "12,00", "12345678901234567890,00");
    item("2024-03-01", "A", "ISENTO ICMS", "I", "4,00");
    item("2024-03-01", "B", "ISENTO ICMS", "I", "5,00");
    item("2024-03-01", "B", "3. CANCELAMENTO ICMS", "", "abc");
    item("2024-03-01", "C", "ISENTO ICMS", "I", "6,00");

    // A dry run sends nothing to the engine, so only the amount that is not a number leaves B
    // out; it counts what a real run would keep, without B's three rows listed around it.
    ListingSink listing([](const QString&) {});
    ExportHooks dry;
    dry.statements = &listing;
    const Outcome preview = run(kBrazil, kMarch1, kMarch31, dry);
    EXPECT_EQ(preview.error, QString());
    EXPECT_EQ(preview.report.analyticRows, 4);
    EXPECT_EQ(preview.report.leftOut, (std::vector<LeftOutGroup>{{kMarch1, "B"}}));
    EXPECT_EQ(count("OrvekAnalitico"), 0);

    const Outcome outcome = run();
    EXPECT_EQ(outcome.error, QString());
    EXPECT_EQ(outcome.count, 3 + 8);
    const Rows others = {{"2024-03-01", "A", "18", "1"},
                         {"2024-03-01", "A", "T", "4"},
                         {"2024-03-01", "C", "18", "3"},
                         {"2024-03-01", "C", "T", "6"}};
    EXPECT_EQ(db->rows(QStringLiteral("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM "
                                      "OrvekAnalitico ORDER BY Serie, TotalizadorParcial")),
              others);
    EXPECT_EQ(count("OrvekMestre"), 3);
    EXPECT_EQ(outcome.report.masterRows, 3);
    EXPECT_EQ(outcome.report.analyticRows, 4);
    EXPECT_FALSE(outcome.report.complete());
    EXPECT_EQ(outcome.report.leftOut, (std::vector<LeftOutGroup>{{kMarch1, "B"}}));
    // The reason is the engine's own text; Firebird refuses the literal before any column sees it.
    const QString reason = QString::fromUtf8([&] {
        switch (GetParam()) {
        case TestBackend::Sqlite:
            return "numeric field overflow";
        case TestBackend::Firebird:
            return "Dynamic SQL Error - SQL error code = -104 - Token unknown - line 4, column 3 - "
                   "1";
        case TestBackend::Odbc:
            return "ERROR: numeric field overflow";
        case TestBackend::Paradox:
            return "The amount has more digits than a Paradox Number or Money field keeps exactly";
        }
        return "";
    }());
    Rows skipped = skippedRows(outcome.report);
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped, (Rows{{"2024-03-01", "B", "3. CANCELAMENTO ICMS",
                              "column Valor: 'abc' is not a valid floating point value"},
                             {"2024-03-01", "B", "ICMS 12,00%", reason}}));

    // Corrected at the source: the next run over the same days writes B in full, and only B.
    ASSERT_TRUE(db->exec("UPDATE BR_ITENS_RZ SET Valor = '7,00' WHERE Descricao = 'ICMS 12,00%'"));
    ASSERT_TRUE(
        db->exec("UPDATE BR_ITENS_RZ SET Valor = '8,00' WHERE Descricao = '3. CANCELAMENTO ICMS'"));
    const Outcome rerun = run();
    EXPECT_EQ(rerun.error, QString());
    EXPECT_TRUE(rerun.report.complete());
    EXPECT_EQ(rerun.report.masterRows, 0);
    EXPECT_EQ(rerun.report.analyticRows, 4);
    EXPECT_EQ(db->rows(QStringLiteral("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM "
                                      "OrvekAnalitico WHERE Serie = 'B' ORDER BY "
                                      "TotalizadorParcial")),
              (Rows{{"2024-03-01", "B", "18", "2"},
                    {"2024-03-01", "B", "T", "5"},
                    {"2024-03-01", "B", "12", "7"},
                    {"2024-03-01", "B", "CANC", "8"}}));
    EXPECT_EQ(db->rows(QStringLiteral("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM "
                                      "OrvekAnalitico WHERE Serie <> 'B' ORDER BY Serie, "
                                      "TotalizadorParcial")),
              others);
}

// More rows than the server engines take in one round trip, with rejections inside a batch, at
// the end of one and at the very end: each is skipped alone, in its place, with what the engine
// says of that insert sent alone.
TEST_P(ExportRun, RejectedItemsAmongManyAreSkippedAloneInOrder) {
    if (GetParam() == TestBackend::Paradox)
        GTEST_SKIP() << "Paradox tables hold no constraint to reject an insert with";
    ASSERT_TRUE(db->exec(GetParam() == TestBackend::Sqlite
                             ? QStringLiteral("CREATE TRIGGER Recusa BEFORE INSERT ON "
                                              "OrvekAnalitico WHEN NEW.TotalizadorParcial >= 5000 "
                                              "BEGIN SELECT RAISE(ABORT, 'recusado'); END")
                             : QStringLiteral("ALTER TABLE OrvekAnalitico ADD CONSTRAINT Recusa "
                                              "CHECK (TotalizadorParcial < 5000)")));
    constexpr int kItems = 230;
    const std::vector<int> rejected = {13, 100, 101, 230};
    const int unreadable = 57; // refused before any statement is built
    QStringList items;
    for (int i = 1; i <= kItems; ++i) {
        const bool refuse = std::find(rejected.begin(), rejected.end(), i) != rejected.end();
        items.append(QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('2024-03-01', 'A', 'ICMS "
                                    "%1', '18,00', '%2')")
                         .arg(i, 3, 10, QLatin1Char('0'))
                         .arg(i == unreadable ? QStringLiteral("x")
                                              : QString::number(refuse ? 5000 + i : i)));
    }
    ASSERT_TRUE(db->exec(items));

    // A second printer's day, whose items are all taken, goes in beside it.
    ASSERT_TRUE(db->exec("INSERT INTO BR_ITENS_RZ VALUES ('2024-03-01', 'Z', 'ICMS 1', '18,00', "
                         "'1')"));

    const Outcome outcome = run();
    ASSERT_EQ(outcome.error, QString());
    EXPECT_EQ(outcome.reported, counted(kItems + 1));
    // A's day is left out whole: its 225 taken items are deleted again before the commit.
    EXPECT_EQ(outcome.report.analyticRows, 1);
    EXPECT_EQ(db->rows("SELECT Serie, TotalizadorParcial FROM OrvekAnalitico"), (Rows{{"Z", "1"}}));
    EXPECT_EQ(outcome.report.leftOut, (std::vector<LeftOutGroup>{{kMarch1, "A"}}));

    // What the engine says of each rejected insert sent by itself.
    const auto engineSays = [&](int i) {
        TQuery alone;
        alone.setDatabase(&db->database());
        alone.sql() =
            QStringList{QStringLiteral("INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, "
                                       "TotalizadorParcial) Values("),
                        QStringLiteral("'01/03/2024', 'A'"), QStringLiteral(", 18"),
                        QStringLiteral(", %1)").arg(5000 + i)};
        try {
            alone.execSQL();
        } catch (const RuntimeError& error) {
            return error.message();
        }
        return QStringLiteral("(taken)");
    };
    Rows expected;
    for (int i : {13, 57, 100, 101, 230}) {
        const QString name = QStringLiteral("ICMS %1").arg(i, 3, 10, QLatin1Char('0'));
        expected.push_back(
            {"2024-03-01", "A", name,
             i == unreadable
                 ? QStringLiteral("column Valor: 'x' is not a valid floating point value")
                 : engineSays(i)});
    }
    EXPECT_EQ(skippedRows(outcome.report), expected);
    EXPECT_NE(expected[0][3], QStringLiteral("(taken)"));
}

// The master rows sent before a rejected one are committed, however many went in one round
// trip with it; the rejected row and those after it are not, and a rerun writes them.
TEST_P(ExportRun, RejectedMasterRowEndsTheRunAfterExactlyTheRowsBeforeIt) {
    if (GetParam() == TestBackend::Paradox)
        GTEST_SKIP() << "Paradox tables hold no constraint to reject an insert with";
    ASSERT_TRUE(db->exec(GetParam() == TestBackend::Sqlite
                             ? QStringLiteral("CREATE TRIGGER Recusa BEFORE INSERT ON OrvekMestre "
                                              "WHEN NEW.ModeloECF = 'RECUSA' BEGIN SELECT "
                                              "RAISE(ABORT, 'recusado'); END")
                             : QStringLiteral("ALTER TABLE OrvekMestre ADD CONSTRAINT Recusa CHECK "
                                              "(ModeloECF <> 'RECUSA')")));
    constexpr int kReductions = 150;
    constexpr int kRejected = 120;
    QStringList reductions;
    for (int i = 1; i <= kReductions; ++i)
        reductions.append(QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('2024-03-01', 'S%1', "
                                         "'1', 100, 250, '%2')")
                              .arg(i, 3, 10, QLatin1Char('0'))
                              .arg(i == kRejected ? "RECUSA" : "MP-20"));
    ASSERT_TRUE(db->exec(reductions));

    const Outcome failed = run();
    // The engine's words, which name the constraint.
    EXPECT_TRUE(failed.error.contains(QStringLiteral("recusa"), Qt::CaseInsensitive))
        << failed.error.toStdString();
    EXPECT_EQ(failed.reported, counted(kRejected - 1));
    EXPECT_EQ(count("OrvekMestre"), kRejected - 1);
    EXPECT_EQ(db->rows("SELECT MAX(Serie) FROM OrvekMestre"),
              (Rows{{QStringLiteral("S%1").arg(kRejected - 1)}}));

    ASSERT_TRUE(db->exec("UPDATE BR_REDUCAOZ SET MODELO = 'MP-20'"));
    const Outcome rerun = run();
    EXPECT_EQ(rerun.error, QString());
    EXPECT_EQ(rerun.count, kReductions - kRejected + 1);
    EXPECT_EQ(count("OrvekMestre"), kReductions);
}

TEST_P(ExportRun, InjectionAttemptInAnAmountIsRefusedUnexecuted) {
    reduction("2024-03-01", "A", "1", "MP-20");
    reduction("2024-03-02", "B", "1", "MP-20", QStringLiteral("42"),
              QStringLiteral("1);DELETE FROM BR_ITENS_RZ;--"));
    const auto items = count("BR_ITENS_RZ");

    const Outcome outcome = run();
    EXPECT_EQ(
        outcome.error,
        QStringLiteral("Z reduction of 2024-03-02, printer 'B', column VendaBruta: '1);DELETE "
                       "FROM BR_ITENS_RZ;--' is not a valid floating point value"));
    EXPECT_EQ(count("BR_ITENS_RZ"), items);
    EXPECT_EQ(db->rows("SELECT Serie FROM OrvekMestre WHERE Serie = 'B'"), Rows{});
}

TEST_P(ExportRun, MissingTableEndsTheRunNamingTheDatabaseAndTheTable) {
    reduction("2024-03-01", "A", "1", "MP-20");
    ASSERT_TRUE(db->exec("DROP TABLE BR_ITENS_RZ"));
    // A Firebird database that lacks the source tables lacks the run lock's table as well: the
    // source tables are named first all the same, as what is wrong with the database.
    if (GetParam() == TestBackend::Firebird)
        ASSERT_TRUE(db->exec("DROP TABLE OrvekExecucao"));
    const Outcome outcome = run();
    // Before the engine's own words, whatever they are.
    const QString database =
        GetParam() == TestBackend::Sqlite
            ? QDir(db->settings().caminho).filePath(QStringLiteral("Confeccao.db"))
        : GetParam() == TestBackend::Odbc
            ? QStringLiteral("the ODBC data source ") + db->settings().caminho
            : db->settings().caminho;
    EXPECT_EQ(outcome.error.section(u'\n', 0, 0),
              QStringLiteral("The database %1 has no table BR_ITENS_RZ").arg(database));
    // The front ends add what to do from the kind: the source tables' advice, not the lock's.
    EXPECT_EQ(outcome.errorKind, ErrorKind::SourceTablesMissing);
    EXPECT_EQ(count("OrvekMestre"), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportRun, testing::ValuesIn(allTestBackends()),
                         TestBackendName());
INSTANTIATE_TEST_SUITE_P(Backends, ExportRunMonth, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

} // namespace
