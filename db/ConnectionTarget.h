// Where the settings file sends the connection, worked out once when a program starts and handed
// to the connection and to the front ends, which make their advice from it.
#pragma once

#include "db/ConnectionSettings.h"

#include <QString>

class TDatabase;

struct ConnectionTarget {
    enum class Engine {
        // The embedded default: a SQLite file or a folder of Paradox tables.
        Standard,
        Firebird,
        Odbc,
    };

    ConnectionSettings settings;
    // The settings file looked for, as an absolute path, and whether it was there: without it
    // the defaults apply, which name a Windows folder.
    QString settingsFile;
    bool settingsFileFound = false;
    // Whether Tipo is one of the three kind names (letter case counts). When it is not, the
    // Standard profile applies with no parameters, and the working folder is used instead.
    bool tipoKnown = true;
    Engine engine = Engine::Standard;
    // The embedded default's folder, the Firebird server and path, or the ODBC data source.
    QString location;
};

// Reads the settings file at iniPath once (the defaults when it is missing).
ConnectionTarget resolveConnectionTarget(const QString& iniPath);

// Applies target's profile to database. Opens nothing.
void applyConnectionTarget(TDatabase& database, const ConnectionTarget& target);
