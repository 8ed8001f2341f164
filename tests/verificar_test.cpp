// The checks of a range before it is filed, on every back-end the environment offers: a small
// month with one planted fault per printer, summarised by the export itself and then changed
// behind its back, each fault found with its day, printer and check and nothing else found; and
// a clean demonstration month that verifies without a finding.
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "export/DemoData.h"
#include "export/ExportRun.h"
#include "export/RegionalSettings.h"
#include "export/Verification.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>

namespace {

const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};
const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);

// "2024-03-02 C coo: expected …, found …", notes marked.
QStringList findingLines(const std::vector<Finding>& findings) {
    QStringList lines;
    for (const Finding& finding : findings)
        lines << QStringLiteral("%1 %2 %3%4: expected %5, found %6")
                     .arg(finding.day.toString(Qt::ISODate), finding.printer,
                          checkId(finding.check),
                          finding.note ? QStringLiteral(" (note)") : QString(), finding.expected,
                          finding.found);
    return lines;
}

class VerificationOnEveryBackend : public testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
    }

    // A reduction with its counters, gross sales and grand total, and one 18 % item holding the
    // whole gross sales, so that the day's items add up.
    void reduction(const char* day, const char* serial, int crz, int cooInicial, int cooFinal,
                   const char* gross, const char* grandTotal) {
        const QString item =
            QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('%1', '%2', '%3', %4, '%5')");
        const QString d = QString::fromLatin1(day);
        const QString s = QString::fromLatin1(serial);
        ASSERT_TRUE(db->exec(
            {QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('%1', '%2', '1', %3, %4, 'MP-20')")
                 .arg(d, s)
                 .arg(cooInicial)
                 .arg(cooFinal),
             item.arg(d, s, QStringLiteral("3. Contador de Reduções Z"), QStringLiteral("NULL"),
                      QString::number(crz)),
             item.arg(d, s, QStringLiteral("2. Contador de Reinício de Operação"),
                      QStringLiteral("NULL"), QStringLiteral("1")),
             item.arg(d, s, QStringLiteral("2. VENDA BRUTA DIÁRIA"), QStringLiteral("NULL"),
                      QString::fromLatin1(gross)),
             item.arg(d, s, QStringLiteral("1. TOTALIZADOR GERAL"), QStringLiteral("NULL"),
                      QString::fromLatin1(grandTotal)),
             item.arg(d, s, QStringLiteral("ICMS 18,00%"), QStringLiteral("'18,00'"),
                      QString::fromLatin1(gross))}));
    }

    // Four days of a printer whose counters and grand total run on without a fault.
    void cleanPrinter(const char* serial) {
        reduction("2024-02-28", serial, 10, 1, 100, "100,00", "1.000,00");
        reduction("2024-03-01", serial, 11, 101, 200, "50,00", "1.050,00");
        reduction("2024-03-02", serial, 12, 201, 300, "20,00", "1.070,00");
        reduction("2024-03-03", serial, 13, 301, 400, "30,00", "1.100,00");
    }

    void summarise() {
        TQuery mestre;
        TQuery analitico;
        configureSourceQueries(mestre, analitico, db->database());
        TContarRegistro contarRegistro;
        runExport({db->database(), mestre, analitico, contarRegistro}, kMarch1, kMarch31, kBrazil,
                  {});
        db->database().close();
    }

    std::vector<Finding> findings() {
        return verify(readVerificationData(db->database(), kMarch1, kMarch31), kMarch1, kMarch31,
                      kBrazil);
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_P(VerificationOnEveryBackend, EachPlantedFaultIsFoundWithItsDayPrinterAndCheck) {
    cleanPrinter("A");
    // B: the reduction of 2 March (counter 7) is missing; the grand total of 3 March includes
    // its sales, so the gap explains the jump and only the missing reduction is reported.
    reduction("2024-02-28", "B", 5, 1, 100, "100,00", "500,00");
    reduction("2024-03-01", "B", 6, 101, 200, "10,00", "510,00");
    reduction("2024-03-03", "B", 8, 301, 400, "30,00", "560,00");
    // C: 2 March starts below 1 March's last operation counter.
    reduction("2024-02-28", "C", 20, 1, 100, "100,00", "100,00");
    reduction("2024-03-01", "C", 21, 101, 200, "10,00", "110,00");
    reduction("2024-03-02", "C", 22, 190, 300, "10,00", "120,00");
    reduction("2024-03-03", "C", 23, 301, 400, "10,00", "130,00");
    // D: the grand total of 2 March moves by 50,00 on sales of 10,00.
    reduction("2024-02-28", "D", 30, 1, 100, "100,00", "2.000,00");
    reduction("2024-03-01", "D", 31, 101, 200, "10,00", "2.010,00");
    reduction("2024-03-02", "D", 32, 201, 300, "10,00", "2.060,00");
    reduction("2024-03-03", "D", 33, 301, 400, "10,00", "2.070,00");
    // E: its 18 % item of 2 March is corrected after the export.
    cleanPrinter("E");
    // F: its analytic rows of 2 March are lost after the export.
    cleanPrinter("F");
    // G: its reduction of 3 March arrives after the export.
    reduction("2024-02-28", "G", 40, 1, 100, "100,00", "100,00");
    reduction("2024-03-01", "G", 41, 101, 200, "10,00", "110,00");
    reduction("2024-03-02", "G", 42, 201, 300, "10,00", "120,00");
    // R: its reductions stop on 1 March while the others go on.
    reduction("2024-02-28", "R", 50, 1, 100, "100,00", "100,00");
    reduction("2024-03-01", "R", 51, 101, 200, "10,00", "110,00");
    // Z: the reduction counter of 1 March is 0.
    reduction("2024-02-28", "Z", 60, 1, 100, "100,00", "100,00");
    reduction("2024-03-01", "Z", 0, 101, 200, "10,00", "110,00");
    reduction("2024-03-02", "Z", 62, 201, 300, "10,00", "120,00");
    reduction("2024-03-03", "Z", 63, 301, 400, "10,00", "130,00");
    summarise();

    reduction("2024-03-03", "G", 43, 301, 400, "10,00", "130,00");
    ASSERT_TRUE(db->exec(
        {QStringLiteral("UPDATE BR_ITENS_RZ SET Valor = '12,00' WHERE Serial = 'E' AND "
                        "Data_Movimento = '2024-03-02' AND Descricao = 'ICMS 18,00%'"),
         QStringLiteral("DELETE FROM OrvekAnalitico WHERE Serie = 'F' AND Emissao = '2024-03-02'"),
         // H: summary rows with no reduction behind them.
         QStringLiteral("INSERT INTO OrvekMestre VALUES ('2024-03-03', 'H', '001', '2D', 1, 2, 1, "
                        "1, 10, 10, 'MP-20')"),
         QStringLiteral("INSERT INTO OrvekAnalitico VALUES ('2024-03-03', 'H', '18', 10)")}));

    EXPECT_EQ(findingLines(findings()),
              (QStringList{
                  "2024-03-01 R restart (note): expected reductions up to 2024-03-03, as other "
                  "printers have, found none after this day",
                  "2024-03-01 Z crz: expected 61, found 0",
                  "2024-03-02 C coo: expected first above the previous last, 200, found first 190",
                  "2024-03-02 D gt: expected 2020.00, found 2060.00",
                  "2024-03-02 E summary-vs-source: expected OrvekAnalitico 18: 12.00, found "
                  "OrvekAnalitico 18: 20.00",
                  "2024-03-02 F summary-vs-source: expected rows in OrvekAnalitico, found none",
                  "2024-03-03 B crz: expected 7, found 8",
                  "2024-03-03 B coo (note): expected first 201, found first 301 (a gap)",
                  "2024-03-03 G summary-vs-source: expected a row in OrvekMestre, found none: not "
                  "summarised",
                  "2024-03-03 H summary-vs-source: expected a Z reduction in BR_REDUCAOZ, found an "
                  "OrvekMestre row without one",
              }));
}

// The same shape of data the demo folder holds, summarised by the export: nothing to report
// but the operation counters' gaps, where the printers printed reports between two days.
TEST_P(VerificationOnEveryBackend, ACleanDemoMonthHasNoFinding) {
    DemoDataShape shape;
    shape.printers = 3;
    shape.firstDay = QDate(2024, 2, 20);
    shape.days = 41;
    if (GetParam() == TestBackend::Paradox)
        writeParadoxDemoData(db->settings().caminho, shape);
    else
        writeDemoData(db->database(), shape);
    summarise();
    // Three printers on the 26 days of March 2024 that are not Sundays.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT Emissao FROM OrvekMestre")).size(), 78u);
    for (const Finding& finding : findings()) {
        const bool cooGap = finding.check == Finding::Check::Coo && finding.note;
        const bool croChange = finding.check == Finding::Check::Gt && finding.note;
        EXPECT_TRUE(cooGap || croChange) << findingLines({finding}).front().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, VerificationOnEveryBackend, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

} // namespace
