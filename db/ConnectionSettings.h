// The settings file that chooses the database back-end, and the connection profiles it selects.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class TDatabase;

struct ConnectionSettings {
    QString tipo = QStringLiteral("Standard");
    QString caminho = QStringLiteral("C:\\Sistemas\\Dados");
    // The server login, when the file gives one; otherwise the profile's own applies (SYSDBA
    // with the older program's password on Firebird, sa with none on SQL Server). The password
    // is never shown.
    std::optional<QString> usuario = std::nullopt;
    std::optional<QString> senha = std::nullopt;
};

// The settings file's name ("Vendrake.ini"), and the path it is read from: that name in the
// process's working directory.
QString settingsFileName();
QString settingsFilePath();

// Reads keys Tipo, Caminho, Usuario and Senha of section BDados the way Windows reads
// initialisation files. A missing file, section or key leaves its default; values are cut at
// 2047 characters.
ConnectionSettings readConnectionSettings(const QString& iniPath);

// The text of a settings file that readConnectionSettings reads back as settings (UTF-8), for
// values without blanks or quotes around them, which Windows would drop.
QByteArray settingsFileText(const ConnectionSettings& settings);

// The file the embedded default (driver "STANDARD") opens with database's parameters, or an
// empty text when the connection goes to a server or to a folder of Paradox tables.
QString embeddedDatabaseFile(const TDatabase& database);

// Closes the connection, clears its parameters and applies the first profile whose kind name
// equals settings.tipo exactly ("Standard", "Interbase", "MSSQL"); any other text keeps the
// driver "STANDARD" with no parameters. Does not open the connection.
void applyConnectionProfile(TDatabase& database, const ConnectionSettings& settings);
