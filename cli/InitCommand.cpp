#include "InitCommand.h"

#include "CommandComponents.h"
#include "Console.h"
#include "db/Backend.h"
#include "db/ConnectionTarget.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/TableNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Creates the embedded database file when its folder exists and the file does not, and returns
// whether it did. The window and the export never do this: a missing file there means a wrong
// setting, not a new database; here creating it is what was asked for.
bool createEmbeddedFile(const QString& file) {
    const QFileInfo info(file);
    if (file.isEmpty() || info.exists() || !info.dir().exists())
        return false;
    QFile created(file);
    // An empty file is an empty SQLite database.
    if (!created.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        throw RuntimeError(
            QCoreApplication::translate("InitCommand", "Cannot create the database file %1: %2")
                .arg(file, created.errorString()));
    return true;
}

QString namesOrNone(const QStringList& names) {
    return names.isEmpty() ? QCoreApplication::translate("InitCommand", "none")
                           : names.join(QStringLiteral(", "));
}

} // namespace

void runInitCommand(const ConnectionTarget& target, bool withSource) {
    CommandComponents components(target);
    const QString file = components.embeddedDatabaseFile();
    // A Tipo that names no back-end leads to the working folder, which was never meant: the
    // opening then fails saying so, rather than a database there hiding the fault.
    const bool fileCreated = target.tipoKnown && createEmbeddedFile(file);
    try {
        components.open();
    } catch (const RuntimeError&) {
        // Nothing was put in it, and a file left behind would hide the failure from the next
        // try.
        if (fileCreated)
            QFile::remove(file);
        throw;
    }
    if (fileCreated)
        writeOut(
            QCoreApplication::translate("InitCommand", "Created the database file %1\n").arg(file));

    const SchemaScope scope = withSource ? SchemaScope::Everything : SchemaScope::SummaryOnly;
    const QStringList created = createMissingSchema(components.database(), scope);
    QStringList present;
    for (const SchemaObject& object : schemaObjects(schemaDialect(components.database())))
        if (inSchemaScope(object.name, scope) && !created.contains(object.name))
            present.append(object.name);
    writeOut(QCoreApplication::translate("InitCommand", "Created: %1\nAlready there: %2\n")
                 .arg(namesOrNone(created), namesOrNone(present)));
    // Without them every run refuses the database; they are the point-of-sale program's.
    if (scope == SchemaScope::SummaryOnly) {
        QStringList lacking;
        for (const QLatin1String table : kSourceTables)
            if (!components.database().backend().hasObject(table))
                lacking.append(table);
        if (!lacking.isEmpty())
            writeOut(QCoreApplication::translate(
                         "InitCommand",
                         "Still missing: %1, the source tables that the point-of-sale program "
                         "creates and fills; until they are there every run refuses this "
                         "database. For a new database to try the tool on, run 'orvek-cli init "
                         "--with-source'.\n")
                         .arg(lacking.join(QStringLiteral(", "))));
    }
}
