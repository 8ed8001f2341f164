// The Standard profile over a folder of Paradox tables: field kinds, code pages, the choice of
// storage, lock files, tables written by another program, and runs killed part-way.
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/paradox/ParadoxBackend.h"
#include "db/paradox/PrivateCopy.h"
#include "db/paradox/TableWriter.h"
#include "export/AnalyticPass.h"
#include "export/ExportRun.h"
#include "export/MasterPass.h"
#include "export/RegionalSettings.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <regex>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <paradox.h>
}

namespace {

const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};

std::string text(const QString& s) {
    return s.toStdString();
}

// Writes a table file through pxlib from rows given as SQL value lists ("('a', 1)").
void writeTable(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                const QStringList& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    QStringList columns;
    for (size_t i = 0; i < fields.size(); ++i)
        columns << QStringLiteral("c%1").arg(i);
    QString sql = QStringLiteral("CREATE TABLE t (%1);").arg(columns.join(QLatin1Char(',')));
    if (!rows.isEmpty())
        sql += QStringLiteral("INSERT INTO t VALUES %1;").arg(rows.join(QLatin1Char(',')));
    ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    writeParadoxTable(file, fields, codePage, db, QStringLiteral("t"));
    sqlite3_close(db);
}

const std::vector<ParadoxField> kReducaoFields = {
    {"DATA_MOVIMENTO", pxfDate, 4}, {"SERIAL", pxfAlpha, 40},  {"N_CAIXA", pxfAlpha, 20},
    {"COO_INICIAL", pxfLong, 4},    {"COO_FINAL", pxfLong, 4}, {"MODELO", pxfAlpha, 60}};
const std::vector<ParadoxField> kItemFields = {{"Data_Movimento", pxfDate, 4},
                                               {"Serial", pxfAlpha, 40},
                                               {"Descricao", pxfAlpha, 80},
                                               {"Aliquota", pxfAlpha, 20},
                                               {"Valor", pxfAlpha, 30}};

// A folder of Paradox tables with the connection and the two source queries of a run.
class ParadoxFolder : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (TQuery* query : {&mestre, &analitico})
            query->setDatabase(&database());
        mestre.setObjectName(QStringLiteral("QOrvekMestre"));
        analitico.setObjectName(QStringLiteral("QOrvekAnalitico"));
        configureQOrvekMestre(mestre);
        configureQOrvekAnalitico(analitico);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The two summary tables as orvek-cli init makes them.
    void createTargets() {
        for (const SchemaObject& object : schemaObjects(SchemaDialect::Paradox))
            if (inSchemaScope(object.name, SchemaScope::SummaryOnly))
                createParadoxTable(dir.path(), object.statements.first());
    }

    TDatabase& database() {
        if (!connection) {
            connection = std::make_unique<TDatabase>();
            connection->setDatabaseName(QStringLiteral("Confeccao"));
            connection->setDriverName(QStringLiteral("STANDARD"));
            connection->params() = {QStringLiteral("PATH=") + dir.path(),
                                    QStringLiteral("DEFAULT DRIVER=PARADOX"),
                                    QStringLiteral("ENABLE BCD=FALSE")};
        }
        return *connection;
    }

    // Runs an export over March 2024; returns the error message, empty when it succeeded.
    QString run() {
        try {
            runExport({database(), mestre, analitico, contarRegistro}, QDate(2024, 3, 1),
                      QDate(2024, 3, 31), kBrazil);
        } catch (const RuntimeError& error) {
            return error.message();
        }
        return {};
    }

    // Every row of a table file, read back through pxlib, each value as text.
    Rows tableRows(const QString& name, const QString& orderBy = QString()) {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        Rows rows;
        try {
            loadParadoxTable(db, findFileNoCase(dir.path(), name + QStringLiteral(".DB")), name);
            sqlite3_stmt* stmt = nullptr;
            const QByteArray sql =
                (QStringLiteral("SELECT * FROM ") + name +
                 (orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy))
                    .toUtf8();
            sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                QStringList row;
                for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                    row << (sqlite3_column_type(stmt, i) == SQLITE_NULL
                                ? QStringLiteral("<null>")
                                : QString::fromUtf8(
                                      reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
                }
                rows.push_back(row);
            }
            sqlite3_finalize(stmt);
        } catch (const RuntimeError& error) {
            ADD_FAILURE() << name.toStdString() << ": " << text(error.message());
        }
        sqlite3_close(db);
        return rows;
    }

    QTemporaryDir dir;
    std::unique_ptr<TDatabase> connection;
    TQuery mestre;
    TQuery analitico;
    TContarRegistro contarRegistro;
};

TEST_F(ParadoxFolder, DeclaredFieldsTakeTheirKindsAndRefuseOthersByName) {
    writeTable(path("BR_REDUCAOZ.DB"),
               {{"K_ALPHA", pxfAlpha, 10},
                {"K_SHORT", pxfShort, 2},
                {"K_LONG", pxfLong, 4},
                {"K_AUTOINC", pxfAutoInc, 4},
                {"K_DATE", pxfDate, 4},
                {"K_TIME", pxfTime, 4},
                {"K_STAMP", pxfTimestamp, 8},
                {"K_NUMBER", pxfNumber, 8},
                {"K_MONEY", pxfCurrency, 8},
                {"K_LOGICAL", pxfLogical, 1},
                {"K_BCD", pxfBCD, 17, 2},
                {"K_MEMO", pxfMemoBLOb, 11}},
               1252,
               {"('abc', -32767, -2147483647, 7, '2024-03-15', '10:30:00', '2024-03-15', 1.5, "
                "2.25, 1, NULL, NULL)",
                // pxlib reads these empty Long Integer and Date fields as -2147483648 and calls
                // them values.
                "(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"});
    struct Case {
        const char* column;
        FieldKind kind;
        const char* value;   // of the first row, as read
        const char* refusal; // the whole message when the field refuses the column
    };
    const auto day = [](const QDateTime& value) { return value.toString(Qt::ISODate); };
    const Case cases[] = {
        {"K_ALPHA", FieldKind::Text, "abc", nullptr},
        {"K_SHORT", FieldKind::Integer, "-32767", nullptr},
        {"K_LONG", FieldKind::Integer, "-2147483647", nullptr},
        {"K_AUTOINC", FieldKind::Integer, "7", nullptr},
        {"K_DATE", FieldKind::DateTime, "2024-03-15T00:00:00", nullptr},
        {"K_TIME", FieldKind::DateTime, "1899-12-30T10:30:00", nullptr},
        {"K_STAMP", FieldKind::DateTime, "2024-03-15T00:00:00", nullptr},
        {"K_NUMBER", FieldKind::Integer, nullptr,
         "QTeste: Column K_NUMBER is a Number field of BR_REDUCAOZ.DB, but field QCampo needs an "
         "integer column"},
        {"K_MONEY", FieldKind::Integer, nullptr,
         "QTeste: Column K_MONEY is a Money field of BR_REDUCAOZ.DB, but field QCampo needs an "
         "integer column"},
        {"K_LOGICAL", FieldKind::Integer, nullptr,
         "QTeste: Column K_LOGICAL is a Logical field of BR_REDUCAOZ.DB, but field QCampo needs "
         "an integer column"},
        {"K_BCD", FieldKind::Integer, nullptr,
         "QTeste: Column K_BCD is a BCD field of BR_REDUCAOZ.DB, but field QCampo needs an "
         "integer column"},
        {"K_MEMO", FieldKind::Text, nullptr,
         "QTeste: Column K_MEMO is a Memo field of BR_REDUCAOZ.DB, but field QCampo needs a "
         "character column"},
        {"K_ALPHA", FieldKind::DateTime, nullptr,
         "QTeste: Column K_ALPHA is VARCHAR(10), but field QCampo needs a date or time column"},
        {"K_LONG", FieldKind::DateTime, nullptr,
         "QTeste: Column K_LONG is INTEGER, but field QCampo needs a date or time column"},
    };
    for (const Case& c : cases) {
        TQuery q;
        q.setObjectName(QStringLiteral("QTeste"));
        q.setDatabase(&database());
        database().open();
        q.sql() = QStringList{QStringLiteral("SELECT * FROM BR_REDUCAOZ ORDER BY K_ALPHA DESC")};
        TField* field = q.addField(QStringLiteral("QCampo"), QString::fromLatin1(c.column), c.kind);
        try {
            q.open();
        } catch (const RuntimeError& error) {
            EXPECT_EQ(text(error.message()), c.refusal ? c.refusal : "") << c.column;
            continue;
        }
        ASSERT_EQ(c.refusal, nullptr) << c.column << " was accepted";
        const QString value =
            c.kind == FieldKind::DateTime ? day(field->asDateTime()) : field->asString();
        EXPECT_EQ(text(value), c.value) << c.column;
        q.next();
        ASSERT_FALSE(q.eof());
        EXPECT_TRUE(field->isNull()) << c.column;
        switch (c.kind) {
        case FieldKind::Integer:
            EXPECT_EQ(field->asInteger(), 0) << c.column;
            break;
        case FieldKind::DateTime:
            EXPECT_EQ(day(field->asDateTime()), "1899-12-30T00:00:00") << c.column;
            break;
        default:
            break;
        }
    }
}

TEST_F(ParadoxFolder, AColumnOfAnotherKindEndsTheRunBeforeAnyRowIsWritten) {
    std::vector<ParadoxField> fields = kReducaoFields;
    fields[3] = {"COO_INICIAL", pxfNumber, 8};
    writeTable(path("BR_REDUCAOZ.DB"), fields, 1252, {"('2024-03-15', 'A', '1', 100, 200, 'M')"});
    writeTable(path("BR_ITENS_RZ.DB"), kItemFields, 1252, {});
    createTargets();
    const QString error = run();
    EXPECT_TRUE(std::regex_match(text(error),
                                 std::regex("QOrvekMestre: Column COO_INICIAL is a Number field of "
                                            "BR_REDUCAOZ.DB, but field \\w+ needs an integer "
                                            "column")))
        << text(error);
    EXPECT_EQ(tableRows("OrvekMestre").size(), 0u);
}

QByteArray fileBytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(ParadoxFolder, TextIsReadInEachTablesCodePageAndWrittenInTheTargets) {
    // The printers' program wrote these tables in the DOS code page 850; the file names are in
    // another letter case than the tool's.
    writeTable(path("br_reducaoz.db"), kReducaoFields, 850,
               {"('2024-03-15', 'AÇÃO-1', '1', 100, 250, 'MP-20 FI')"});
    writeTable(path("Br_Itens_Rz.DB"), kItemFields, 850,
               {"('2024-03-15', 'AÇÃO-1', '2. VENDA BRUTA DIÁRIA', '', '1.234,56')",
                "('2024-03-15', 'AÇÃO-1', 'NÃO TRIBUTADO ICMS', 'N', '10,00')"});
    createTargets();
    ASSERT_TRUE(fileBytes(path("Br_Itens_Rz.DB")).contains("DI\xB5RIA")); // Á in 850

    EXPECT_EQ(run(), QString());
    const Rows master = tableRows("OrvekMestre");
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(master[0][1], QStringLiteral("AÇÃO-1"));
    EXPECT_EQ(master[0][8], QStringLiteral("1234.56")); // the accented item was found
    EXPECT_TRUE(fileBytes(path("OrvekMestre.DB")).contains("A\xC7\xC3O-1")); // in 1252
    EXPECT_EQ(tableRows("OrvekAnalitico"), (Rows{{"2024-03-15", "AÇÃO-1", "N", "10"}}));
}

TEST_F(ParadoxFolder, ACharacterTheTargetsCodePageLacksIsRefusedNotReplaced) {
    // Code page 437 has the Omega that 1252 lacks.
    writeTable(path("BR_REDUCAOZ.DB"), kReducaoFields, 437,
               {"('2024-03-15', 'ΩMEGA', '1', 100, 250, 'M')"});
    writeTable(path("BR_ITENS_RZ.DB"), kItemFields, 437, {});
    createTargets();
    EXPECT_EQ(run(), QStringLiteral("'ΩMEGA' cannot be written to field Serie of OrvekMestre.DB: "
                                    "code page 1252 has no place for one of its characters"));
    EXPECT_EQ(tableRows("OrvekMestre").size(), 0u);
}

// A table assembled byte by byte from the published layout of Paradox 7 tables, as another
// program writes them: code page 850, two data blocks of one record each, a NULL Long Integer.
QByteArray handMadeReducoes() {
    constexpr int kHeaderSize = 0x800;
    constexpr int kBlockSize = 0x800;
    struct Field {
        const char* name;
        char type;
        char size;
    };
    const Field fields[] = {{"DATA_MOVIMENTO", 0x02, 4}, {"SERIAL", 0x01, 10},
                            {"N_CAIXA", 0x01, 3},        {"COO_INICIAL", 0x04, 4},
                            {"COO_FINAL", 0x04, 4},      {"MODELO", 0x01, 12}};
    constexpr int kRecordSize = 4 + 10 + 3 + 4 + 4 + 12;
    QByteArray file(kHeaderSize + 2 * kBlockSize, '\0');
    const auto put16 = [&](int at, int value) {
        file[at] = char(value & 0xFF);
        file[at + 1] = char((value >> 8) & 0xFF);
    };
    put16(0x00, kRecordSize);
    put16(0x02, kHeaderSize);
    file[0x04] = 2; // a table without a primary key
    file[0x05] = 2; // blocks of 2 KiB
    put16(0x06, 2); // records
    put16(0x0A, 3); // the next block to use
    put16(0x0C, 2); // blocks in the file
    put16(0x0E, 1); // first block
    put16(0x10, 2); // last block
    put16(0x21, 6); // fields
    file[0x29] = 0x62;
    file[0x39] = 0x0C; // Paradox 7
    put16(0x3A, 2);
    put16(0x58, 0x010C);
    put16(0x5A, 0x010C);
    put16(0x6A, 850); // DOS code page
    int at = 0x78;
    for (const Field& field : fields) {
        file[at++] = field.type;
        file[at++] = field.size;
    }
    at += 4 + 4 * 6; // the table name pointer and the field name pointers
    const QByteArray table = "BR_REDUCAOZ.DB";
    file.replace(at, table.size(), table);
    at += 261;
    for (const Field& field : fields) {
        const QByteArray name(field.name);
        file.replace(at, name.size(), name);
        at += name.size() + 1;
    }
    for (int i = 1; i <= 6; ++i) {
        put16(at, i);
        at += 2;
    }
    file.replace(at, 8, "ANSIINTL");
    // Values are big-endian with the sign bit flipped; all zero bytes are a NULL.
    const auto record = [](int day, const QByteArray& serial, const QByteArray& caixa,
                           std::optional<int> first, int last, const QByteArray& modelo) {
        QByteArray r;
        const auto flipped = [&r](qint64 value) {
            const quint32 v = quint32(value) ^ 0x80000000u;
            r.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
        };
        flipped(day);
        r.append(serial.leftJustified(10, '\0'));
        r.append(caixa.leftJustified(3, '\0'));
        if (first)
            flipped(*first);
        else
            r.append(QByteArray(4, '\0'));
        flipped(last);
        r.append(modelo.leftJustified(12, '\0'));
        return r;
    };
    // Block 1 links to block 2; the last record of a block lies (records - 1) * size on.
    put16(kHeaderSize + 0, 2);
    file.replace(kHeaderSize + 6, kRecordSize,
                 record(QDate(2024, 3, 15).toJulianDay() - 1721425, "A\x80\xC7O-1", "1", 100, 250,
                        "MP-20 FI"));
    put16(kHeaderSize + kBlockSize + 2, 1);
    file.replace(
        kHeaderSize + kBlockSize + 6, kRecordSize,
        record(QDate(2024, 3, 16).toJulianDay() - 1721425, "B", "2", std::nullopt, 300, "M"));
    return file;
}

TEST_F(ParadoxFolder, ReadsATableWrittenByAnotherProgram) {
    QFile file(path("BR_REDUCAOZ.DB"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(handMadeReducoes());
    file.close();
    database().open();
    TQuery q;
    q.setObjectName(QStringLiteral("QTeste"));
    q.setDatabase(&database());
    q.sql() = QStringList{QStringLiteral("SELECT * FROM BR_REDUCAOZ ORDER BY DATA_MOVIMENTO")};
    TField* dia = q.addField("QDia", "DATA_MOVIMENTO", FieldKind::DateTime);
    TField* serial = q.addField("QSerial", "SERIAL", FieldKind::Text);
    TField* first = q.addField("QFirst", "COO_INICIAL", FieldKind::Integer);
    TField* last = q.addField("QLast", "COO_FINAL", FieldKind::Integer);
    TField* modelo = q.addField("QModelo", "MODELO", FieldKind::Text);
    q.open();
    Rows rows;
    for (; !q.eof(); q.next()) {
        rows.push_back({dia->asDateTime().toString(Qt::ISODate), serial->asString(),
                        first->isNull() ? QStringLiteral("<null>") : first->asString(),
                        last->asString(), modelo->asString()});
    }
    EXPECT_EQ(rows, (Rows{{"2024-03-15T00:00:00", "AÇÃO-1", "100", "250", "MP-20 FI"},
                          {"2024-03-16T00:00:00", "B", "<null>", "300", "M"}}));
}

TEST_F(ParadoxFolder, TheFolderSelectsItsStorageAndRefusesToChooseBetweenTwo) {
    struct Case {
        const char* name;
        bool sqlite;
        const char* paradox; // the file name of BR_REDUCAOZ.DB, or nullptr
        std::optional<Engine> engine;
        QString error;
    };
    const QString dirPath = dir.path();
    const Case cases[] = {
        {"SQLite file only", true, nullptr, Engine::Sqlite, {}},
        {"Paradox tables only, lower case", false, "br_reducaoz.db", Engine::Paradox, {}},
        {"both", true, "BR_REDUCAOZ.DB", std::nullopt,
         QStringLiteral("The folder holds both %1/Confeccao.db and %1/BR_REDUCAOZ.DB: either may "
                        "be the wrong data, so the tool uses neither. Move away the one that is "
                        "not this shop's data")
             .arg(dirPath)},
        {"neither", false, nullptr, std::nullopt,
         QStringLiteral("The database file %1/Confeccao.db does not exist, nor the Paradox table "
                        "BR_REDUCAOZ.DB beside it")
             .arg(dirPath)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : QDir(dirPath).entryList(QDir::Files))
            QFile::remove(path(file));
        if (c.sqlite) {
            QFile file(path("Confeccao.db"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.paradox != nullptr)
            writeTable(path(QString::fromLatin1(c.paradox)), kReducaoFields, 1252, {});
        database().close();
        try {
            database().open();
            EXPECT_EQ(c.error, QString());
            ASSERT_TRUE(c.engine.has_value());
            EXPECT_EQ(database().backend().engine(), *c.engine);
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

// A small month of data: days 1..days of March, printers serials S001.., three items each.
void fillSource(TestDatabase& db, int days, int printers) {
    QStringList reductions;
    QStringList items;
    for (int d = 1; d <= days; ++d) {
        const QString day = QDate(2024, 3, d).toString(Qt::ISODate);
        for (int p = 1; p <= printers; ++p) {
            const QString serial = QStringLiteral("S%1").arg(p, 3, 10, QLatin1Char('0'));
            reductions << QStringLiteral("('%1', '%2', '%3', %4, %5, 'MP-20 FI')")
                              .arg(day, serial)
                              .arg(p)
                              .arg(d * 100)
                              .arg(d * 100 + 50);
            items << QStringLiteral("('%1', '%2', '2. VENDA BRUTA DIÁRIA', '', '%3,50')")
                         .arg(day, serial)
                         .arg(d * 10 + p)
                  << QStringLiteral("('%1', '%2', 'ICMS 18,00%%', '18,00', '%3,00')")
                         .arg(day, serial)
                         .arg(p)
                  << QStringLiteral("('%1', '%2', 'NÃO TRIBUTADO ICMS', 'N', '1,25')")
                         .arg(day, serial);
        }
    }
    ASSERT_TRUE(db.exec("INSERT INTO BR_REDUCAOZ VALUES " + reductions.join(',')));
    ASSERT_TRUE(db.exec("INSERT INTO BR_ITENS_RZ VALUES " + items.join(',')));
}

class ParadoxRun : public testing::Test {
protected:
    void SetUp() override {
        mestre.setObjectName(QStringLiteral("QOrvekMestre"));
        analitico.setObjectName(QStringLiteral("QOrvekAnalitico"));
        configureQOrvekMestre(mestre);
        configureQOrvekAnalitico(analitico);
    }

    QString run(TestDatabase& db, const ExportProgress& progress = {}) {
        ExportHooks hooks;
        hooks.progress = progress;
        for (TQuery* query : {&mestre, &analitico})
            query->setDatabase(&db.database());
        try {
            runExport({db.database(), mestre, analitico, contarRegistro}, QDate(2024, 3, 1),
                      QDate(2024, 3, 31), kBrazil, hooks);
        } catch (const RuntimeError& error) {
            return error.message();
        }
        return {};
    }

    TQuery mestre;
    TQuery analitico;
    TContarRegistro contarRegistro;
};

const QString kMasterRows = QStringLiteral("SELECT * FROM OrvekMestre ORDER BY Emissao, Serie");
const QString kAnalyticRows =
    QStringLiteral("SELECT * FROM OrvekAnalitico ORDER BY Emissao, Serie, Aliquota");

TEST_F(ParadoxRun, ALockFileOfAnotherProgramStopsTheRunBeforeItWrites) {
    TestDatabase db(TestBackend::Paradox);
    fillSource(db, 1, 2);
    const QString folder = db.settings().caminho;
    for (const char* lock :
         {"PDOXUSRS.LCK", "pdoxusrs.net", "OrvekMestre.LCK", "ORVEKANALITICO.lck"}) {
        SCOPED_TRACE(lock);
        const QString file = QDir(folder).filePath(QString::fromLatin1(lock));
        QFile(file).open(QIODevice::WriteOnly);
        const QString error = run(db);
        EXPECT_TRUE(error.contains(file)) << text(error);
        EXPECT_EQ(db.rows("SELECT COUNT(*) FROM OrvekMestre"), (Rows{{"0"}}));
        EXPECT_EQ(db.rows("SELECT COUNT(*) FROM OrvekAnalitico"), (Rows{{"0"}}));
        QFile::remove(file);
    }
    // A keyed summary table: the tool cannot keep its index exact.
    QFile(QDir(folder).filePath("OrvekAnalitico.PX")).open(QIODevice::WriteOnly);
    EXPECT_EQ(run(db), QStringLiteral("OrvekAnalitico.DB is a keyed table (primary index "
                                      "OrvekAnalitico.PX); the tool cannot keep that index exact, "
                                      "so it writes nothing to it"));
    QFile::remove(QDir(folder).filePath("OrvekAnalitico.PX"));
    EXPECT_EQ(run(db), QString());
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM OrvekMestre"), (Rows{{"2"}}));
}

// The engine would take a change to a source table that the file never gets: such a statement
// is refused by its table's name, however it is spelt.
TEST_F(ParadoxRun, StatementsThatWriteASourceTableAreRefused) {
    TestDatabase db(TestBackend::Paradox);
    fillSource(db, 1, 1);
    const struct {
        const char* sql;
        const char* table; // nullptr: not refused as a source write
    } cases[] = {
        {"INSERT INTO BR_REDUCAOZ (SERIAL) VALUES ('X')", "BR_REDUCAOZ"},
        {"  update\n br_itens_rz SET Valor = '1'", "br_itens_rz"},
        {"DELETE FROM \"BR_REDUCAOZ\"", "BR_REDUCAOZ"},
        {"insert into orvekmestre (Serie) values ('X')", nullptr},
        {"insert into orvekmestre_x (Serie) values ('X')", "orvekmestre_x"},
        {"INSERT INTO OrvekMestreX (Serie) VALUES ('X')", "OrvekMestreX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        QString error;
        try {
            db.database().backend().execute(QString::fromUtf8(c.sql), {});
        } catch (const RuntimeError& e) {
            error = e.message();
        }
        const QString refusal = QStringLiteral("The tool writes only OrvekMestre and "
                                               "OrvekAnalitico in a folder of Paradox tables; %1 "
                                               "is not written");
        if (c.table != nullptr)
            EXPECT_EQ(error, refusal.arg(QString::fromLatin1(c.table)));
        else
            EXPECT_FALSE(error.startsWith(refusal.left(20))) << text(error);
    }
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM BR_REDUCAOZ"), (Rows{{"1"}}));
}

TEST_F(ParadoxRun, TwoRunsOnOneFolderNeverWriteAtOnce) {
    TestDatabase db(TestBackend::Paradox);
    fillSource(db, 1, 2);
    // Another run holds its source query open on the folder.
    TDatabase other;
    other.setDatabaseName(QStringLiteral("Outra"));
    other.setDriverName(QStringLiteral("STANDARD"));
    other.params() = db.database().params();
    TQuery open;
    open.setDatabase(&other);
    open.sql() = QStringList{QStringLiteral("SELECT SERIAL FROM BR_REDUCAOZ")};
    open.open();
    EXPECT_EQ(run(db),
              QStringLiteral("Another export run is writing to %1 and has not ended after "
                             "30 seconds. Nothing was written; run again once it has ended")
                  .arg(db.settings().caminho));
    open.close();
    EXPECT_EQ(run(db), QString());
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM OrvekMestre"), (Rows{{"2"}}));
}

// A transaction may take back rows it added (a day and printer left out whole): the file then
// gets exactly the rows that remain, whatever gaps the removals left among the new rows.
TEST_F(ParadoxRun, RowsAddedAndRemovedInOneTransactionNeverReachTheFile) {
    TestDatabase db(TestBackend::Paradox);
    db.exec("INSERT INTO OrvekAnalitico VALUES ('2024-03-01', 'OLD', 18, 1)");
    TDatabase& connection = db.database();
    connection.setDayTextPattern(QStringLiteral("dd/mm/yyyy"), u'/');
    const auto insert = [&](const QString& serials) {
        for (const QString& serial : serials.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            connection.backend().execute(
                QStringLiteral("INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, "
                               "TotalizadorParcial) Values('02/03/2024', '%1', 18, 1)")
                    .arg(serial),
                {});
    };
    const auto serials = [&] {
        QStringList list;
        for (const QStringList& row : db.rows("SELECT Serie FROM OrvekAnalitico ORDER BY Serie"))
            list << row[0];
        return list.join(QLatin1Char(' '));
    };
    // Each case adds to what the cases before it committed.
    const struct {
        const char* name;
        const char* added;
        const char* removed; // a condition on the rows
        const char* addedAfter;
        const char* expected;
    } cases[] = {
        {"a gap in the middle", "A B C", "Serie = 'B'", "", "A C OLD"},
        {"the last new row", "D E", "Serie = 'E'", "", "A C D OLD"},
        {"every new row", "F G", "Serie IN ('F', 'G')", "", "A C D OLD"},
        {"added again after a removal", "H I", "Serie = 'I'", "J", "A C D H J OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection.startTransaction();
        insert(QString::fromLatin1(c.added));
        connection.backend().execute(
            QStringLiteral("DELETE FROM OrvekAnalitico WHERE ") + QLatin1String(c.removed), {});
        insert(QString::fromLatin1(c.addedAfter));
        connection.commit();
        EXPECT_EQ(serials(), QString::fromLatin1(c.expected));
    }
    // The file itself holds those rows, read back afresh by a new connection.
    connection.close();
    connection.open();
    connection.startTransaction();
    insert(QStringLiteral("K"));
    connection.commit();
    EXPECT_EQ(serials(), QStringLiteral("A C D H J K OLD"));
}

// Old rows removed or changed in a transaction cannot be appended: the commit writes the file
// whole, and a transaction taken back leaves it as it was.
TEST_F(ParadoxRun, RemovingOrChangingOldRowsWritesTheTableWhole) {
    TestDatabase db(TestBackend::Paradox);
    db.exec("INSERT INTO OrvekAnalitico VALUES ('2024-03-01', 'A', 18, 1), ('2024-03-01', 'B', 18, "
            "2), ('2024-03-02', 'C', 18, 3)");
    db.exec("INSERT INTO OrvekMestre (Emissao, Serie) VALUES ('2024-03-01', 'A')");
    TDatabase& connection = db.database();
    connection.setDayTextPattern(QStringLiteral("dd/mm/yyyy"), u'/');
    const auto rows = [&] {
        QStringList list;
        for (const QStringList& row :
             db.rows("SELECT Serie, TotalizadorParcial FROM OrvekAnalitico ORDER BY Serie"))
            list << row.join(QLatin1Char('='));
        return list.join(QLatin1Char(' '));
    };
    // Each case starts from what the cases before it committed.
    const struct {
        const char* name;
        std::vector<const char*> statements;
        bool commit;
        const char* expected;
    } cases[] = {
        {"the last old row removed, a new row in its rowid",
         {"DELETE FROM OrvekAnalitico WHERE Serie = 'C'",
          "INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) "
          "Values('02/03/2024', 'D', 18, 4)"},
         true,
         "A=1 B=2 D=4"},
        {"taken back", {"DELETE FROM OrvekAnalitico"}, false, "A=1 B=2 D=4"},
        {"appending after a transaction taken back",
         {"INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) "
          "Values('03/03/2024', 'E', 18, 5)"},
         true,
         "A=1 B=2 D=4 E=5"},
        {"an old row changed",
         {"UPDATE OrvekAnalitico SET TotalizadorParcial = 20 WHERE Serie = 'B'"},
         true,
         "A=1 B=20 D=4 E=5"},
        {"a day summarised again",
         {"DELETE FROM OrvekAnalitico WHERE Emissao = '2024-03-01'",
          "INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) "
          "Values('01/03/2024', 'A', 18, 10)"},
         true,
         "A=10 D=4 E=5"},
        {"every row removed", {"DELETE FROM OrvekAnalitico"}, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connection.startTransaction();
        for (const char* statement : c.statements)
            connection.backend().execute(QString::fromUtf8(statement), {});
        if (c.commit)
            connection.commit();
        else
            connection.rollback();
        EXPECT_EQ(rows(), QString::fromLatin1(c.expected));
    }
    // The other summary table was never written.
    EXPECT_EQ(db.rows("SELECT Emissao, Serie FROM OrvekMestre"), (Rows{{"2024-03-01", "A"}}));
    connection.close();
    connection.open();
    connection.startTransaction();
    connection.backend().execute(
        QStringLiteral("INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, TotalizadorParcial) "
                       "Values('04/03/2024', 'F', 18, 6)"),
        {});
    connection.commit();
    EXPECT_EQ(rows(), QStringLiteral("F=6"));
}

// A transaction that replaces the rows of both summary tables, version `version` of them: n
// rows in each, the version in every row.
void replaceBothTables(TDatabase& connection, int version, int n) {
    connection.open();
    connection.startTransaction();
    connection.backend().execute(QStringLiteral("DELETE FROM OrvekMestre"), {});
    connection.backend().execute(QStringLiteral("DELETE FROM OrvekAnalitico"), {});
    for (int i = 1; i <= n; ++i) {
        connection.backend().execute(
            QStringLiteral("INSERT INTO OrvekMestre(Emissao, Serie, COOInicial) "
                           "Values('01/03/2024', 'S%1', %2)")
                .arg(i)
                .arg(version),
            {});
        connection.backend().execute(
            QStringLiteral("INSERT INTO OrvekAnalitico(Emissao, Serie, Aliquota, "
                           "TotalizadorParcial) Values('01/03/2024', 'S%1', 18, %2)")
                .arg(i)
                .arg(version),
            {});
    }
    connection.commit();
}

// The versions the rows of both tables carry, each table's distinct ones, as "master/analytic".
QString versions(TestDatabase& db) {
    const auto distinct = [&](const char* sql) {
        QStringList list;
        for (const QStringList& row : db.rows(QString::fromLatin1(sql)))
            list << row.join(QLatin1Char(':'));
        return list.join(QLatin1Char(','));
    };
    return distinct("SELECT COOInicial, COUNT(*) FROM OrvekMestre GROUP BY COOInicial") +
           QLatin1Char('/') +
           distinct("SELECT TotalizadorParcial, COUNT(*) FROM OrvekAnalitico GROUP BY "
                    "TotalizadorParcial");
}

// A commit that changes both summary tables is killed between writing its copies and removing
// its marker: the folder then reads, for the tool, with both tables old or both new, and the
// next opening finishes what the marker decided.
TEST_F(ParadoxRun, BothSummaryTablesOfACommitAreReplacedTogetherOrNotAtAll) {
    TestDatabase db(TestBackend::Paradox);
    db.database().setDayTextPattern(QStringLiteral("dd/mm/yyyy"), u'/');
    replaceBothTables(db.database(), 1, 3);
    ASSERT_EQ(versions(db), QStringLiteral("1:3/1:3"));
    const QString folder = db.settings().caminho;
    const QString marker = QDir(folder).filePath(QStringLiteral("Orvek.orvek-commit"));
    const struct {
        const char* moment;
        const char* filesBefore; // as the files read before the tool opens the folder again
    } kills[] = {
        {"after-marker", "1:3/1:3"},
        {"between-renames", "2:3/1:3"},
        {"after-renames", "2:3/2:3"},
    };
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.moment);
        db.database().close();
        replaceBothTables(db.database(), 1, 3);
        db.database().close();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("ORVEK_TEST_KILL_AT", kill.moment, 1);
            try {
                replaceBothTables(db.database(), 2, 3);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_TRUE(QFile::exists(marker));
        EXPECT_EQ(versions(db), QString::fromLatin1(kill.filesBefore));
        // Opening the folder completes the commit before reading a table.
        db.database().open();
        EXPECT_FALSE(QFile::exists(marker));
        EXPECT_EQ(versions(db), QStringLiteral("2:3/2:3"));
    }
}

// Kills at any moment of commits that replace both tables: every table stays readable and the
// tool reads one commit's rows in both.
TEST_F(ParadoxRun, AKillAtAnyMomentLeavesBothTablesOfOneCommit) {
    TestDatabase db(TestBackend::Paradox);
    db.database().setDayTextPattern(QStringLiteral("dd/mm/yyyy"), u'/');
    constexpr int kRows = 300;
    replaceBothTables(db.database(), 0, kRows);
    db.database().close();
    int version = 1;
    std::srand(19);
    for (int kill = 0; kill < 12; ++kill) {
        const int afterMs = 20 + std::rand() % 400;
        SCOPED_TRACE("after " + std::to_string(afterMs) + " ms");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                for (int v = version;; ++v)
                    replaceBothTables(db.database(), v, kRows);
            } catch (...) {
            }
            _exit(1);
        }
        ::usleep(useconds_t(afterMs) * 1000);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        db.database().open();
        db.database().close();
        const QString seen = versions(db);
        const QStringList tables = seen.split(QLatin1Char('/'));
        ASSERT_EQ(tables.size(), 2);
        EXPECT_EQ(tables[0], tables[1]) << text(seen);
        EXPECT_TRUE(tables[0].endsWith(QStringLiteral(":%1").arg(kRows))) << text(seen);
        version = tables[0].section(QLatin1Char(':'), 0, 0).toInt() + 1;
    }
    // The kills fell among commits, not all before the first. How many commits twelve kills
    // span depends on the machine's speed (a sanitizer build commits several times slower), so
    // only that some did is required.
    EXPECT_GT(version, 3);
}

// Each pass is killed part-way, at a row and at moments that fall inside the writing of a
// table; every table must then read back whole with the rows of its last commit, and a rerun
// must leave what an uninterrupted run leaves.
TEST_F(ParadoxRun, AKilledRunLeavesWholeTablesAndARerunCompletesThem) {
    constexpr int kDays = 25;
    constexpr int kPrinters = 50; // 1250 master rows: a commit of 1000, then a pending group
    TestDatabase whole(TestBackend::Paradox);
    fillSource(whole, kDays, kPrinters);
    ASSERT_EQ(run(whole), QString());
    const Rows masterRows = whole.rows(kMasterRows);
    const Rows analyticRows = whole.rows(kAnalyticRows);
    ASSERT_EQ(masterRows.size(), size_t(kDays * kPrinters));

    TestDatabase db(TestBackend::Paradox);
    fillSource(db, kDays, kPrinters);
    db.database().close();
    // Kills at a row count: in the master pass after its first commit, then in the analytic
    // pass; kills after a delay land anywhere, the writing of a table included.
    struct Kill {
        int atCount;
        int afterMs;
    };
    const Kill kills[] = {{1100, 0}, {kDays * kPrinters + 1500, 0}, {0, 120}, {0, 300}, {0, 450},
                          {0, 600}};
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.atCount ? "at row " + std::to_string(kill.atCount)
                                  : "after " + std::to_string(kill.afterMs) + " ms");
        const qsizetype masterBefore = db.rows(kMasterRows).size();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            run(db, [&](qint32 count) {
                if (count == kill.atCount)
                    ::kill(::getpid(), SIGKILL);
            });
            _exit(0);
        }
        if (kill.afterMs > 0) {
            ::usleep(useconds_t(kill.afterMs) * 1000);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Rows master = db.rows(kMasterRows);
        const Rows analytic = db.rows(kAnalyticRows);
        if (WIFSIGNALED(status)) {
            // Master rows stay in whole groups of a commit; analytic rows all or none.
            EXPECT_TRUE(master.size() % 1000 == 0 || master.size() == masterRows.size())
                << master.size();
            EXPECT_TRUE(analytic.empty() || analytic == analyticRows) << analytic.size();
        }
        if (kill.atCount == 1100) {
            // Killed after the first commit of 1000 rows, before the second.
            EXPECT_EQ(master.size(), 1000u);
        }
        EXPECT_GE(master.size(), size_t(masterBefore));
        for (size_t i = 0; i < master.size(); ++i)
            EXPECT_NE(master[i], i > 0 ? master[i - 1] : QStringList()) << "row " << i;
    }
    EXPECT_EQ(run(db), QString());
    EXPECT_EQ(db.rows(kMasterRows), masterRows);
    EXPECT_EQ(db.rows(kAnalyticRows), analyticRows);
    // A rerun writes nothing.
    EXPECT_EQ(run(db), QString());
    EXPECT_EQ(db.rows(kMasterRows), masterRows);
    EXPECT_EQ(db.rows(kAnalyticRows), analyticRows);
    // The header written last, after many records went in, is the table's own.
    for (const char* table : {"OrvekMestre", "OrvekAnalitico"}) {
        SCOPED_TRACE(table);
        pxdoc_t* doc = PX_new();
        const QByteArray file =
            QFile::encodeName(QDir(db.settings().caminho).filePath(table + QStringLiteral(".DB")));
        ASSERT_EQ(PX_open_file(doc, file.constData()), 0);
        char* name = nullptr;
        PX_get_parameter(doc, "tablename", &name);
        EXPECT_EQ(QString::fromLatin1(name), table + QStringLiteral(".DB"));
        EXPECT_EQ(
            PX_get_num_records(doc),
            int(std::string(table) == "OrvekMestre" ? masterRows.size() : analyticRows.size()));
        PX_delete(doc);
    }
}

} // namespace
