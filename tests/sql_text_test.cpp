// The SQL text the engines receive, and the schema scripts split into statements.
#include "db/DayTextTables.h"
#include "db/Schema.h"
#include "db/SqlText.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// toPositional replaces each :name outside single- or double-quoted text with ?, and lists the
// names in order with repeats kept. A doubled quote does not end the text, and x::int and :1 are
// left as they are.
TEST(SqlText, FindsParametersOutsideQuotedText) {
    struct Case {
        const char* sql;
        const char* positional;
        QStringList names;
    };
    const Case cases[] = {
        {"WHERE D BETWEEN :Inicio AND :Final", "WHERE D BETWEEN ? AND ?", {"Inicio", "Final"}},
        {"WHERE A = ':x' AND B = :y", "WHERE A = ':x' AND B = ?", {"y"}},
        {"WHERE A = 'it''s :x' AND B = :y", "WHERE A = 'it''s :x' AND B = ?", {"y"}},
        {"SELECT \"a:b\" FROM T WHERE C = :_c1", "SELECT \"a:b\" FROM T WHERE C = ?", {"_c1"}},
        {"WHERE A = :p OR B = :p", "WHERE A = ? OR B = ?", {"p", "p"}},
        {"SELECT x::int, '12:30', :1", "SELECT x::int, '12:30', :1", {}},
    };
    // The SQL text is the trace message, naming the failing case.
    for (const Case& c : cases) {
        const PositionalSql result = toPositional(QString::fromLatin1(c.sql));
        EXPECT_EQ(result.text, QString::fromLatin1(c.positional)) << c.sql;
        EXPECT_EQ(result.paramNames, c.names) << c.sql;
    }
}

TEST(SqlText, JoinsEachLineWithCrLf) {
    // Every line, the last and empty ones included, ends in CR LF; no lines give an empty string.
    EXPECT_EQ(joinSqlLines({"a", "", "b"}), QStringLiteral("a\r\n\r\nb\r\n"));
    EXPECT_EQ(joinSqlLines({}), QString());
}

TEST(SchemaScript, SplitsStatementsObjectsAndTerminators) {
    // Each "-- object:" comment starts an object. Other comment lines are dropped, even inside a
    // statement, and terminators are stripped whether LF or CR LF follows. SET TERM switches the
    // terminator to ^, so the ';' inside the function body stays.
    const QString script = QStringLiteral("-- a comment\n"
                                          "-- object: T\n"
                                          "CREATE TABLE T (\n"
                                          "    -- inside\n"
                                          "    A INTEGER\n"
                                          ");\r\n"
                                          "CREATE INDEX I ON T (A);\n"
                                          "\n"
                                          "-- object: F\n"
                                          "SET TERM ^ ;\n"
                                          "CREATE FUNCTION F RETURNS INT AS\n"
                                          "BEGIN\n"
                                          "    RETURN 1;\n"
                                          "END^\n"
                                          "SET TERM ; ^\n");
    const std::vector<SchemaObject> objects = parseSchemaScript(script);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].name, QStringLiteral("T"));
    EXPECT_EQ(objects[0].statements,
              QStringList({"CREATE TABLE T (\n    A INTEGER\n)", "CREATE INDEX I ON T (A)"}));
    EXPECT_EQ(objects[1].name, QStringLiteral("F"));
    EXPECT_EQ(objects[1].statements,
              QStringList({"CREATE FUNCTION F RETURNS INT AS\nBEGIN\n    RETURN 1;\nEND"}));
}

// Every dialect must list the four tables, and no object may have an empty statement list.
TEST(SchemaScript, EveryEngineCreatesTheFourTables) {
    for (SchemaDialect dialect :
         {SchemaDialect::Sqlite, SchemaDialect::Paradox, SchemaDialect::Firebird,
          SchemaDialect::PostgreSql, SchemaDialect::SqlServer}) {
        QStringList names;
        for (const SchemaObject& object : schemaObjects(dialect)) {
            EXPECT_FALSE(object.statements.isEmpty()) << object.name.toStdString();
            names << object.name;
        }
        // The enum is printed as int because gtest has no printer for SchemaDialect.
        for (const char* table : {"BR_REDUCAOZ", "BR_ITENS_RZ", "OrvekMestre", "OrvekAnalitico"})
            EXPECT_TRUE(names.contains(QLatin1String(table))) << table << " " << int(dialect);
    }
}

// The inserts whose day text an engine must convert, and texts that only look like them.
TEST(DayTextTables, FindsTheTargetOfAnInsert) {
    struct Case {
        const char* sql;
        const char* target;
    };
    // The target is matched whatever its case, after leading CR LF and blanks. A longer name,
    // another table, an insert after a first statement or an insert without VALUES gives an empty
    // target.
    const Case cases[] = {
        {"INSERT INTO OrvekMestre (Emissao) VALUES ('14/03/2024')", "OrvekMestre"},
        {"\r\n  insert\r\ninto orvekanalitico(Emissao) VALUES ('14/03/2024')", "orvekanalitico"},
        {"INSERT INTO OrvekMestreAntigo (Emissao) VALUES ('14/03/2024')", ""},
        {"INSERT INTO BR_REDUCAOZ VALUES ('2024-03-14', 'A', '1', 1, 2, 'x')", ""},
        {"SELECT 1; INSERT INTO OrvekMestre (Emissao) VALUES ('14/03/2024')", ""},
        {"INSERT INTO OrvekMestre", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dayTextInsertTarget(QString::fromLatin1(c.sql)), QString::fromLatin1(c.target))
            << c.sql;
}

// A name goes into a statement as one identifier whatever it holds: a quote inside is doubled,
// so it can neither end the name early nor start text of its own.
TEST(QuotedIdentifier, DoublesQuotesInside) {
    // An empty name still becomes a quoted pair, and the injection text stays one identifier
    // because its quote is doubled.
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {
        {"Emissao", "\"Emissao\""},
        {"orvek_day_OrvekMestre", "\"orvek_day_OrvekMestre\""},
        {"a\"b", "\"a\"\"b\""},
        {"\"; DROP TABLE x; --", "\"\"\"; DROP TABLE x; --\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quotedIdentifier(QString::fromLatin1(c.name)), QString::fromLatin1(c.quoted))
            << c.name;
}

} // namespace
