// The embedded default's own machinery: inserts run through cached statements of their shape
// store and refuse exactly what their literal text would, and its connections are Qt SQL ones
// that never create a database and leave nothing registered once closed.
#include "db/Database.h"
#include "db/LiteralStatement.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/sqlite/SqliteConnection.h"
#include "db/sqlite/SqliteStatementCache.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace {

// The same statement, with a comment that makes the layer run it as SQLite compiles the text.
QString plainPath(const QString& sql) {
    // splitLiterals rejects this text (see the ASSERT_FALSE below), so the same statement takes
    // the path that compiles the whole text, giving the reference each cached insert is measured
    // against.
    return sql + QStringLiteral("\r\n-- plain path");
}

// True when the statement can be split into a shape and its literals, which is the route through
// the statement cache.
bool simple(const QString& sql) {
    LiteralStatement statement;
    return splitLiterals(sql.toUtf8(), statement);
}

class SqliteStatements : public testing::Test {
protected:
    void SetUp() override { db = std::make_unique<TestDatabase>(TestBackend::Sqlite); }

    // Runs a statement query through the layer: empty when it succeeded, else the message.
    QString run(const QString& sql) {
        TQuery statement;
        statement.setDatabase(&db->database());
        // The statement text is a single-line list, as the query's sql() holds it.
        statement.sql() = QStringList{sql};
        try {
            statement.execSQL();
        } catch (const RuntimeError& error) {
            return error.message();
        }
        return {};
    }

    std::unique_ptr<TestDatabase> db;
};

TEST_F(SqliteStatements, CachedInsertsStoreWhatTheirLiteralTextStores) {
    // One column of each affinity (INTEGER, TEXT, NUMERIC, REAL and none), so each literal is
    // tested against every conversion SQLite applies on storing.
    const QString columns = QStringLiteral("(k INTEGER, tx TEXT, i INTEGER, n NUMERIC, r REAL, b)");
    ASSERT_TRUE(db->exec({QStringLiteral("CREATE TABLE Cached") + columns,
                          QStringLiteral("CREATE TABLE Plain") + columns}));
    // Edge cases for storing: day text, a doubled quote, empty text, blanks around digits, hex and
    // exponent text, integers at and beyond the 64-bit range, infinities, subnormals, over-long
    // mantissas and expressions.
    const QStringList values = {
        QStringLiteral("'15/03/2024'"),
        QStringLiteral("'AB''C'"),
        QStringLiteral("''"),
        QStringLiteral("'1.50'"),
        QStringLiteral("' 12 '"),
        QStringLiteral("'12'"),
        QStringLiteral("'0x10'"),
        QStringLiteral("'1e3'"),
        QStringLiteral("'SUBSTITUIÇÃO'"),
        QStringLiteral("'a\r\nb'"),
        QStringLiteral("0"),
        QStringLiteral("0007"),
        QStringLiteral("-5"),
        QStringLiteral("2147483648"),
        QStringLiteral("9223372036854775807"),
        QStringLiteral("-9223372036854775807"),
        QStringLiteral("99999999999999999999"),
        QStringLiteral("-18446744073709551616"),
        QStringLiteral("0.0"),
        QStringLiteral("1.5"),
        QStringLiteral("01234.56"),
        QStringLiteral("0-5.00"),
        QStringLiteral("-5.00"),
        QStringLiteral("5."),
        QStringLiteral(".5"),
        QStringLiteral("1e5"),
        QStringLiteral("1.5E+16"),
        QStringLiteral("2.5e-3"),
        QStringLiteral("0.1"),
        QStringLiteral("0.30000000000000004"),
        QStringLiteral("9007199254740993.0"),
        QStringLiteral("1.7976931348623157e308"),
        QStringLiteral("1e309"),
        QStringLiteral("-1e309"),
        QStringLiteral("4.9e-324"),
        QStringLiteral("2.2250738585072011e-308"),
        QStringLiteral("123456789012345678901234567890.5"),
        QStringLiteral("1.00000000000000011102230246251565404236316680908203125"),
        // A literal has no affinity: compared with text, the text is not read as a number.
        QStringLiteral("'1.50' = 1.5"),
        QStringLiteral("1.5 || ''"),
        QStringLiteral("2 * -1.5"),
        QStringLiteral("'12' + 0.5"),
    };
    // %2 is the row key, and every %3 takes the same literal, so one value is tried in all five
    // columns at once.
    const QString insert =
        QStringLiteral("INSERT INTO %1(k, tx, i, n, r, b) VALUES(%2, %3, %3, %3, %3, %3)");
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QString cached = insert.arg(QStringLiteral("Cached")).arg(k).arg(values[k]);
        // ASSERT first, so a value that would not take the cached route stops the test rather than
        // compare two plain runs.
        ASSERT_TRUE(simple(cached)) << values[k].toStdString();
        EXPECT_EQ(run(cached), QString()) << values[k].toStdString();
    }
    // Every insert into Cached ran as a prepared statement of the writer connection.
    EXPECT_EQ(run(QStringLiteral("CREATE TABLE Prepared AS SELECT sum(run) AS Runs FROM "
                                 "sqlite_stmt WHERE sql LIKE 'INSERT INTO Cached%'")),
              QString());
    // sqlite_stmt lists the statements of the connection it is queried on, and its run column
    // counts executions. Querying it through run keeps that connection, and the result goes into a
    // table because run returns only a message. The sum must equal the number of values.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT Runs FROM Prepared")),
              (Rows{{QString::number(values.size())}}));
    for (qsizetype k = 0; k < values.size(); ++k) {
        const QString plain = plainPath(insert.arg(QStringLiteral("Plain")).arg(k).arg(values[k]));
        // Each plain insert must miss the cache, or the comparison below would compare a path with
        // itself.
        ASSERT_FALSE(simple(plain)) << values[k].toStdString();
        EXPECT_EQ(run(plain), QString()) << values[k].toStdString();
    }
    const QString stored =
        QStringLiteral("SELECT typeof(tx) || ' ' || quote(tx), typeof(i) || ' "
                       "' || quote(i), typeof(n) || ' ' || quote(n), typeof(r) "
                       "|| ' ' || quote(r), typeof(b) || ' ' || quote(b) FROM %1 "
                       "ORDER BY k");
    // typeof with quote records both storage class and exact value, so a REAL 12.0 and an INTEGER
    // 12 differ.
    const Rows cachedRows = db->rows(stored.arg(QStringLiteral("Cached")));
    const Rows plainRows = db->rows(stored.arg(QStringLiteral("Plain")));
    ASSERT_EQ(cachedRows.size(), size_t(values.size()));
    ASSERT_EQ(plainRows.size(), size_t(values.size()));
    // Row k of each table holds value k, since both are ordered by k.
    for (qsizetype k = 0; k < values.size(); ++k)
        EXPECT_EQ(cachedRows[k], plainRows[k]) << values[k].toStdString();
}

TEST_F(SqliteStatements, RefusalsReadAsForTheTextSent) {
    // The first insert of 1 is compiled and run here, so the duplicate case below fails as a
    // cached statement runs, not as it is prepared.
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE Unico(k INTEGER UNIQUE)")));
    // Compiled and cached before the case that fails when it runs.
    ASSERT_EQ(run(QStringLiteral("INSERT INTO Unico(k) VALUES(1)")), QString());
    struct Case {
        const char* sql;
        const char* message;
    };
    // Messages are as SQLite words them for the text, plus the layer's own day check; the day case
    // has a day that does not exist in February.
    const Case cases[] = {
        {"INSERT INTO Ausente VALUES(1, 'a')", "no such table: Ausente"},
        {"INSERT INTO Unico(k) VALUES(1 'a')", "near \"'a'\": syntax error"},
        {"INSERT INTO Unico(k) VALUES(1, 2.5)", "2 values for 1 columns"},
        {"INSERT INTO Unico(k) VALUES(1)", "UNIQUE constraint failed: Unico.k"},
        {"INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) "
         "VALUES('31/02/2024', 'X', '17', 1.5)",
         "'31/02/2024' is not a day written as dd/mm/yyyy"},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromUtf8(c.sql);
        ASSERT_TRUE(simple(sql)) << c.sql;
        // Both paths must give the same message, cached shape and plain text alike.
        EXPECT_EQ(run(sql), QString::fromUtf8(c.message)) << c.sql;
        EXPECT_EQ(run(plainPath(sql)), QString::fromUtf8(c.message)) << c.sql;
    }
    // A statement that failed as it ran is ready for the next values.
    EXPECT_EQ(run(QStringLiteral("INSERT INTO Unico(k) VALUES(2)")), QString());
    EXPECT_EQ(db->rows(QStringLiteral("SELECT k FROM Unico ORDER BY k")), (Rows{{"1"}, {"2"}}));
}

// Text that ended one statement and began another (a quote the quoting missed, say) is refused
// whole: neither statement runs.
TEST_F(SqliteStatements, ATextWithASecondStatementIsRefusedAndNothingRuns) {
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE Alvo(k INTEGER, t TEXT)")));
    struct Case {
        const char* sql;
        const char* message; // empty when it runs
    };
    // Everything after the first statement is named in the message, even text that would not
    // compile. A trailing semicolon, blanks or comments alone still count as one statement.
    const Case cases[] = {
        {"INSERT INTO Alvo VALUES(1, 'a'); DELETE FROM Alvo",
         "The statement text holds a second statement, which is not run: DELETE FROM Alvo"},
        {"INSERT INTO Alvo VALUES(1, 'a');DROP TABLE Alvo;",
         "The statement text holds a second statement, which is not run: DROP TABLE Alvo;"},
        {"INSERT INTO Alvo VALUES(1, 'a'); INSERT INTO Alvo VALUES(2, 'b') -- plain",
         "The statement text holds a second statement, which is not run: INSERT INTO Alvo "
         "VALUES(2, 'b') -- plain"},
        // What follows need not compile to be refused.
        {"INSERT INTO Alvo VALUES(1, 'a'); garbage",
         "The statement text holds a second statement, which is not run: garbage"},
        // Only a semicolon, blanks or comments after the statement: one statement.
        {"INSERT INTO Alvo VALUES(3, 'c'); -- plain", ""},
        {"INSERT INTO Alvo VALUES(4, 'd');\r\n /* note */ ;", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(QString::fromUtf8(c.sql)), QString::fromUtf8(c.message)) << c.sql;
    // Rows 1 and 2 are missing, so neither the insert nor the statement after it ran for any
    // refused text.
    EXPECT_EQ(db->rows(QStringLiteral("SELECT k, t FROM Alvo ORDER BY k")),
              (Rows{{"3", "c"}, {"4", "d"}}));
}

TEST_F(SqliteStatements, OneShapeFollowsTheSchemaAndTheDayPattern) {
    ASSERT_TRUE(db->exec(QStringLiteral("CREATE TABLE Valor(k INTEGER, v INTEGER)")));
    const QString insert = QStringLiteral("INSERT INTO Valor(k, v) VALUES(%1, '%2')");
    // v is INTEGER here, so the text '5' is stored as an integer.
    EXPECT_EQ(run(insert.arg(1).arg(5)), QString());
    EXPECT_EQ(db->rows(QStringLiteral("SELECT typeof(v) FROM Valor")), (Rows{{"integer"}}));
    // Changed by another connection, then through the layer itself.
    ASSERT_TRUE(db->exec({QStringLiteral("DROP TABLE Valor"),
                          QStringLiteral("CREATE TABLE Valor(k INTEGER, v TEXT)")}));
    EXPECT_EQ(run(insert.arg(2).arg(6)), QString());
    EXPECT_EQ(run(QStringLiteral("ALTER TABLE Valor ADD COLUMN w REAL DEFAULT 1")), QString());
    EXPECT_EQ(run(insert.arg(3).arg(7)), QString());
    EXPECT_EQ(db->rows(QStringLiteral("SELECT k, typeof(v), quote(w) FROM Valor ORDER BY k")),
              (Rows{{"2", "text", "1.0"}, {"3", "text", "1.0"}}));

    const QString day =
        QStringLiteral("INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) "
                       "VALUES('05/03/2024', '%1', '17', 1.5)");
    EXPECT_EQ(run(day.arg(QStringLiteral("A"))), QString());
    // The same text '05/03/2024' is read under the new pattern, so B's day becomes 2024-05-03: a
    // shape compiled under one pattern does not keep it.
    db->database().setDayTextPattern(QStringLiteral("mm/dd/yyyy"), QLatin1Char('/'));
    EXPECT_EQ(run(day.arg(QStringLiteral("B"))), QString());
    EXPECT_EQ(db->rows(QStringLiteral("SELECT Serie, Emissao FROM OrvekAnalitico ORDER BY Serie")),
              (Rows{{"A", "2024-03-05"}, {"B", "2024-05-03"}}));
}

TEST_F(SqliteStatements, CachedInsertsIntoTheSummariesStoreTheDayAsTheirTextDoes) {
    // Each shape either has its day converted as it is bound or leaves it to the trigger; both
    // must store and refuse exactly what the text run as SQLite compiles it does.
    const char* const inserts[] = {
        "INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) "
        "Values(\r\n'05/03/2024', 'A'\r\n, 17\r\n, 1.5)",
        "INSERT INTO OrvekAnalitico(Serie, Emissao) VALUES('B', '6/3/24')",
        "insert into main.orvekanalitico(EMISSAO, Serie) values('07/03/2024', 'C')",
        "INSERT INTO OrvekAnalitico(Emissao, Serie) VALUES('08/03' || '/2024', 'D')",
        "INSERT INTO OrvekAnalitico(Emissao, Serie) VALUES('2024-03-09', 'E')",
        "INSERT INTO OrvekAnalitico(Emissao, Serie) VALUES(5, 'F')",
        "INSERT INTO OrvekAnalitico(Emissao, Serie) VALUES('', 'G')",
        "INSERT INTO OrvekAnalitico(Emissao, Serie) VALUES('10/03/2024', 'H'), ('11/03/2024', 'I')",
        "INSERT INTO OrvekMestre(Emissao, Serie, COOInicial, VendaBruta) "
        "VALUES('12/03/2024', 'J', 0007, 01234.56)",
        "INSERT INTO OrvekMestre(Serie, COOInicial) VALUES('K', 1)",
    };
    // Ordered by Serie so both runs list rows alike; '' pads the analytic half to the master
    // half's five columns.
    const QString stored = QStringLiteral(
        "SELECT typeof(Emissao) || ' ' || quote(Emissao), Serie, quote(Aliquota), "
        "quote(TotalizadorParcial), '' FROM OrvekAnalitico UNION ALL SELECT typeof(Emissao) || ' "
        "' || quote(Emissao), Serie, quote(COOInicial), quote(VendaBruta), quote(ModeloECF) FROM "
        "OrvekMestre ORDER BY 2");
    // The tables are emptied between runs so the plain run starts where the cached one did.
    const QStringList clear = {QStringLiteral("DELETE FROM OrvekAnalitico"),
                               QStringLiteral("DELETE FROM OrvekMestre")};
    QStringList cachedMessages;
    for (const char* insert : inserts)
        cachedMessages.append(run(QString::fromUtf8(insert)));
    const Rows cachedRows = db->rows(stored);
    ASSERT_TRUE(db->exec(clear));
    QStringList plainMessages;
    for (const char* insert : inserts)
        plainMessages.append(run(plainPath(QString::fromUtf8(insert))));
    EXPECT_EQ(cachedMessages, plainMessages);
    EXPECT_EQ(cachedRows, db->rows(stored));
    // 11 rows are given in 10 statements and 9 are stored; the rest are refused, with messages
    // that must match across paths.
    EXPECT_EQ(cachedRows.size(), size_t(9));
    // The day text is stored as ISO text, and the unquoted 17 reads back as text '17'.
    EXPECT_EQ(cachedRows.front(), (QStringList{"text '2024-03-05'", "A", "'17'", "1.5", ""}));
}

// Statements the connection holds compiled.
int liveStatements(sqlite3* db) {
    // sqlite3_next_stmt walks every prepared statement the connection still holds, starting from
    // nullptr.
    int count = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt != nullptr;
         stmt = sqlite3_next_stmt(db, stmt))
        ++count;
    return count;
}

TEST(SqliteStatementCache, KeepsTheStatementsUsedLastAndFinalizesTheRest) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    {
        // Capacity 2. SELECT 1 is used again after SELECT 2, so SELECT 3 evicts SELECT 2, leaving
        // 1 and 3. The failed SELEC 4 then evicts SELECT 3, so size is 2 but only SELECT 1 is
        // live.
        SqliteStatementCache cache(2);
        sqlite3_stmt* a = cache.find(db, "SELECT 1");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(cache.find(db, "SELECT 1"), a);
        sqlite3_stmt* b = cache.find(db, "SELECT 2");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(cache.find(db, "SELECT 1"), a);
        // Full: "SELECT 2", used least recently, makes room.
        EXPECT_NE(cache.find(db, "SELECT 3"), nullptr);
        EXPECT_EQ(cache.find(db, "SELECT 1"), a);
        EXPECT_EQ(liveStatements(db), 2);
        // A text that does not prepare is remembered as such, and holds nothing.
        EXPECT_EQ(cache.find(db, "SELEC 4"), nullptr);
        EXPECT_EQ(cache.find(db, "SELEC 4"), nullptr);
        EXPECT_EQ(cache.size(), 2u);
        EXPECT_EQ(liveStatements(db), 1);
        cache.clear();
        EXPECT_EQ(liveStatements(db), 0);
        // Left cached on purpose, so the destructor has a statement to finalize.
        cache.find(db, "SELECT 5");
    }
    EXPECT_EQ(liveStatements(db), 0) << "the cache's destructor finalizes";
    // sqlite3_close succeeds only once no prepared statement is left on the connection.
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK);
}

TEST(SqliteFileConnection, NeverCreatesAMissingFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Confeccao.db"));
    // Both modes are tried on a file that does not exist; each must throw and leave nothing
    // behind.
    for (const auto mode : {SqliteConnection::Mode::ReadWrite, SqliteConnection::Mode::ReadOnly}) {
        try {
            SqliteConnection connection(QStringLiteral("orvek-test"), file, mode);
            ADD_FAILURE() << "opened a missing file";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Cannot open the database file %1: unable to open database "
                                     "file")
                          .arg(file));
        }
        EXPECT_FALSE(QFile::exists(file));
        // A failed open leaves no Qt SQL connection registered under the name.
        EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("orvek-test")));
    }
}

TEST(SqliteFileConnection, PathsWithUriCharactersOpenThatFileAloneWithoutQtConnections) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The directory name holds a blank, '#', '?' and a percent escape, all of which a file URI
    // would read as something other than plain name characters.
    const QString dir = root.filePath(QStringLiteral("a b#c?d%41e"));
    ASSERT_TRUE(QDir().mkdir(dir));
    QFile file(QDir(dir).filePath(QStringLiteral("Confeccao.db")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList namesBefore = QSqlDatabase::connectionNames();

    TDatabase database;
    // Database name, driver and PATH select the Confeccao.db made beforehand; the listings at the
    // end check that nothing else was created.
    database.setDatabaseName(QStringLiteral("Confeccao"));
    database.setDriverName(QStringLiteral("STANDARD"));
    database.params() = QStringList{QStringLiteral("PATH=") + dir};
    database.open();
    TQuery statement;
    statement.setDatabase(&database);
    for (const char* sql : {"CREATE TABLE T(v TEXT)", "INSERT INTO T(v) VALUES('x')"}) {
        statement.sql() = QStringList{QString::fromLatin1(sql)};
        statement.execSQL();
    }
    TQuery source;
    source.setDatabase(&database);
    source.sql() = QStringList{QStringLiteral("SELECT v FROM T")};
    source.addField(QStringLiteral("QV"), QStringLiteral("v"), FieldKind::Text);
    source.open();
    EXPECT_EQ(source.fieldByName(QStringLiteral("v"))->asString(), QStringLiteral("x"));
    // The writer and the source query's reader are SQLite's own connections, none of Qt's.
    EXPECT_EQ(QSqlDatabase::connectionNames(), namesBefore);
    // Closed before the listings, so they show what remains once the connections are gone.
    database.close();
    // Nothing was opened anywhere else.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("a b#c?d%41e")});
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("Confeccao.db")});
}

} // namespace
