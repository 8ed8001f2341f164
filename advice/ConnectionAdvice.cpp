/*
 * Turns a RuntimeError into the text a user reads, adding advice chosen by the error's kind and by
 * whether Tipo named a known back-end. advised picks the advice for a kind, or gives an empty text
 * when the kind has none. messageWithAdvice then joins that advice with the engine's detail.
 * unknownTipoWarning and missingSettingsFileNote give separate sentences about the settings that
 * led the connection where it went.
 */
#include "advice/ConnectionAdvice.h"

#include "db/ConnectionTarget.h"
#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The fact with its advice, or an empty text when the kind calls for none.
QString advised(const RuntimeError& error, const ConnectionTarget& target) {
    const QString settingsFile = settingsFileName();
    // A Tipo that names no back-end led to the working folder, which was never meant: creating
    // a database or tables there would only hide the fault.
    switch (error.kind()) {
    case ErrorKind::DatabaseMissing:
        // An unrecognised Tipo is checked before the usual advice, so the reader is never told to
        // create a database in the working folder.
        if (!target.tipoKnown)
            return QCoreApplication::translate(
                       "ConnectionAdvice",
                       "%1: the working folder was used because Tipo in %2 names none of "
                       "Standard, Interbase and MSSQL (letter case counts). Correct Tipo rather "
                       "than create a database here")
                .arg(error.fact(), settingsFile);
        return QCoreApplication::translate(
                   "ConnectionAdvice",
                   "%1: check Caminho in %2, or create it with 'orvek-cli init' ('orvek-cli init "
                   "--with-source' also creates the tables the shop's system fills)")
            .arg(error.fact(), settingsFile);
    // Both missing-table kinds share the unknown-Tipo check, then split on the kind.
    case ErrorKind::SourceTablesMissing:
    case ErrorKind::SummaryTablesMissing:
        if (!target.tipoKnown)
            return QCoreApplication::translate(
                       "ConnectionAdvice",
                       "%1: it is the working folder's, used because Tipo in %2 names none of "
                       "Standard, Interbase and MSSQL. Correct Tipo rather than create tables "
                       "here.")
                .arg(error.fact(), settingsFile);
        // A database without the shop's reductions is a new one, or the wrong one.
        if (error.kind() == ErrorKind::SourceTablesMissing)
            return QCoreApplication::translate(
                       "ConnectionAdvice",
                       "%1. If it is a new database, create its tables with 'orvek-cli init "
                       "--with-source'; otherwise check that %2 names the shop's database.")
                .arg(error.fact(), settingsFile);
        return QCoreApplication::translate("ConnectionAdvice",
                                           "%1: create the summary tables with 'orvek-cli init'.")
            .arg(error.fact());
    case ErrorKind::LockTableMissing:
        return QCoreApplication::translate(
                   "ConnectionAdvice",
                   "%1. Create it with 'orvek-cli init' (or from schema/firebird.sql).")
            .arg(error.fact());
    // Other falls through to the empty text, so messageWithAdvice returns the error's own message
    // unchanged.
    case ErrorKind::Other:
        break;
    }
    return {};
}

} // namespace

QString messageWithAdvice(const RuntimeError& error, const ConnectionTarget& target) {
    // An empty result means the kind carries no advice. Otherwise the advice comes first, and any
    // detail follows on its own line.
    const QString fact = advised(error, target);
    if (fact.isEmpty())
        return error.message();
    return error.detail().isEmpty() ? fact : fact + QLatin1Char('\n') + error.detail();
}

QString unknownTipoWarning(const ConnectionTarget& target) {
    // Callers test the result with isEmpty, so a recognised Tipo must give an empty text.
    if (target.tipoKnown)
        return {};
    return QCoreApplication::translate(
               "ConnectionAdvice",
               "Tipo=%1 in %2 is none of Standard, Interbase and MSSQL (letter case counts), so "
               "the Standard profile applies with no parameters: the database in the working "
               "folder, %3.")
        .arg(target.settings.tipo, target.settingsFile, target.location);
}

QString missingSettingsFileNote(const ConnectionTarget& target) {
    // The path is split into the file's name and its absolute folder, so "/etc/x.ini" reads as
    // x.ini in /etc.
    const QFileInfo file(target.settingsFile);
    // A default-built ConnectionSettings supplies the Tipo and Caminho that apply when no file was
    // found.
    const ConnectionSettings defaults;
    return QCoreApplication::translate(
               "ConnectionAdvice",
               "There is no %1 in %2, so the defaults apply: Tipo=%3, Caminho=%4.")
        .arg(file.fileName(), file.absolutePath(), defaults.tipo, defaults.caminho);
}
