// The Standard profile over a folder of Paradox tables: field kinds, code pages, the choice of
// storage, lock files, tables written by another program, and runs killed part-way.
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/paradox/ParadoxBackend.h"
#include "db/paradox/ParadoxTable.h"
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
    for (size_t i = 0; i < fields.size(); ++i) {
        columns << QStringLiteral("c%1").arg(i);
    }
    QString sql = QStringLiteral("CREATE TABLE t (%1);").arg(columns.join(QLatin1Char(',')));
    if (!rows.isEmpty()) {
        sql += QStringLiteral("INSERT INTO t VALUES %1;").arg(rows.join(QLatin1Char(',')));
    }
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
        for (TQuery* query : {&mestre, &analitico}) {
            query->setDatabaseName(QStringLiteral("Confeccao"));
        }
        mestre.setObjectName(QStringLiteral("QOrvekMestre"));
        analitico.setObjectName(QStringLiteral("QOrvekAnalitico"));
        configureQOrvekMestre(mestre);
        configureQOrvekAnalitico(analitico);
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // The two summary tables as orvek-cli init makes them.
    void createTargets() {
        for (const SchemaObject& object : schemaObjects(SchemaDialect::Paradox)) {
            if (inSchemaScope(object.name, SchemaScope::SummaryOnly)) {
                createParadoxTable(dir.path(), object.statements.first());
            }
        }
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
        q.setDatabaseName(QStringLiteral("Confeccao"));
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
        if (c.kind == FieldKind::Integer) {
            EXPECT_EQ(field->asInteger(), 0) << c.column;
        }
        if (c.kind == FieldKind::DateTime) {
            EXPECT_EQ(day(field->asDateTime()), "1899-12-30T00:00:00") << c.column;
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

} // namespace
