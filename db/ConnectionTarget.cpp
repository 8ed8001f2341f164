/*
 * Reads the settings file once and maps its Tipo to an engine and a location, reporting the file's
 * absolute path and whether it exists. applyConnectionTarget hands the same settings to
 * applyConnectionProfile, so the connection and this summary follow one reading.
 */
#include "db/ConnectionTarget.h"

#include <QDir>
#include <QFileInfo>

ConnectionTarget resolveConnectionTarget(const QString& iniPath) {
    ConnectionTarget target;
    target.settings = readConnectionSettings(iniPath);
    target.settingsFile = QFileInfo(iniPath).absoluteFilePath();
    // When the file is missing, readConnectionSettings leaves every default.
    target.settingsFileFound = QFileInfo(iniPath).isFile();
    const QString& tipo = target.settings.tipo;
    target.location = target.settings.caminho;
    if (tipo == QLatin1String("Interbase")) {
        target.engine = ConnectionTarget::Engine::Firebird;
    } else if (tipo == QLatin1String("MSSQL")) {
        target.engine = ConnectionTarget::Engine::Odbc;
    } else if (tipo != QLatin1String("Standard")) {
        // The Standard driver without parameters looks in the working folder.
        target.tipoKnown = false;
        // The comparison is case-sensitive, so "standard" counts as unknown, matching the profile
        // that sets the STANDARD driver without a PATH.
        target.location = QDir::currentPath();
    }
    return target;
}

void applyConnectionTarget(TDatabase& database, const ConnectionTarget& target) {
    applyConnectionProfile(database, target.settings);
}
