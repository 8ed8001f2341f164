#include "db/ConnectionSettings.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "db/sqlite/SqliteBackend.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QStringList>

namespace {

// The file's one section and its keys.
constexpr QLatin1String kSection("BDados");
constexpr QLatin1String kTipoKey("Tipo");
constexpr QLatin1String kCaminhoKey("Caminho");
constexpr QLatin1String kUsuarioKey("Usuario");
constexpr QLatin1String kSenhaKey("Senha");

// Windows hands back at most this many characters of a value (a 2048-character buffer with
// its terminating zero).
constexpr qsizetype kMaxValueLength = 2047;

// The settings file was written on Windows in its ANSI code page, but may as well be UTF-8 now.
QString decodeFile(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    return ansi.isValid() ? QString(ansi(bytes)) : QString::fromLatin1(bytes);
}

// Windows drops the blanks around a value and one pair of quotes enclosing it.
QString windowsValue(const QString& raw) {
    QString value = raw.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValueLength);
}

// Keeps value in *slot unless a value was kept there already: Windows returns a key's first
// occurrence.
void keepFirst(std::optional<QString>* slot, const QString& value) {
    if (!*slot)
        *slot = windowsValue(value);
}

} // namespace

QString settingsFileName() {
    return QStringLiteral("Vendrake.ini");
}

QString settingsFilePath() {
    // In the process's working directory, not the program's own.
    return QStringLiteral("./") + settingsFileName();
}

// Each line is read whole, whatever its length, as Windows reads it: blanks around it dropped
// (an indented line is a key of its own, never a continuation), "[name]" opening a section, and
// NAME=VALUE a key, both names compared without regard to case. Any other line is skipped, and
// so are comment lines, since no key name starts with ";" or "#".
ConnectionSettings readConnectionSettings(const QString& iniPath) {
    ConnectionSettings settings;
    QFile source(iniPath);
    if (!source.open(QIODevice::ReadOnly))
        return settings;
    QString text = decodeFile(source.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    std::optional<QString> tipo, caminho, usuario, senha;
    bool inSection = false;
    for (const QStringView rawLine : QStringView(text).split(u'\n')) {
        const QStringView line = rawLine.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            // A section line without its bracket leaves the section as it was.
            if (close >= 0)
                inSection =
                    line.mid(1, close - 1).trimmed().compare(kSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0)
            continue;
        const QStringView key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).toString();
        if (key.compare(kTipoKey, Qt::CaseInsensitive) == 0)
            keepFirst(&tipo, value);
        else if (key.compare(kCaminhoKey, Qt::CaseInsensitive) == 0)
            keepFirst(&caminho, value);
        else if (key.compare(kUsuarioKey, Qt::CaseInsensitive) == 0)
            keepFirst(&usuario, value);
        else if (key.compare(kSenhaKey, Qt::CaseInsensitive) == 0)
            keepFirst(&senha, value);
    }
    settings.tipo = tipo.value_or(settings.tipo);
    settings.caminho = caminho.value_or(settings.caminho);
    settings.usuario = usuario;
    settings.senha = senha;
    return settings;
}

QByteArray settingsFileText(const ConnectionSettings& settings) {
    QString text = QLatin1Char('[') + kSection + QStringLiteral("]\n") + kTipoKey +
                   QLatin1Char('=') + settings.tipo + QLatin1Char('\n') + kCaminhoKey +
                   QLatin1Char('=') + settings.caminho + QLatin1Char('\n');
    if (settings.usuario)
        text += kUsuarioKey + QLatin1Char('=') + *settings.usuario + QLatin1Char('\n');
    if (settings.senha)
        text += kSenhaKey + QLatin1Char('=') + *settings.senha + QLatin1Char('\n');
    return text.toUtf8();
}

QString embeddedDatabaseFile(const TDatabase& database) {
    if (!database.aliasName().isEmpty() ||
        database.driverName().compare(QLatin1String("STANDARD"), Qt::CaseInsensitive) != 0)
        return {};
    // A folder of Paradox tables has no SQLite file; one holding both storages is refused when
    // the connection opens.
    try {
        if (standardStorage(database.params()) == StandardStorage::Paradox)
            return {};
    } catch (const RuntimeError&) {
        return {};
    }
    return SqliteBackend::databaseFile(database.params());
}

void applyConnectionProfile(TDatabase& database, const ConnectionSettings& settings) {
    database.close();
    database.params().clear();
    QStringList& params = database.params();
    if (settings.tipo == QLatin1String("Standard")) {
        database.setDriverName(QStringLiteral("STANDARD"));
        params << QStringLiteral("PATH=") + settings.caminho
               << QStringLiteral("DEFAULT DRIVER=PARADOX") << QStringLiteral("ENABLE BCD=FALSE");
    } else if (settings.tipo == QLatin1String("Interbase")) {
        database.setAliasName(QStringLiteral("Krevan"));
        // The fixed login of the older program, unless the file names one.
        params << QStringLiteral("SERVER NAME=") + settings.caminho
               << QStringLiteral("USER NAME=") + settings.usuario.value_or(QStringLiteral("SYSDBA"))
               << QStringLiteral("password=") +
                      settings.senha.value_or(QStringLiteral("plumtrove"));
    } else if (settings.tipo == QLatin1String("MSSQL")) {
        database.setAliasName(settings.caminho);
        params << QStringLiteral("USER NAME=") + settings.usuario.value_or(QStringLiteral("sa"));
        if (settings.senha)
            params << QStringLiteral("password=") + *settings.senha;
    } else {
        database.setDriverName(QStringLiteral("STANDARD"));
    }
}
