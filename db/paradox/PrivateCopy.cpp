// The engine's private SQLite copy of a folder's tables: a table file loaded into it, the column
// types it declares, and the record of what each file written back holds.
#include "db/paradox/PrivateCopy.h"

#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/SqlText.h"
#include "db/paradox/FieldCodec.h"
#include "db/paradox/ParadoxCheck.h"
#include "db/paradox/ParadoxTr.h"
#include "db/paradox/Pxlib.h"
#include "db/sqlite/SqliteStatement.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

void checkSqlite(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw RuntimeError(sqliteErrorText(db));
}

CopyStatement::CopyStatement(sqlite3* db, const QString& sql) {
    const QByteArray utf8 = sql.toUtf8();
    checkSqlite(db, sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr));
}

CopyStatement::~CopyStatement() {
    sqlite3_finalize(stmt);
}

bool paradoxDeclaredKind(const QString& declared, QString* kind, QString* table) {
    static const QLatin1String prefix("PARADOX_");
    if (!declared.startsWith(prefix))
        return false;
    const qsizetype sep = declared.indexOf(QLatin1Char('_'), prefix.size());
    if (sep < 0)
        return false;
    bool ok = false;
    const int type = declared.mid(prefix.size(), sep - prefix.size()).toInt(&ok);
    if (!ok)
        return false;
    *kind = paradoxKindName(type);
    *table = declared.mid(sep + 1);
    return true;
}

QString sqliteColumns(const std::vector<ParadoxField>& fields, const QString& tableName) {
    QStringList columns;
    for (const ParadoxField& field : fields) {
        QString type;
        switch (field.type) {
        case ParadoxType::Alpha:
            type = QStringLiteral("VARCHAR(%1)").arg(field.length);
            break;
        case ParadoxType::Short:
        case ParadoxType::Long:
        case ParadoxType::AutoInc:
            type = QStringLiteral("INTEGER");
            break;
        case ParadoxType::Date:
            type = QStringLiteral("DATE");
            break;
        case ParadoxType::Time:
            type = QStringLiteral("TIME");
            break;
        case ParadoxType::Timestamp:
            type = QStringLiteral("TIMESTAMP");
            break;
        default:
            // One identifier, so SQLite keeps it whole as the declared type.
            type = QStringLiteral("PARADOX_%1_%2").arg(field.type).arg(tableName);
            break;
        }
        columns.append(quotedIdentifier(field.name) + QLatin1Char(' ') + type);
    }
    return columns.join(QStringLiteral(", "));
}

ParadoxTableInfo loadParadoxTable(sqlite3* db, const QString& file, const QString& name) {
    PxDoc doc;
    doc.open(file, false);
    ParadoxTableInfo info = paradoxTableInfo(doc, file);
    RecordDecoder decoder(doc, info);
    checkSqlite(db, sqlite3_exec(db,
                                 QStringLiteral("CREATE TABLE %1 (%2)")
                                     .arg(quotedIdentifier(name), sqliteColumns(info.fields, name))
                                     .toUtf8()
                                     .constData(),
                                 nullptr, nullptr, nullptr));
    QStringList marks;
    for (size_t i = 0; i < info.fields.size(); ++i)
        marks.append(QStringLiteral("?"));
    CopyStatement insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                 .arg(quotedIdentifier(name), marks.join(QLatin1Char(','))));
    int fieldBytes = 0;
    for (const ParadoxField& field : info.fields)
        fieldBytes += field.length;
    // checkParadoxFile makes the two equal; the larger keeps every field inside the buffer.
    QByteArray record(std::max(doc.recordSize(), fieldBytes), 0);
    PxRecordReader blocks(doc);
    for (int r = 0; r < info.records; ++r) {
        if (!blocks.next(record.data())) {
            throw RuntimeError(paradoxDamageMessage(
                file, Paradox::tr("record %1: %2")
                          .arg(r + 1)
                          .arg(doc.error().isEmpty() ? Paradox::tr("pxlib cannot read it")
                                                     : doc.error())));
        }
        sqlite3_reset(insert.stmt);
        decoder.bind(record.data(), r + 1, insert.stmt);
        checkSqlite(db, sqlite3_step(insert.stmt));
    }
    return info;
}

namespace {

// A table of the engine's copy that says, for each summary table, the last rowid its file
// holds and whether a row up to it was removed or changed since (by triggers on the table).
const char* const kWritten = "orvek_written";

} // namespace

void execOnCopy(sqlite3* db, const QString& sql) {
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw RuntimeError(sqliteErrorText(db));
}

long long singleInteger(sqlite3* db, const QString& sql) {
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw RuntimeError(QString::fromUtf8(sqlite3_errmsg(db)));
    long long value = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

void createWrittenRecord(sqlite3* db) {
    execOnCopy(db, QStringLiteral("CREATE TABLE %1(name TEXT PRIMARY KEY, last INTEGER, "
                                  "touched INTEGER)")
                       .arg(quotedIdentifier(QLatin1String(kWritten))));
}

void recordWritten(sqlite3* db, const QString& table, long long lastRowid) {
    execOnCopy(db, QStringLiteral("INSERT OR REPLACE INTO %1(name, last, touched) "
                                  "VALUES('%2', %3, 0)")
                       .arg(quotedIdentifier(QLatin1String(kWritten)), table)
                       .arg(lastRowid));
}

bool touchedSinceWritten(sqlite3* db, const QString& table) {
    return singleInteger(db, QStringLiteral("SELECT touched FROM %1 "
                                            "WHERE name = '%2'")
                                 .arg(quotedIdentifier(QLatin1String(kWritten)), table)) != 0;
}

void guardWrittenTable(sqlite3* db, const QString& table, const std::vector<ParadoxField>& fields) {
    // A Number or Money field is a double: beyond 13 integer digits an amount's cents are lost,
    // and a summary row with a rounded amount is a wrong filing. Such an insert is refused
    // alone, as the servers refuse an amount beyond their columns' precision.
    const QString refusal = Paradox::tr(
        "The amount has more digits than a Paradox Number or Money field keeps exactly");
    // An old row removed or changed cannot be appended: the commit writes the file whole.
    for (const char* event : {"DELETE", "UPDATE"}) {
        execOnCopy(
            db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 WHEN OLD.rowid <= "
                               "(SELECT last FROM %4 WHERE name = '%5') BEGIN UPDATE %4 SET "
                               "touched = 1 WHERE name = '%5'; END")
                    .arg(quotedIdentifier(QStringLiteral("orvek_old_%1_%2")
                                              .arg(QString::fromLatin1(event).toLower(), table)),
                         QLatin1String(event), quotedIdentifier(table),
                         quotedIdentifier(QLatin1String(kWritten)), table));
    }
    for (const ParadoxField& field : fields) {
        if (field.type != ParadoxType::Number && field.type != ParadoxType::Currency)
            continue;
        QString message = refusal;
        message.replace(QLatin1Char('\''), QLatin1String("''"));
        execOnCopy(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 BEFORE INSERT ON %2 WHEN "
                                      "abs(NEW.%3) >= 1e13 BEGIN SELECT RAISE(ABORT, '%4'); END")
                           .arg(quotedIdentifier(
                                    QStringLiteral("orvek_exact_%1_%2").arg(table, field.name)),
                                quotedIdentifier(table), quotedIdentifier(field.name), message));
    }
}

void addSchemaIndexes(sqlite3* db) {
    // The correlated subqueries and NOT EXISTS look rows up through the SQLite schema's
    // indexes; one whose table or columns this folder lacks is left out, and the query then
    // says what is missing.
    for (const SchemaObject& object : schemaObjects(SchemaDialect::Sqlite)) {
        for (const QString& statement : object.statements) {
            if (statement.trimmed().startsWith(QLatin1String("CREATE INDEX"),
                                               Qt::CaseInsensitive)) {
                QString sql = statement;
                sql.replace(QRegularExpression(QStringLiteral("^\\s*CREATE INDEX"),
                                               QRegularExpression::CaseInsensitiveOption),
                            QStringLiteral("CREATE INDEX IF NOT EXISTS"));
                sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
            }
        }
    }
}
