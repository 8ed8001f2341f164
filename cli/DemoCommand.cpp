/*
 * Builds a demonstration shop in a new folder and prints what was made with a suggested export
 * command. The data is either a database file filled with demo rows, or the Paradox source tables
 * plus the summary tables. A settings file naming the folder follows. runDemoCommand first refuses
 * any target file already present, then creates the folder, then writes data before settings. On a
 * RuntimeError while writing, it removes every file the run may have created and rethrows.
 */
#include "DemoCommand.h"

#include "Console.h"
#include "db/ConnectionSettings.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "db/Schema.h"
#include "db/TableNames.h"
#include "db/paradox/ParadoxBackend.h"
#include "db/paradox/TableWriter.h"
#include "export/DemoData.h"
#include "export/RegionalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr int kPrinters = 4; // one shop's four registers

// Anything at the path counts, a folder as well as a file, and the check comes before anything is
// written.
void refuseExisting(const QString& path) {
    if (QFileInfo::exists(path))
        throw RuntimeError(QCoreApplication::translate(
                               "DemoCommand", "%1 already exists: the demo is made in a new folder "
                                              "and never replaces a database or its settings")
                               .arg(path));
}

// The database with its schema and data. Throws RuntimeError.
DemoDataCounts writeDatabase(const QString& dir, const DemoDataShape& shape) {
    // NewOnly makes the open fail if the file appeared after the check in runDemoCommand, so an
    // existing database is never truncated.
    QFile file(QDir(dir).filePath(QString(kDatabaseFileName)));
    // An empty file is an empty SQLite database.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        throw RuntimeError(QCoreApplication::translate("DemoCommand", "Cannot create %1: %2")
                               .arg(file.fileName(), file.errorString()));
    file.close();
    // The connection's path is the folder holding the new file, and the schema is created before
    // the demo rows are written. Any step may throw; the caller then removes the file.
    TDatabase database;
    database.setDatabaseName(QStringLiteral("OrvekDemo"));
    database.setDriverName(QStringLiteral("STANDARD"));
    database.params() << QStringLiteral("PATH=") + dir;
    database.open();
    createMissingSchema(database);
    return writeDemoData(database, shape);
}

// The four Paradox tables, the source ones with the data. Throws RuntimeError.
DemoDataCounts writeParadoxTables(const QString& dir, const DemoDataShape& shape) {
    // Only schema objects in the SummaryOnly scope get an empty table here, each from its first
    // statement; the source tables come with their rows from writeParadoxDemoData.
    const DemoDataCounts counts = writeParadoxDemoData(dir, shape);
    for (const SchemaObject& object : schemaObjects(SchemaDialect::Paradox))
        if (inSchemaScope(object.name, SchemaScope::SummaryOnly))
            createParadoxTable(dir, object.statements.first());
    return counts;
}

// These names are used to refuse existing files, to remove files after a failure and to list the
// tables in the final message.
const QStringList kParadoxFiles = {
    kReductionTable + kParadoxTableSuffix, kItemTable + kParadoxTableSuffix,
    kMasterTable + kParadoxTableSuffix, kAnalyticTable + kParadoxTableSuffix};

void writeSettings(const QString& dir) {
    QFile file(QDir(dir).filePath(settingsFileName()));
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly | QIODevice::Text))
        throw RuntimeError(QCoreApplication::translate("DemoCommand", "Cannot create %1: %2")
                               .arg(file.fileName(), file.errorString()));
    ConnectionSettings settings;
    settings.tipo = QStringLiteral("Standard");
    settings.caminho = dir;
    const QByteArray text = settingsFileText(settings);
    if (file.write(text) != text.size() || !file.flush())
        throw RuntimeError(QCoreApplication::translate("DemoCommand", "Cannot write %1: %2")
                               .arg(file.fileName(), file.errorString()));
}

} // namespace

void runDemoCommand(const QString& dir, QDate today, const RegionalSettings& settings,
                    bool paradox) {
    // A relative folder is resolved against the current directory and cleaned, so the messages and
    // the settings file carry an absolute path.
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(dir));
    const QString databaseFile = QDir(path).filePath(QString(kDatabaseFileName));
    refuseExisting(databaseFile);
    if (paradox) {
        for (const QString& name : kParadoxFiles) {
            const QString existing = findFileNoCase(path, name);
            if (!existing.isEmpty())
                refuseExisting(existing);
        }
    }
    refuseExisting(QDir(path).filePath(settingsFileName()));
    // mkpath also succeeds when the folder already exists; only the files inside it must be new.
    if (!QDir().mkpath(path))
        throw RuntimeError(
            QCoreApplication::translate("DemoCommand", "Cannot create the folder %1").arg(path));

    DemoDataShape shape;
    shape.printers = kPrinters;
    // addMonths keeps the day of the month where it can. Three months back across months of 31, 30
    // and 31 days give days = 92. From the 31st, it clamps to the last day of a shorter month.
    shape.firstDay = today.addMonths(-3);
    // Up to yesterday: today's reductions are printed when the shop closes.
    shape.days = int(shape.firstDay.daysTo(today));
    DemoDataCounts counts;
    try {
        // Settings are written only after the data succeeded, and a failure in either reaches the
        // cleanup below.
        counts = paradox ? writeParadoxTables(path, shape) : writeDatabase(path, shape);
        writeSettings(path);
    } catch (const RuntimeError&) {
        // A half-made demo would be refused next time; a retry must find the folder as it was.
        // Both files were found missing above, so whatever is there now is this command's.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(databaseFile + suffix);
        if (paradox)
            for (const QString& name : kParadoxFiles)
                QFile::remove(QDir(path).filePath(name));
        QFile::remove(QDir(path).filePath(settingsFileName()));
        throw;
    }

    // The days the data has, so that the message, the suggested command and the data agree.
    const QString inicio = counts.firstDay.toString(Qt::ISODate);
    const QString final = counts.lastDay.toString(Qt::ISODate);
    QString text =
        QCoreApplication::translate("DemoCommand",
                                    "Created %1 with %2 and %3: %4 Z reductions of %5 "
                                    "printers, from %6 to %7.\n")
            .arg(path, settingsFileName(),
                 paradox ? QCoreApplication::translate("DemoCommand", "the Paradox tables %1")
                               .arg(kParadoxFiles.join(QStringLiteral(", ")))
                         : QString(kDatabaseFileName),
                 QString::number(counts.reductions), QString::number(kPrinters),
                 dayInSentence(counts.firstDay, settings), dayInSentence(counts.lastDay, settings));
    // The printers write their rates as "18,00", which only a decimal comma reads as a number.
    QString environment;
    // With any other separator, such as the C locale's point, the suggested command runs under a
    // Brazilian locale and a line says why.
    if (settings.decimalSeparator != u',') {
        environment = QStringLiteral("env LC_ALL=pt_BR.UTF-8 ");
        text += QCoreApplication::translate(
            "DemoCommand", "Its rates are written as Brazilian printers write them (18,00), "
                           "which this system's regional settings do not read as numbers: "
                           "run it under Brazilian ones.\n");
    }
    // %2 is empty under a decimal comma. applicationFilePath gives the program's full path, so the
    // command works after the cd into the new folder.
    text += QCoreApplication::translate("DemoCommand", "Try it:\n"
                                                       "  cd %1\n"
                                                       "  %2%3 export --inicio %4 --final %5\n")
                .arg(path, environment, QCoreApplication::applicationFilePath(), inicio, final);
    writeOut(text);
}
