// Whole export runs over source rows that real shops produce by accident or malice: quotes and
// control characters, NULL serials, days with a time of day, years a two-digit short date cannot
// carry, numbers beyond any column. Each case runs twice on every back-end the environment
// offers: the first run writes each summary row once or refuses the row with a message that
// names it, the second writes nothing more, and nothing outside the summary tables changes.
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/AnalyticPass.h"
#include "export/ExportRun.h"
#include "export/MasterPass.h"
#include "export/RegionalSettings.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// Day-first pattern with a four-digit year, '/' between the parts and ',' as the decimal mark;
// most cases run under it, so every day carries its full year.
const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};
// Month-first pattern with a two-digit year, so only the days the yy pivot maps back to themselves
// survive a round trip; the cases show 1969-07-20 written '7/20/69' coming back as 2069-07-20 and
// 2070-01-01 as 1970-01-01.
const RegionalSettings kUnitedStates{QStringLiteral("m/d/yy"), u'/', u'.'};

// Ordered by day and serial so the dump compares row for row with a case's expected master rows
// regardless of the order the run inserted them.
const QString kMasterRows =
    QStringLiteral("SELECT Emissao, Serie, Equipamento, Reducoes, VendaBruta, ModeloECF FROM "
                   "OrvekMestre ORDER BY Emissao, Serie");
// TotalizadorParcial is a third sort key because one day and serial can hold several analytic
// rows.
const QString kAnalyticRows =
    QStringLiteral("SELECT Emissao, Serie, Aliquota, TotalizadorParcial FROM OrvekAnalitico "
                   "ORDER BY Emissao, Serie, TotalizadorParcial");

// The tails of the refusals that keep a row from being summarised again on every run.
const QString kNullSerial = QStringLiteral(
    "NULL: a summary row with no printer serial is never recognised by later runs, and each "
    "would write it again");
// Tail of the refusal for a day value that carries a time; value is the text as the source column
// holds it, time included, while the message prefix names the day alone.
QString withTime(const QString& value) {
    return QStringLiteral("'%1' carries a time of day: its summary row would be stored under the "
                          "day alone, which later runs do not recognise, and each would write it "
                          "again")
        .arg(value);
}
// Tail of the refusal for a day outside the two-digit year's hundred years, e.g. day 1969-07-20,
// written '7/20/69', stored 2069-07-20.
QString otherCentury(const QString& day, const QString& written, const QString& stored) {
    return QStringLiteral("%1 is written '%2' by the short date pattern m/d/yy and would be "
                          "stored as %3, which later runs do not recognise, and each would write "
                          "it again")
        .arg(day, written, stored);
}
// The cases pass the text the message is expected to quote: for the counter 1e999 that is
// '01e999', not the source text, whereas an amount or a rate is quoted as the source holds it.
QString notAFloat(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

// Beyond the largest double (some 309 digits), yet within what every engine's text column holds.
const QString kHugeAmount(1000, u'9');

// A text as an SQL literal, or NULL for a null text.
QString literal(const QString& text) {
    // Only a null QString becomes NULL; an empty but non-null text still yields the literal '', so
    // the cases pass QString() to get a NULL serial.
    if (text.isNull())
        return QStringLiteral("NULL");
    // Each quote is doubled, so A'B becomes 'A''B'; backslashes are left as they are, which the
    // backslash test relies on.
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// The day is pasted inside quotes without going through literal, so the callers pass only plain
// ISO days or timestamps.
QString item(const QString& day, const QString& serial, const QString& descricao,
             const QString& aliquota, const QString& valor) {
    return QStringLiteral("INSERT INTO BR_ITENS_RZ VALUES ('%1', %2, %3, %4, %5)")
        .arg(day, literal(serial), literal(descricao), literal(aliquota), literal(valor));
}

// A Z reduction with its four counter and total items.
QStringList reduction(const QString& day, const QString& serial, const QString& modelo = "M",
                      const QString& reducoes = "42", const QString& vendaBruta = "1.234,56") {
    // N_CAIXA '7', COO_INICIAL 100 and COO_FINAL 250 are fixed; with the default items the
    // expected master rows read Equipamento "007", Reducoes "42" and VendaBruta "1234.56" from
    // "1.234,56".
    return {QStringLiteral("INSERT INTO BR_REDUCAOZ VALUES ('%1', %2, '7', 100, 250, %3)")
                .arg(day, literal(serial), literal(modelo)),
            item(day, serial, "3. Contador de Reduções Z", "", reducoes),
            item(day, serial, "2. Contador de Reinício de Operação", "", "3"),
            item(day, serial, "2. VENDA BRUTA DIÁRIA", "", vendaBruta),
            item(day, serial, "1. TOTALIZADOR GERAL", "", "98.765,43")};
}

// Chooses the SQL type createSource gives both source day columns: DATE, or TIMESTAMP for the
// cases whose days carry a time.
enum class DayColumns { Date, Timestamp };
// Where a case runs: Sqlite runs it only on SQLite, Servers on every back-end except SQLite, Every
// on all of them.
enum class On { Every, Sqlite, Servers };

// One source scenario with what both runs must report and what the first must leave in the summary
// tables; an empty error means both runs must end without throwing.
struct HostileCase {
    const char* name;
    On on;
    DayColumns dayColumns;
    RegionalSettings settings;
    QStringList source;
    QString error; // the message both runs end with; empty when they succeed
    Rows master;   // OrvekMestre after the first run
    Rows analytic; // OrvekAnalitico after the first run
    // Each skipped row is ISO day, serial, description and reason; a NULL serial shows here as an
    // empty text.
    Rows skipped;  // what both runs report skipped: day, serial, item, reason
};

// A quote, a tab, CR LF, an ANSI escape sequence and DEL in one value, all of which must be stored
// unchanged as serial and summary key.
const QString kControls = QStringLiteral("A'B\tC\r\nD\x1b[31mE\x7f");

// Cases run in this order; the source tables are rebuilt only when dayColumns differs from the
// case before, so the Timestamp cases sit together and the tables are rebuilt rarely.
const HostileCase kCases[] = {
    {"quotes and control characters are stored as they are, once",
     On::Every,
     DayColumns::Date,
     kBrazil,
     reduction("2024-03-01", kControls, "x'); DELETE FROM Outra; --") +
         QStringList{item("2024-03-01", kControls, "ICMS 'dezoito'\t%", "18,00", "1,00")},
     {},
     {{"2024-03-01", kControls, "007", "42", "1234.56", "x'); DELETE FROM Outra; --"}},
     {{"2024-03-01", kControls, "18", "1"}},
     {}},
    {"a reduction with a NULL serial ends every run unwritten",
     On::Every,
     DayColumns::Date,
     kBrazil,
     {"INSERT INTO BR_REDUCAOZ VALUES ('2024-03-17', NULL, '1', 1, 2, 'M')"},
     "Z reduction of 2024-03-17, printer NULL, column SERIAL: " + kNullSerial,
     {},
     {},
     {}},
    {"an item with a NULL serial is reported on every run",
     On::Every,
     DayColumns::Date,
     kBrazil,
     reduction("2024-03-01", "A") +
         QStringList{item("2024-03-01", "A", "ICMS 18,00%", "18,00", "1,00"),
                     item("2024-03-01", QString(), "ICMS 7,00%", "7,00", "2,00")},
     {},
     {{"2024-03-01", "A", "007", "42", "1234.56", "M"}},
     {{"2024-03-01", "A", "18", "1"}},
     {{"2024-03-01", "", "ICMS 7,00%", "column Serial: " + kNullSerial}}},
    {"a reduction whose day carries a time ends every run unwritten",
     On::Every,
     DayColumns::Timestamp,
     kBrazil,
     reduction("2024-03-15 10:30:00", "A"),
     "Z reduction of 2024-03-15, printer 'A', column DATA_MOVIMENTO: " +
         withTime("2024-03-15 10:30:00"),
     {},
     {},
     {}},
    {"items whose day carries a time are reported; days at midnight are summarised once",
     On::Servers,
     DayColumns::Timestamp,
     kBrazil,
     reduction("2024-03-16 00:00:00", "A") +
         QStringList{item("2024-03-16 00:00:00", "A", "ICMS 7,00%", "7,00", "2,00"),
                     item("2024-03-15 10:30:00", "A", "ICMS 18,00%", "18,00", "1,00")},
     {},
     {{"2024-03-16", "A", "007", "42", "1234.56", "M"}},
     {{"2024-03-16", "A", "7", "2"}},
     {{"2024-03-15", "A", "ICMS 18,00%",
       "column Data_Movimento: " + withTime("2024-03-15 10:30:00")}}},
    {"a day written with a time at midnight is not the day itself to SQLite",
     On::Sqlite,
     DayColumns::Timestamp,
     kBrazil,
     reduction("2024-03-16 00:00:00", "A"),
     "Z reduction of 2024-03-16, printer 'A', column DATA_MOVIMENTO: " +
         withTime("2024-03-16 00:00:00"),
     {},
     {},
     {}},
    {"the first and last days a two-digit year carries are summarised once",
     On::Every,
     DayColumns::Date,
     kUnitedStates,
     reduction("1970-01-01", "A") + reduction("2069-12-31", "B") +
         QStringList{item("1970-01-01", "A", "ICMS 18", "18", "1,00"),
                     item("2069-12-31", "B", "ICMS 7.5", "7.5", "2,00")},
     {},
     {{"1970-01-01", "A", "007", "42", "1234.56", "M"},
      {"2069-12-31", "B", "007", "42", "1234.56", "M"}},
     {{"1970-01-01", "A", "18", "1"}, {"2069-12-31", "B", "7.5", "2"}},
     {}},
    {"a reduction before 1970 under a two-digit year ends every run unwritten",
     On::Every,
     DayColumns::Date,
     kUnitedStates,
     reduction("1969-07-20", "A"),
     "Z reduction of 1969-07-20, printer 'A', column DATA_MOVIMENTO: " +
         otherCentury("1969-07-20", "7/20/69", "2069-07-20"),
     {},
     {},
     {}},
    {"an item after 2069 under a two-digit year is reported on every run",
     On::Every,
     DayColumns::Date,
     kUnitedStates,
     {item("2070-01-01", "A", "ICMS 18", "18", "1,00")},
     {},
     {},
     {},
     {{"2070-01-01", "A", "ICMS 18",
       "column Data_Movimento: " + otherCentury("2070-01-01", "1/1/70", "1970-01-01")}}},
    {"a counter beyond any column ends every run; 1E308 is still a number",
     On::Every,
     DayColumns::Date,
     kBrazil,
     reduction("2024-03-01", "A", "M", "1E308") + reduction("2024-03-02", "B", "M", "1e999"),
     "Z reduction of 2024-03-02, printer 'B', column Reducoes: " + notAFloat("01e999"),
     {{"2024-03-01", "A", "007", "1e+308", "1234.56", "M"}},
     {},
     {}},
    {"an operation counter that is not a number ends every run",
     On::Sqlite,
     DayColumns::Date,
     kBrazil,
     {"INSERT INTO BR_REDUCAOZ VALUES ('2024-03-01', 'A', '7', 'cem', 250, 'M')"},
     "Z reduction of 2024-03-01, printer 'A': Column COO_INICIAL holds 'cem', which is not a "
     "32-bit integer",
     {},
     {},
     {}},
    {"an amount of a thousand digits ends every run",
     On::Every,
     DayColumns::Date,
     kBrazil,
     reduction("2024-03-01", "A", "M", "42", kHugeAmount),
     "Z reduction of 2024-03-01, printer 'A', column VendaBruta: " + notAFloat(kHugeAmount),
     {},
     {},
     {}},
    {"an item amount of a thousand digits is reported on every run",
     On::Every,
     DayColumns::Date,
     kBrazil,
     {item("2024-03-01", "A", "ICMS 18,00%", "18,00", kHugeAmount),
      item("2024-03-01", "B", "ICMS 7,00%", "7,00", "2,00")},
     {},
     {},
     {{"2024-03-01", "B", "7", "2"}},
     {{"2024-03-01", "A", "ICMS 18,00%", "column Valor: " + notAFloat(kHugeAmount)}}},
    {"a rate beyond any column ends every run",
     On::Every,
     DayColumns::Date,
     kBrazil,
     {item("2024-03-01", "A", "ICMS ?", "1e999", "1,00")},
     "Item 'ICMS ?' of 2024-03-01, printer 'A', column Aliquota: " + notAFloat("1e999"),
     {},
     {},
     {}},
};

// Turns a report's skipped items into Rows of the same shape as HostileCase::skipped so they
// compare with EXPECT_EQ.
Rows skippedRows(const ExportReport& report) {
    Rows rows;
    for (const SkippedItem& item : report.skipped)
        rows.push_back({item.day.toString(Qt::ISODate), item.serial, item.descricao, item.reason});
    return rows;
}

// Runs each case against one back-end, with the mestre and analitico queries configured once and
// reused by every run.
class HostileSource : public testing::TestWithParam<TestBackend> {
protected:
    // Back-ends the environment does not offer are skipped rather than failed.
    void SetUp() override {
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        for (TQuery* query : {&mestre, &analitico})
            query->setDatabase(&db->database());
        configureQOrvekMestre(mestre);
        configureQOrvekAnalitico(analitico);
        // A table of the shop's own, which no run may touch.
        db->exec({"CREATE TABLE Outra (Nome VARCHAR(20))", "INSERT INTO Outra VALUES ('fica')"});
    }

    // Source tables with day columns of that type and room for very long values.
    void createSource(DayColumns columns) {
        // The connection under test opens again when the next run needs it.
        db->database().close();
        // Both source tables share the one day type chosen here.
        const QString day = columns == DayColumns::Date ? "DATE" : "TIMESTAMP";
        // The widths fit the values the cases write: 40 for the 40-character serial, 60 for the
        // 60-quote model and 1200 for the 1000-digit amount.
        db->exec({"DROP TABLE BR_REDUCAOZ", "DROP TABLE BR_ITENS_RZ",
                  QStringLiteral("CREATE TABLE BR_REDUCAOZ (DATA_MOVIMENTO %1, SERIAL VARCHAR(40), "
                                 "N_CAIXA VARCHAR(20), COO_INICIAL INTEGER, COO_FINAL INTEGER, "
                                 "MODELO VARCHAR(60))")
                      .arg(day),
                  QStringLiteral("CREATE TABLE BR_ITENS_RZ (Data_Movimento %1, Serial VARCHAR(40), "
                                 "Descricao VARCHAR(80), Aliquota VARCHAR(20), "
                                 "Valor VARCHAR(1200))")
                      .arg(day)});
    }

    // Everything outside the summary tables.
    Rows others() {
        // Dumps both source tables and Outra so a later dump shows whether a run changed anything
        // beyond the summary tables.
        Rows rows;
        for (const char* table : {"BR_REDUCAOZ", "BR_ITENS_RZ", "Outra"}) {
            const Rows some = db->rows(QStringLiteral("SELECT * FROM %1").arg(table));
            rows.insert(rows.end(), some.begin(), some.end());
        }
        return rows;
    }

    // Either the error text is set and report keeps its default, or the run returned and error
    // stays empty.
    struct Outcome {
        QString error;
        ExportReport report;
    };
    // A RuntimeError is caught so its message can be compared; the window from 1960 to 2079 holds
    // every day the cases use, including 1969 and 2070.
    Outcome run(const RegionalSettings& settings) {
        Outcome outcome;
        try {
            outcome.report = runExport({db->database(), mestre, analitico, contarRegistro},
                                       QDate(1960, 1, 1), QDate(2079, 12, 31), settings);
        } catch (const RuntimeError& error) {
            outcome.error = error.message();
        }
        return outcome;
    }

    std::unique_ptr<TestDatabase> db;
    TQuery mestre;
    TQuery analitico;
    TContarRegistro contarRegistro;
};

TEST_P(HostileSource, EachRowIsSummarisedOnceOrRefusedByNameAndNothingElseChanges) {
    // Its cases widen text columns beyond the 255 characters of a Paradox Alpha field.
    if (GetParam() == TestBackend::Paradox)
        GTEST_SKIP() << "a Paradox Alpha field holds at most 255 characters";
    // SQLite decides which of the Sqlite and Servers cases run here.
    const bool sqlite = GetParam() == TestBackend::Sqlite;
    // Empty at first, so the first case always builds the source tables.
    std::optional<DayColumns> columns;
    for (const HostileCase& c : kCases) {
        // Skips the cases meant for the other kind of back-end.
        if ((c.on == On::Sqlite && !sqlite) || (c.on == On::Servers && sqlite))
            continue;
        SCOPED_TRACE(c.name);
        if (columns != c.dayColumns) {
            createSource(c.dayColumns);
            columns = c.dayColumns;
        }
        // Source and summary tables start empty for each case; Outra is kept so that others()
        // shows whether any run touched it.
        db->exec({"DELETE FROM BR_REDUCAOZ", "DELETE FROM BR_ITENS_RZ", "DELETE FROM OrvekMestre",
                  "DELETE FROM OrvekAnalitico"});
        ASSERT_TRUE(db->exec(c.source));
        // Snapshot taken after the source rows go in, compared once both runs are over.
        const Rows before = others();

        // The first run writes each summary row or refuses it with the expected message and
        // skipped list.
        const Outcome first = run(c.settings);
        EXPECT_EQ(first.error, c.error);
        EXPECT_EQ(db->rows(kMasterRows), c.master);
        EXPECT_EQ(db->rows(kAnalyticRows), c.analytic);
        EXPECT_EQ(skippedRows(first.report), c.skipped);

        // The second run must recognise what the first wrote: no rows written, the same error and
        // skips, and unchanged summary tables.
        const Outcome second = run(c.settings);
        EXPECT_EQ(second.error, c.error);
        EXPECT_EQ(second.report.masterRows, 0);
        EXPECT_EQ(second.report.analyticRows, 0);
        EXPECT_EQ(skippedRows(second.report), c.skipped);
        EXPECT_EQ(db->rows(kMasterRows), c.master);
        EXPECT_EQ(db->rows(kAnalyticRows), c.analytic);
        EXPECT_EQ(others(), before);
    }
}

// Backslashes beside quotes are ordinary characters to every engine, also on a PostgreSQL
// database whose default reads \' as an escaped quote (an older server's default, or a
// DBA's choice): each session of the tool says how it quotes.
TEST_P(HostileSource, BackslashesAndQuotesAreStoredAsTheSourceHoldsThem) {
    // 39 'S' and a backslash fill SERIAL's 40 characters, with the backslash right before the
    // literal's closing quote; 60 quotes fill MODELO and become 120 in the SQL text.
    const QString fullSerial = QString(39, u'S') + u'\\';
    const QString fullModel = QString(60, u'\'');
    const struct {
        QString serial;
        QString model;
    } values[] = {
        {"\\", "\\'"}, {"'", "\\\\"}, {"\\'", "'"}, {"\\\\", "\\"}, {fullSerial, fullModel},
    };
    QStringList source;
    Rows master;
    for (const auto& v : values) {
        source += reduction("2024-03-01", v.serial, v.model);
        master.push_back({"2024-03-01", v.serial, "007", "42", "1234.56", v.model});
    }
    // Sorted by serial because the dump below has no ORDER BY and is sorted the same way before
    // comparing.
    std::sort(master.begin(), master.end(),
              [](const QStringList& a, const QStringList& b) { return a[1] < b[1]; });
    ASSERT_TRUE(db->exec(source));
    // Only on the ODBC back-end, whose SQL here is PostgreSQL's: the database default is turned
    // off so each new session reads a backslash before a quote as an escape.
    if (GetParam() == TestBackend::Odbc) {
        ASSERT_TRUE(db->exec(QStringLiteral(
            "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET standard_conforming_strings = "
            "off', current_database()); END $$")));
        // New sessions take the database's setting.
        db->database().close();
        // Closing the setup connection makes the SHOW below open a new session that takes the
        // changed default; the second close drops that session too.
        db->closeSetupConnection();
        ASSERT_EQ(db->rows(QStringLiteral("SHOW standard_conforming_strings")), (Rows{{"off"}}));
        db->closeSetupConnection();
    }
    // All five reductions must be written even though the session began with
    // standard_conforming_strings off.
    const Outcome first = run(kBrazil);
    EXPECT_EQ(first.error, QString());
    EXPECT_EQ(first.report.masterRows, 5);
    Rows stored = db->rows(QStringLiteral("SELECT Emissao, Serie, Equipamento, Reducoes, "
                                          "VendaBruta, ModeloECF FROM OrvekMestre"));
    std::sort(stored.begin(), stored.end(),
              [](const QStringList& a, const QStringList& b) { return a[1] < b[1]; });
    EXPECT_EQ(stored, master);
    // The second run recognises every row it wrote.
    const Outcome second = run(kBrazil);
    EXPECT_EQ(second.error, QString());
    EXPECT_EQ(second.report.masterRows, 0);
}

// Every test of the fixture runs once per back-end, named by TestBackendName.
INSTANTIATE_TEST_SUITE_P(Backends, HostileSource, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

} // namespace
