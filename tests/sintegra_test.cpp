// The SINTEGRA 60M and 60A records of the summary tables: the worked example on every back-end
// the environment offers, byte for byte against a golden file typed field by field; then, on
// SQLite, each value a record cannot hold exactly, the edges it can, and the order of records.
#include "components/ContarRegistro.h"
#include "db/Query.h"
#include "export/ExportRun.h"
#include "export/RegionalSettings.h"
#include "export/SintegraRecords.h"
#include "export/SintegraSource.h"
#include "export/SummaryGaps.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Passed to runExport below: a day pattern written dd/mm/yyyy with '/' between its parts, and ','
// as the third setting, which matches the decimal comma of the source amounts such as '1.234,56'.
const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};
// The range every test reads; the rows dated 2024-04-01 in the tests lie beyond its end and must
// not show up in records, refusals or gaps.
const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);

// Flattens problems into their text lines in vector order, so an EXPECT_EQ on the result checks
// order as well as content and prints readable lines when it fails.
QStringList problemLines(const std::vector<SintegraProblem>& problems) {
    QStringList lines;
    for (const SintegraProblem& problem : problems)
        lines << problem.line();
    return lines;
}

// Splitting on CR LF leaves one empty string after the final record, e.g. "60M…\r\n60A…\r\n" gives
// ["60M…", "60A…", ""]; takeLast removes it and checks it is empty. An empty block gives [""], so
// it yields an empty list without a failure.
QStringList recordLines(const QByteArray& records) {
    QStringList lines = QString::fromLatin1(records).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString()) << "the last record ends with CR LF";
    return lines;
}

// Runs each TEST_P once per backend from allTestBackends, each run on a fresh TestDatabase of that
// backend.
class SintegraOnEveryBackend : public testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp stops the test body from running, so db is left null only in runs
        // that never use it.
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
    }
    std::unique_ptr<TestDatabase> db;
};

// The reduction of 15 March 2024 on printer ABC123, summarised by the export itself, so that
// each engine stores the day and the amounts its own way.
TEST_P(SintegraOnEveryBackend, WorkedExampleMatchesTheGoldenFile) {
    // One item row of the reduction: %1 is the description, %2 the rate column (empty for counters
    // and totals) and %3 the amount as Brazilian text, with '.' grouping thousands and ',' before
    // the cents.
    const QString item =
        QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('2024-03-15', 'ABC123', '%1', '%2', '%3')");
    // ASSERT stops the test when any insert fails, since a partial source would make every
    // comparison below misleading.
    ASSERT_TRUE(db->exec(
        {QStringLiteral(
             "INSERT INTO BR_REDUCAOZ VALUES ('2024-03-15', 'ABC123', '1', 100, 250, 'MP-20')"),
         item.arg(QStringLiteral("3. Contador de Reduções Z"), QString(), QStringLiteral("42")),
         item.arg(QStringLiteral("2. Contador de Reinício de Operação"), QString(),
                  QStringLiteral("3")),
         item.arg(QStringLiteral("2. VENDA BRUTA DIÁRIA"), QString(), QStringLiteral("1.234,56")),
         item.arg(QStringLiteral("1. TOTALIZADOR GERAL"), QString(), QStringLiteral("98.765,43")),
         item.arg(QStringLiteral("ICMS 18,00%"), QStringLiteral("18,00"),
                  QStringLiteral("1.500,00")),
         item.arg(QStringLiteral("ISENTO ICMS"), QStringLiteral("I"), QStringLiteral("30,00")),
         item.arg(QStringLiteral("3. CANCELAMENTO ICMS"), QString(), QStringLiteral("12,50")),
         item.arg(QStringLiteral("ICMS 7,50%"), QStringLiteral("7,5"), QStringLiteral("100,00"))}));
    TQuery mestre;
    TQuery analitico;
    // Both source queries are set up against this database before runExport receives them, so the
    // summary rows come from the export's own statements and each engine stores the day and
    // amounts its own way.
    configureSourceQueries(mestre, analitico, db->database());
    TContarRegistro contarRegistro;
    // The summary tables are written first; only then are they read back for the block below.
    runExport({db->database(), mestre, analitico, contarRegistro}, kMarch1, kMarch31, kBrazil, {});

    // Reads the summary rows of the whole of March back from the engine and builds the 60M and 60A
    // records from them.
    const SintegraBlock block =
        buildSintegraBlock(readSintegraRows(db->database(), kMarch1, kMarch31));
    // ORVEK_SOURCE_DIR is a string literal joined at compile time to the relative path, so the
    // golden file is found wherever the test runs from.
    QFile golden(QStringLiteral(ORVEK_SOURCE_DIR "/tests/data/sintegra-worked-example.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Comparing lists of lines shows which record differs on a mismatch, and recordLines also
    // checks that both texts end in CR LF.
    EXPECT_EQ(recordLines(block.records), recordLines(golden.readAll()));
    EXPECT_EQ(problemLines(block.refusals), QStringList());
    // One master record for the single day and printer, and four analytic ones for the items with
    // an amount per rate or code (18,00, I, the cancellation and 7,5); the counters and the two
    // totals go into the master record.
    EXPECT_EQ(block.masterRecords, 1);
    EXPECT_EQ(block.analyticRecords, 4);
    // 1500.00 + 30.00 + 12.50 + 100.00 is not the example's gross sales: filed, with a warning.
    EXPECT_EQ(problemLines(block.warnings),
              QStringList{QStringLiteral("2024-03-15 ABC123 VendaBruta 1234.56: differs from the "
                                         "sum of its 60A amounts, 1642.50")});
}

// The widest values each field holds, read back from the engine's own fixed-point columns.
TEST_P(SintegraOnEveryBackend, LargestValuesAreFiledWhole) {
    // A Paradox Money field is a double: it cannot hold 16 significant digits, so the export
    // refuses amounts of 13 or more integer digits there.
    if (GetParam() == TestBackend::Paradox)
        GTEST_SKIP() << "a Paradox Money field keeps no 16-digit amount exactly";
    // Writes the summary tables directly with the widest value of each field: COOFinal and
    // Reducoes 999999, Reinicio 999, VendaBruta with 13 integer digits, TotalizadorGeral with 14,
    // a rate of 99.99 and an analytic amount with 10 integer digits.
    ASSERT_TRUE(db->exec(
        {QStringLiteral("INSERT INTO OrvekMestre VALUES ('2024-03-15', 'S', '7', '2D', 0, 999999, "
                        "999999, 999, 9999999999999.99, 99999999999999.99, 'M')"),
         QStringLiteral("INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'S', '99.99', "
                        "9999999999.99)")}));
    const SintegraBlock block =
        buildSintegraBlock(readSintegraRows(db->database(), kMarch1, kMarch31));
    // On SQLite, 99999999999999.99 is read back as 99999999999999.98, and that single value is
    // refused, while VendaBruta's 15 significant digits pass. The early return skips the record
    // check, which applies to the other engines.
    if (GetParam() == TestBackend::Sqlite) {
        // 16 significant digits in a REAL: the engine may not hold the decimal that was stored.
        EXPECT_EQ(problemLines(block.refusals),
                  QStringList{QStringLiteral(
                      "2024-03-15 S TotalizadorGeral '99999999999999.98': is kept as a binary "
                      "floating-point number with more than 15 significant digits, so its exact "
                      "value is not known")});
        return;
    }
    EXPECT_EQ(problemLines(block.refusals), QStringList());
    // The serial field is 20 characters wide, left-aligned and padded with blanks.
    const QString name = QStringLiteral("S").leftJustified(20);
    // Each record is 126 characters. The 60M is 31 (type, day, serial), then 26 (equipment 007,
    // model 2D, COO 000000 and 999999, reductions 999999, restarts 999), then two 16-digit amounts
    // with their two decimals implied, then 37 blanks. The 60A is 31, then rate 9999, then a
    // 12-digit amount, then 79 blanks.
    EXPECT_EQ(recordLines(block.records),
              (QStringList{QStringLiteral("60M20240315") + name +
                               QStringLiteral("0072D000000999999999999999") +
                               QStringLiteral("0999999999999999") +
                               QStringLiteral("9999999999999999") + QString(37, u' '),
                           QStringLiteral("60A20240315") + name + QStringLiteral("9999") +
                               QStringLiteral("999999999999") + QString(79, u' ')}));
}

// What the source holds and the summary lacks, read in the same statement as the summary rows:
// each case is one printer on one day.
TEST_P(SintegraOnEveryBackend, DaysThatAreNotWholeAreFoundFromTheSource) {
    const QString reduction =
        QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('%1', '%2', '1', 100, 250, 'MP-20')");
    const QString item =
        QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('%1', '%2', '%3', %4, '%5')");
    // Every master row has VendaBruta %3 and TotalizadorGeral 500; the analytic template carries
    // the same day and printer, so the two tables pair up by those two columns.
    const QString master = QStringLiteral("INSERT INTO OrvekMestre VALUES ('%1', '%2', '001', "
                                          "'2D', 100, 250, 1, 1, %3, 500, 'MP-20')");
    const QString analytic =
        QStringLiteral("INSERT INTO OrvekAnalitico VALUES ('%1', '%2', '18', %3)");
    // %4 of the item template goes in unquoted, so the cases pass either a quoted rate or NULL.
    ASSERT_TRUE(db->exec({
        // A: whole.
        reduction.arg("2024-03-15", "A"),
        item.arg("2024-03-15", "A", "ICMS 18,00%", "'18,00'", "10,00"),
        master.arg("2024-03-15", "A", "10"),
        analytic.arg("2024-03-15", "A", "10"),
        // B: its taxed item was left out by the export.
        reduction.arg("2024-03-15", "B"),
        item.arg("2024-03-15", "B", "ICMS 18,00%", "'18,00'", ""),
        master.arg("2024-03-15", "B", "10"),
        // C: a reduction that lists no totalizer; there is nothing to summarise.
        reduction.arg("2024-03-16", "C"),
        item.arg("2024-03-16", "C", "3. Contador de Reduções Z", "NULL", "7"),
        master.arg("2024-03-16", "C", "0"),
        // D: summarised by no export yet; its reduction stored twice by the printers' program.
        reduction.arg("2024-03-17", "D"),
        reduction.arg("2024-03-17", "D"),
        item.arg("2024-03-17", "D", "ICMS 18,00%", "'18,00'", "10,00"),
        // E: a day without sales lists its totalizers at zero, and they are still its items.
        reduction.arg("2024-03-18", "E"),
        item.arg("2024-03-18", "E", "3. CANCELAMENTO ICMS", "NULL", "0,00"),
        master.arg("2024-03-18", "E", "0"),
        // Outside the range.
        reduction.arg("2024-04-01", "F"),
        item.arg("2024-04-01", "F", "ICMS 18,00%", "'18,00'", "10,00"),
    }));
    // The gaps come from the same rows readSintegraRows returns for the block, so summary and
    // source are compared as read in one statement.
    const SummaryGaps gaps = findSummaryGaps(readSintegraRows(db->database(), kMarch1, kMarch31));
    // A is whole. C is absent because it lists no totalizer. B and E each have a master row but no
    // analytic row for items the source holds, and E's zero-valued item still counts.
    EXPECT_EQ(problemLines(gaps.incomplete),
              (QStringList{QStringLiteral("2024-03-15 B: OrvekMestre holds this day and printer, "
                                          "but OrvekAnalitico none of its items in BR_ITENS_RZ"),
                           QStringLiteral("2024-03-18 E: OrvekMestre holds this day and printer, "
                                          "but OrvekAnalitico none of its items in BR_ITENS_RZ")}));
    // D appears once although its reduction was inserted twice, and F is outside the range.
    EXPECT_EQ(problemLines(gaps.unsummarised),
              QStringList{QStringLiteral("2024-03-17 D: a Z reduction in BR_REDUCAOZ that "
                                         "OrvekMestre lacks (not summarised)")});
}

// TestBackendName names each instance, so the backend shows in the name of every test run.
INSTANTIATE_TEST_SUITE_P(Backends, SintegraOnEveryBackend, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

// One valid day of printer ABC123 on SQLite, each case changing a value or adding a row.
class SintegraRows : public testing::Test {
protected:
    // Every SintegraRows test runs on SQLite alone; the case loops below call SetUp again to
    // replace the database.
    void SetUp() override { db = std::make_unique<TestDatabase>(TestBackend::Sqlite); }

    // The rows with the literals of `changes` in place of the valid ones, named by column.
    SintegraBlock blockWith(const QMap<QString, QString>& changes, const QStringList& extra) {
        // Looks up the column in changes and falls back to the valid literal. Values are SQL text,
        // so "NULL" stores a null and "'18'" stores text.
        const auto value = [&](const char* column, const char* valid) {
            return changes.value(QString::fromLatin1(column), QString::fromLatin1(valid));
        };
        // Serie goes into both rows, so a bad Serie is refused once per row; the cases below count
        // it as 2. EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(db->exec(
            QStringList{
                QStringLiteral("INSERT INTO OrvekMestre VALUES ('2024-03-15', %1, %2, %3, %4, "
                               "%5, %6, %7, %8, %9, 'MP-20')")
                    .arg(value("Serie", "'ABC123'"), value("Equipamento", "'001'"),
                         value("ModeloFiscal", "'2D'"), value("COOInicial", "100"),
                         value("COOFinal", "250"), value("Reducoes", "42"), value("Reinicio", "3"),
                         value("VendaBruta", "1500"), value("TotalizadorGeral", "98765.43")),
                QStringLiteral("INSERT INTO OrvekAnalitico VALUES ('2024-03-15', %1, %2, %3)")
                    .arg(value("Serie", "'ABC123'"), value("Aliquota", "'18'"),
                         value("TotalizadorParcial", "1500"))} +
            extra));
        // With no changes, VendaBruta 1500 equals the single analytic amount of 1500, so a valid
        // day gives neither a refusal nor a warning.
        return buildSintegraBlock(readSintegraRows(db->database(), kMarch1, kMarch31));
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_F(SintegraRows, ValuesWithoutAnExactRecordAreRefusedByDayPrinterColumnAndValue) {
    const QString day = QStringLiteral("2024-03-15 ");
    // refusal is the text after the day prefix, and rows is how many refused rows repeat that
    // line.
    const struct {
        QMap<QString, QString> changes;
        QStringList extra;
        QString refusal; // each row concerned gives this line
        int rows = 1;
    } cases[] = {
        {{{"Serie", "''"}}, {}, " Serie '': is empty", 2},
        {{{"Serie", "'ABCDEFGHIJKLMNOPQRSTU'"}},
         {},
         "ABCDEFGHIJKLMNOPQRSTU Serie 'ABCDEFGHIJKLMNOPQRSTU': has more than 20 characters",
         2},
        {{{"Serie", "'ABCÇ'"}},
         {},
         "ABCÇ Serie 'ABCÇ': holds a character that is not printable ASCII",
         2},
        {{{"Serie", "'ABC '"}}, {}, "ABC  Serie 'ABC ': begins or ends with a blank", 2},
        {{{"Serie", "NULL"}}, {}, "NULL Serie NULL: is NULL", 2},
        {{{"Equipamento", "'1234'"}}, {}, "ABC123 Equipamento '1234': is not 1 to 3 digits"},
        {{{"Equipamento", "'1.0'"}}, {}, "ABC123 Equipamento '1.0': is not 1 to 3 digits"},
        {{{"ModeloFiscal", "'2DX'"}}, {}, "ABC123 ModeloFiscal '2DX': has more than 2 characters"},
        {{{"ModeloFiscal", "NULL"}}, {}, "ABC123 ModeloFiscal NULL: is NULL"},
        {{{"ModeloFiscal", "'ZZ'"}},
         {},
         "ABC123 ModeloFiscal 'ZZ': is not one of the ECF codes 2B, 2C and 2D"},
        {{{"ModeloFiscal", "'2d'"}},
         {},
         "ABC123 ModeloFiscal '2d': is not one of the ECF codes 2B, 2C and 2D"},
        {{{"ModeloFiscal", "'2'"}},
         {},
         "ABC123 ModeloFiscal '2': is not one of the ECF codes 2B, 2C and 2D"},
        {{{"COOInicial", "-1"}}, {}, "ABC123 COOInicial '-1': is negative"},
        {{{"COOFinal", "1000000"}}, {}, "ABC123 COOFinal '1000000': has more than 6 digits"},
        {{{"Reinicio", "1000"}}, {}, "ABC123 Reinicio '1000': has more than 3 digits"},
        {{{"Reducoes", "1.5E16"}}, {}, "ABC123 Reducoes '1.5e+16': has more than 6 digits"},
        {{{"Reducoes", "1.5"}}, {}, "ABC123 Reducoes '1.5': is not a whole number"},
        {{{"Reducoes", "'doze'"}}, {}, "ABC123 Reducoes 'doze': is not a number"},
        {{{"VendaBruta", "-5"}}, {}, "ABC123 VendaBruta '-5': is negative"},
        {{{"VendaBruta", "1.234"}}, {}, "ABC123 VendaBruta '1.234': has more than 2 decimals"},
        {{{"VendaBruta", "123456789012345"}},
         {},
         "ABC123 VendaBruta '123456789012345': has more than 14 integer digits"},
        {{{"TotalizadorGeral", "NULL"}}, {}, "ABC123 TotalizadorGeral NULL: is NULL"},
        {{{"TotalizadorParcial", "12345678901"}},
         {},
         "ABC123 TotalizadorParcial '12345678901': has more than 10 integer digits"},
        {{{"TotalizadorParcial", "0.001"}},
         {},
         "ABC123 TotalizadorParcial '0.001': has more than 2 decimals"},
        {{{"Aliquota", "'100'"}},
         {},
         "ABC123 Aliquota '100': is neither a tax code (T, N, F, ISS, CANC, DESC) nor a rate "
         "above 0 and below 100 with at most 2 decimals"},
        {{{"Aliquota", "'0'"}},
         {},
         "ABC123 Aliquota '0': is neither a tax code (T, N, F, ISS, CANC, DESC) nor a rate "
         "above 0 and below 100 with at most 2 decimals"},
        {{{"Aliquota", "'7.555'"}},
         {},
         "ABC123 Aliquota '7.555': is neither a tax code (T, N, F, ISS, CANC, DESC) nor a rate "
         "above 0 and below 100 with at most 2 decimals"},
        {{{"Aliquota", "'I'"}},
         {},
         "ABC123 Aliquota 'I': is neither a tax code (T, N, F, ISS, CANC, DESC) nor a rate "
         "above 0 and below 100 with at most 2 decimals"},
        {{},
         {"INSERT INTO OrvekMestre VALUES ('2024-03-15', 'ABC123', '002', '2D', 251, 300, 43, 3, "
          "0, 98765.43, 'MP-20')"},
         "ABC123: OrvekMestre holds more than one row for this day and printer"},
        {{},
         {"INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'XYZ', 'T', 10)",
          "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'XYZ', 'N', 10)"},
         "XYZ: OrvekAnalitico holds rows for this day and printer, but OrvekMestre none"},
        {{},
         {"INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', '18.00', 0)"},
         "ABC123 Aliquota '18.00': a second row with the code 1800 for this day and printer"},
    };
    // SetUp is called again so each case starts from an empty database. Reassigning db destroys
    // the previous TestDatabase; otherwise the rows of earlier cases would add duplicates.
    for (const auto& c : cases) {
        SetUp();
        const SintegraBlock block = blockWith(c.changes, c.extra);
        // The refusal text doubles as the trace message, naming the failing case.
        const std::string input = c.refusal.toStdString();
        QStringList expected;
        for (int i = 0; i < c.rows; ++i)
            expected << day + c.refusal;
        EXPECT_EQ(problemLines(block.refusals), expected) << input;
        // Any refusal leaves records empty: the whole block is refused, not only the bad row.
        EXPECT_EQ(block.records, QByteArray()) << input;
    }
}

TEST_F(SintegraRows, TaxCodesAndRatesTakeTheirFourCharacters) {
    // VendaBruta is 1500.03, which is 1500 + 0.01 (CANC) + 0.02 (DESC) with the other amounts at
    // zero, so the sum check passes.
    const SintegraBlock block =
        blockWith({{"VendaBruta", "1500.03"}},
                  {"INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'T', 0)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'N', 0)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'F', 0)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'ISS', 0)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'CANC', 0.01)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', 'DESC', 0.02)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', '0.01', 0)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', '7.5', 0)",
                   "INSERT INTO OrvekAnalitico VALUES ('2024-03-15', 'ABC123', '99.99', 0)"});
    EXPECT_EQ(problemLines(block.refusals), QStringList());
    // The sum matches: no warning.
    EXPECT_EQ(problemLines(block.warnings), QStringList());
    QStringList codes;
    // mid(1) skips the 60M record; characters 31 to 46 of each 60A are the four-character code and
    // its 12-digit amount.
    for (const QString& line : recordLines(block.records).mid(1))
        codes << line.mid(31, 16);
    // Rates become hundredths in four digits (0.01 gives 0001, 7.5 gives 0750, 99.99 gives 9999).
    // Codes are left-aligned with blanks, and the row stored as T is filed as I. The records sort
    // by this field, so "I   " comes before "ISS " because a blank sorts before S.
    EXPECT_EQ(codes, (QStringList{"0001000000000000", "0750000000000000", "1800000000150000",
                                  "9999000000000000", "CANC000000000001", "DESC000000000002",
                                  "F   000000000000", "I   000000000000", "ISS 000000000000",
                                  "N   000000000000"}));
}

TEST_F(SintegraRows, EveryEcfCodeIsFiled) {
    // Each ECF code gets a fresh database, so one case's rows cannot affect the next.
    for (const char* code : {"'2B'", "'2C'", "'2D'"}) {
        SetUp();
        const SintegraBlock block = blockWith({{"ModeloFiscal", code}}, {});
        EXPECT_EQ(problemLines(block.refusals), QStringList()) << code;
        // Offset 34 follows the 31-character head and the three-digit equipment number; mid(1, 2)
        // strips the SQL quotes from the literal.
        EXPECT_EQ(block.records.mid(34, 2), QByteArray(code).mid(1, 2)) << code;
    }
}

TEST_F(SintegraRows, RecordsGoByDayThenSerialEachMasterFollowedByItsAnalyticRecords) {
    QStringList rows;
    // Stored in no particular order.
    for (const char* day : {"2024-03-16", "2024-03-15"}) {
        for (const char* serial : {"B", "A"}) {
            rows << QStringLiteral("INSERT INTO OrvekAnalitico VALUES ('%1', '%2', 'T', 1)")
                        .arg(QLatin1String(day), QLatin1String(serial))
                 << QStringLiteral("INSERT INTO OrvekMestre VALUES ('%1', '%2', '001', '2D', 1, "
                                   "2, 3, 1, 2, 9, 'M')")
                        .arg(QLatin1String(day), QLatin1String(serial))
                 << QStringLiteral("INSERT INTO OrvekAnalitico VALUES ('%1', '%2', '12', 1)")
                        .arg(QLatin1String(day), QLatin1String(serial));
        }
    }
    // Outside the range.
    rows << "INSERT INTO OrvekMestre VALUES ('2024-04-01', 'A', '001', '2D', 1, 2, 3, 1, 2, 9, "
            "'M')";
    ASSERT_TRUE(db->exec(rows));
    const SintegraBlock block =
        buildSintegraBlock(readSintegraRows(db->database(), kMarch1, kMarch31));
    EXPECT_EQ(problemLines(block.refusals), QStringList());
    QStringList keys;
    // The key is type and day (11 characters), the trimmed serial and, for a 60A (third character
    // 'A'), its trimmed code; trimmed() drops the blank a 60M key would end with.
    for (const QString& line : recordLines(block.records))
        keys << (line.left(11) + u' ' + line.mid(11, 20).trimmed() + u' ' +
                 (line[2] == u'A' ? line.mid(31, 4).trimmed() : QString()))
                    .trimmed();
    // '12' is filed as 1200 and 'T' as I. Within each day and serial the master comes first, then
    // its analytic records by code.
    EXPECT_EQ(keys, (QStringList{"60M20240315 A", "60A20240315 A 1200", "60A20240315 A I",
                                 "60M20240315 B", "60A20240315 B 1200", "60A20240315 B I",
                                 "60M20240316 A", "60A20240316 A 1200", "60A20240316 A I",
                                 "60M20240316 B", "60A20240316 B 1200", "60A20240316 B I"}));
}

} // namespace
