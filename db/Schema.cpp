/*
 * Reads each engine's DDL script from the program's built-in resources, splits it into named
 * objects and their statements, and runs the ones a connection lacks. schemaDialect opens the
 * connection and maps its engine to a script. createMissingSchema then walks schemaObjects in
 * order, skipping objects that are out of scope or that backend.hasObject already finds.
 * missingTablesError checks the run's tables the other way round, turning their absence into a
 * RuntimeError that names the database through databaseDescription.
 */
#include "db/Schema.h"

#include "db/Backend.h"
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "db/TableNames.h"

#include <QCoreApplication>
#include <QFile>

// Outside any namespace, as Q_INIT_RESOURCE requires. The resource lives in a static library:
// nothing would pull it into the program unless something names it.
static void loadSchemaResources() {
    // The static local runs Q_INIT_RESOURCE only on the first call, and C++ makes that
    // initialisation happen once even when threads race.
    static const bool loaded = [] {
        Q_INIT_RESOURCE(schema);
        return true;
    }();
    Q_UNUSED(loaded);
}

namespace {

QString dialectFile(SchemaDialect dialect) {
    switch (dialect) {
    case SchemaDialect::Sqlite:
        return QStringLiteral(":/schema/sqlite.sql");
    case SchemaDialect::Paradox:
        return QStringLiteral(":/schema/paradox.sql");
    case SchemaDialect::Firebird:
        return QStringLiteral(":/schema/firebird.sql");
    case SchemaDialect::PostgreSql:
        return QStringLiteral(":/schema/postgresql.sql");
    case SchemaDialect::SqlServer:
        return QStringLiteral(":/schema/sqlserver.sql");
    }
    return {};
}

} // namespace

std::vector<SchemaObject> parseSchemaScript(const QString& script) {
    std::vector<SchemaObject> objects;
    QString terminator = QStringLiteral(";");
    QStringList pending;
    const QString objectMark = QStringLiteral("-- object:");
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        // Object marks, blank lines and SET TERM are read as such only between statements; inside
        // a statement any line starting with "--" is dropped and the rest is statement text.
        if (pending.isEmpty()) {
            if (trimmed.startsWith(objectMark)) {
                objects.push_back({trimmed.mid(objectMark.size()).trimmed(), {}});
                continue;
            }
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
                continue;
            if (trimmed.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)) {
                // "SET TERM ^ ;" is itself ended by the terminator in force.
                QString rest = trimmed.mid(9).trimmed();
                rest.chop(terminator.size());
                terminator = rest.trimmed();
                continue;
            }
        }
        if (trimmed.startsWith(QLatin1String("--")))
            continue;
        // Only a terminator at the end of the trimmed line ends a statement, so one in the middle
        // of a line stays in the text.
        if (trimmed.endsWith(terminator)) {
            QString last = line;
            // The last occurrence is cut along with everything after it, so "END^  " under "^"
            // keeps "END".
            last.truncate(last.lastIndexOf(terminator));
            pending.append(last);
            // Statements before the first object mark go into an object with an empty name.
            if (objects.empty())
                objects.push_back({});
            objects.back().statements.append(pending.join(QLatin1Char('\n')).trimmed());
            pending.clear();
        } else {
            pending.append(line);
        }
    }
    // A statement left without its terminator at the end of the script is an error rather than
    // being dropped.
    if (!pending.join(QString()).trimmed().isEmpty()) {
        throw RuntimeError(
            QCoreApplication::translate("Schema", "The schema script ends inside a statement"));
    }
    return objects;
}

std::vector<SchemaObject> schemaObjects(SchemaDialect dialect) {
    loadSchemaResources();
    QFile file(dialectFile(dialect));
    if (!file.open(QIODevice::ReadOnly)) {
        throw RuntimeError(
            QCoreApplication::translate("Schema", "The schema %1 is not built into the program")
                .arg(file.fileName()));
    }
    return parseSchemaScript(QString::fromUtf8(file.readAll()));
}

QStringList schemaStatements(SchemaDialect dialect) {
    QStringList statements;
    for (const SchemaObject& object : schemaObjects(dialect))
        statements += object.statements;
    return statements;
}

SchemaDialect schemaDialect(TDatabase& database) {
    // The connection is opened first so that its backend's engine can be read.
    database.open();
    switch (database.backend().engine()) {
    case Engine::Sqlite:
        return SchemaDialect::Sqlite;
    case Engine::Paradox:
        return SchemaDialect::Paradox;
    case Engine::Firebird:
        return SchemaDialect::Firebird;
    case Engine::PostgreSql:
        return SchemaDialect::PostgreSql;
    case Engine::SqlServer:
        return SchemaDialect::SqlServer;
    // Only this engine falls through to the error below.
    case Engine::OtherOdbc:
        break;
    }
    throw RuntimeError(
        QCoreApplication::translate("Schema", "The data source of %1 is neither PostgreSQL nor SQL "
                                              "Server: there is no schema for it")
            .arg(database.aliasName()));
}

bool inSchemaScope(const QString& objectName, SchemaScope scope) {
    if (scope == SchemaScope::Everything)
        return true;
    // SummaryOnly leaves out just the names in kSourceTables, compared without regard to case; any
    // other name, routines included, is in scope.
    for (const QLatin1String source : kSourceTables)
        if (objectName.compare(source, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QStringList createMissingSchema(TDatabase& database, SchemaScope scope) {
    const SchemaDialect dialect = schemaDialect(database);
    Backend& backend = database.backend();
    QStringList created;
    for (const SchemaObject& object : schemaObjects(dialect)) {
        // An existing object is skipped whole, so none of its statements is rerun; a missing one
        // is created by all its statements in order.
        if (!inSchemaScope(object.name, scope) || backend.hasObject(object.name))
            continue;
        for (const QString& statement : object.statements)
            backend.execute(statement, {});
        created.append(object.name);
    }
    return created;
}

namespace {

QStringList missingOf(Backend& backend, const std::array<QLatin1String, 2>& tables) {
    QStringList missing;
    for (const QLatin1String table : tables)
        if (!backend.hasObject(table))
            missing.append(table);
    return missing;
}

} // namespace

QString databaseDescription(const TDatabase& database) {
    const QString alias = database.aliasName();
    // The alias Krevan, in any case, is described by its SERVER NAME parameter.
    if (alias.compare(QLatin1String("Krevan"), Qt::CaseInsensitive) == 0)
        return paramValue(database.params(), QStringLiteral("SERVER NAME"));
    if (!alias.isEmpty())
        return QCoreApplication::translate("Schema", "the ODBC data source %1").arg(alias);
    // A folder of Paradox tables is named as the folder: its tables are files of their own.
    const QString file = embeddedDatabaseFile(database);
    // Without an embedded database file, the connection is described by its standard folder.
    return file.isEmpty() ? standardFolder(database.params()) : file;
}

std::optional<RuntimeError> missingTablesError(TDatabase& database, const QString& detail) {
    try {
        // A closed connection cannot be inspected, so no tables are reported missing.
        if (!database.connected())
            return std::nullopt;
        Backend& backend = database.backend();
        const QStringList source = missingOf(backend, kSourceTables);
        const QStringList summary = missingOf(backend, kSummaryTables);
        const QStringList missing = source + summary;
        if (missing.isEmpty())
            return std::nullopt;
        // One missing table takes the singular wording, and two or more are joined with ", ". The
        // kind is SourceTablesMissing whenever a source table is absent, and SummaryTablesMissing
        // only when just summary tables are.
        const QString fact =
            (missing.size() == 1
                 ? QCoreApplication::translate("Schema", "The database %1 has no table %2")
                 : QCoreApplication::translate("Schema", "The database %1 has no tables %2"))
                .arg(databaseDescription(database), missing.join(QStringLiteral(", ")));
        // A database without the shop's reductions is a new one, or the wrong one.
        return RuntimeError(source.isEmpty() ? ErrorKind::SummaryTablesMissing
                                             : ErrorKind::SourceTablesMissing,
                            fact, detail);
    } catch (const RuntimeError&) {
    }
    // A RuntimeError raised while checking is swallowed, and the caller keeps its own error.
    return std::nullopt;
}
