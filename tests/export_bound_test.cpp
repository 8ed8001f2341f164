// The inserts of the passes stored with their values bound and stored as their literal text must
// be the same rows, value for value and type for type, on every back-end.

#include "db/Backend.h"
#include "db/BoundStatement.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/AnalyticPass.h"
#include "export/MasterPass.h"
#include "export/RegionalSettings.h"
#include "export/StatementSink.h"
#include "export/ValueText.h"
#include "support/TestDatabase.h"

#include <QDate>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};

BoundValue text(const char* value) {
    return {QString::fromUtf8(value), 0, {}};
}
BoundValue integer(qint32 value) {
    return {QString(), value, {}};
}
BoundValue day(int dayOfMonth) {
    const QDate date(2024, 3, dayOfMonth);
    return {dateText(date, kBrazil), 0, date};
}

struct Insert {
    const StatementShape* shape;
    BoundRow row;
};

// Each row has a serial of its own, so that the dumps order them alike.
std::vector<Insert> inserts() {
    const StatementShape* const master = &masterShape();
    const StatementShape* const code = &analyticCodeShape();
    const StatementShape* const rate = &analyticRateShape();
    return {
        {master,
         {day(1), text("M1"), text("001"), text("2D"), integer(100), integer(250), text("42"),
          text("3"), text("01234.56"), text("098765.43"), text("IMPRESSÃO Ç")}},
        // The largest amounts the columns hold, a counter beyond 64-bit integers, the extreme
        // integers, quotes and an empty text.
        {master,
         {day(2), text("M2'Q"), text(""), text("2D"), integer(-2147483647 - 1), integer(2147483647),
          text("1.5E16"), text("7.5"), text("09999999999999999.99"), text("0999999999999999"),
          text("D'OR")}},
        // A zero-prefixed negative amount is an expression the engine computes: sent as text.
        {master,
         {day(3), text("M3"), text("003"), text("2D"), integer(0), integer(-1), text("0"),
          text("1E-5"), text("0-5.00"), text("0-9999999999999999.99"), text("")}},
        {rate, {day(1), text("A1"), text("18"), text("1234.56")}},
        {rate, {day(1), text("A2"), text("7.5"), text("-5.00")}},
        {rate, {day(1), text("A3"), text("1.5E16"), text("9999999999999999.99")}},
        {rate, {day(1), text("A4"), text("0"), text("-9999999999999999.99")}},
        {rate, {day(1), text("A5"), text("1E-5"), text("-0.00")}},
        {rate, {day(1), text("A6"), text("12.25"), text("0.5")}},
        {code, {day(2), text("A7"), text("T"), text("0")}},
        {code, {day(2), text("A8"), text("CANC"), text("3")}},
    };
}

class ExportBound : public testing::TestWithParam<TestBackend> {
protected:
    void SetUp() override {
        if (!testBackendAvailable(GetParam()))
            GTEST_SKIP() << testBackendMissing(GetParam());
        db = std::make_unique<TestDatabase>(GetParam());
        db->database().setDayTextPattern(kBrazil.shortDatePattern, kBrazil.dateSeparator);
    }

    // Writes every insert in one transaction, as its literal text or bound through the sink,
    // and returns the ordered dumps of both tables, with SQLite's storage classes.
    Rows write(bool bound) {
        TDatabase& database = db->database();
        database.open();
        database.startTransaction();
        TQuery qComando;
        qComando.setObjectName(QStringLiteral("QComando"));
        qComando.setDatabase(&database);
        qComando.setDatabaseName(database.databaseName());
        ExecutingSink sink(database);
        // Engines refuse some of the values (a rate too long for the column, an amount beyond
        // what a file field keeps): the same rows, with the same message, on both paths.
        Rows refused;
        for (const Insert& insert : inserts()) {
            const QString serial = insert.row[1].text;
            if (bound) {
                sink.sendBound(
                    qComando, *insert.shape, insert.row,
                    [&refused, serial](const RuntimeError* rejection) {
                        if (rejection)
                            refused.push_back({serial, rejection->message()});
                    });
            } else {
                try {
                    database.backend().execute(insert.shape->render(insert.row), {});
                } catch (const RuntimeError& rejection) {
                    refused.push_back({serial, rejection.message()});
                }
            }
        }
        sink.flush();
        database.commit();
        Rows dump = tableDump(masterShape());
        const Rows analytic = tableDump(analyticRateShape());
        dump.insert(dump.end(), analytic.begin(), analytic.end());
        dump.insert(dump.end(), refused.begin(), refused.end());
        db->exec({QStringLiteral("DELETE FROM OrvekMestre"),
                  QStringLiteral("DELETE FROM OrvekAnalitico")});
        return dump;
    }

    Rows tableDump(const StatementShape& shape) {
        QStringList columns;
        for (const QString& column : shape.columns()) {
            if (GetParam() == TestBackend::Sqlite)
                columns.append(QStringLiteral("typeof(%1)").arg(column));
            columns.append(column);
        }
        return db->rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY Serie")
                            .arg(columns.join(QStringLiteral(", ")), shape.table()));
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_P(ExportBound, BoundRowsAreStoredAsTheirLiteralTexts) {
    const Rows asText = write(false);
    ASSERT_GE(asText.size(), inserts().size());
    EXPECT_EQ(write(true), asText);
}

TEST_P(ExportBound, RatesAreStoredAsTheEnginesTextOfTheNumber) {
    // The rates go into a text column unquoted: what is stored is the engine's own text of the
    // number, which the bound path must not replace by the digits as written.
    const char* large = nullptr;
    switch (GetParam()) {
    case TestBackend::Sqlite:
    case TestBackend::Paradox:
        large = "1.5e+16";
        break;
    case TestBackend::Odbc:
        large = "15000000000000000";
        break;
    case TestBackend::Firebird:
        GTEST_SKIP() << "Firebird writes a double in a form of its own";
    }
    TDatabase& database = db->database();
    database.open();
    database.startTransaction();
    TQuery qComando;
    qComando.setDatabase(&database);
    qComando.setDatabaseName(database.databaseName());
    ExecutingSink sink(database);
    for (const char* rate : {"18", "7.5", "1.5E16"})
        sink.sendBound(qComando, analyticRateShape(), {day(9), text(rate), text(rate), text("1")},
                       [](const RuntimeError* rejection) { ASSERT_EQ(rejection, nullptr); });
    sink.flush();
    database.commit();
    EXPECT_EQ(db->rows("SELECT Serie, Aliquota FROM OrvekAnalitico ORDER BY Serie"),
              (Rows{{"1.5E16", large}, {"18", "18"}, {"7.5", "7.5"}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ExportBound, testing::ValuesIn(allTestBackends()),
                         TestBackendName());

TEST(StatementShape, RendersTheLiteralTextAndItsLines) {
    BoundRow row{day(5), text("O'B"), text("1.5E16"), text("-5.00")};
    const QString expected = QStringLiteral(
        "INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) Values(\r\n"
        "'05/03/2024', 'O''B'\r\n"
        ", 1.5E16\r\n"
        ", -5.00)\r\n");
    EXPECT_EQ(analyticRateShape().render(row), expected);
    EXPECT_EQ(analyticRateShape().renderLines(row).join(QStringLiteral("\r\n")) +
                  QStringLiteral("\r\n"),
              expected);
    // A line break inside a value stays inside its line.
    row[1] = text("A\r\nB");
    EXPECT_EQ(analyticRateShape().renderLines(row).size(), 4);
    EXPECT_EQ(analyticRateShape().parameterised(),
              QStringLiteral("INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, "
                             "TotalizadorParcial) Values(\r\n?, ?\r\n, ?\r\n, ?)\r\n"));
}

TEST(StatementShape, OnlyPlainNumbersAreBound) {
    const struct {
        const char* text;
        bool plain;
    } cases[] = {
        {"0", true},         {"-5.00", true},   {"01234.56", true}, {"1.5E16", true},
        {"1E-5", true},      {"1.5e+16", true}, {".5", true},       {"5.", true},
        {"0-5.00", false},   {"1,5E16", false}, {"", false},        {"-", false},
        {"1E", false},       {"1.5E+", false},  {"INF", false},     {"NAN", false},
        {" 1", false},       {"1 ", false},     {"+1", false},      {"1.2.3", false},
        {"1); DROP", false}, {"1500,5", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatementShape::isPlainNumber(QString::fromUtf8(c.text)), c.plain) << c.text;
}

} // namespace
