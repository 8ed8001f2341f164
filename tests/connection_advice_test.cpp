// Where the settings send the connection, read once, and the advice the front ends add to a
// failure's facts from its kind and that target.
#include "advice/ConnectionAdvice.h"
#include "db/ConnectionTarget.h"
#include "db/RuntimeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Engine = ConnectionTarget::Engine;

// The six cases run resolveConnectionTarget over five situations: no file, each of the three Tipo
// spellings it recognises, and two it does not. For an unrecognised Tipo, tipoKnown is false, the
// engine falls back to Standard and the location is the working folder, even when Caminho is set.
// With no file, the default Caminho is the location and tipoKnown stays true, so the defaults
// count as a known Tipo.
TEST(ResolveConnectionTarget, TakesEngineAndLocationFromTipo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every case uses this one path, so the file is removed first and a file written by one case
    // cannot reach the next case, which may expect none.
    const QString ini = dir.filePath(QStringLiteral("Vendrake.ini"));
    const struct {
        std::optional<QByteArray> file; // no file at all when empty
        bool tipoKnown;
        // In the table, Interbase maps to Engine::Firebird and MSSQL maps to Engine::Odbc.
        Engine engine;
        QString location; // empty: the working folder
    } cases[] = {
        {std::nullopt, true, Engine::Standard, QStringLiteral("C:\\Sistemas\\Dados")},
        {"[BDados]\nTipo=Standard\nCaminho=/srv/dados\n", true, Engine::Standard, "/srv/dados"},
        {"[BDados]\nTipo=Interbase\nCaminho=srv:/d/loja.fdb\n", true, Engine::Firebird,
         "srv:/d/loja.fdb"},
        {"[BDados]\nTipo=MSSQL\nCaminho=Loja\n", true, Engine::Odbc, "Loja"},
        // Letter case counts: the Standard driver without parameters, in the working folder.
        {"[BDados]\nTipo=standard\nCaminho=/srv/dados\n", false, Engine::Standard, {}},
        {"[BDados]\nTipo=\n", false, Engine::Standard, {}},
    };
    for (const auto& c : cases) {
        // This label is streamed after every expectation, so a failure shows the file text that
        // produced it, or "(no file)".
        const QString input = c.file ? QString::fromUtf8(*c.file) : QStringLiteral("(no file)");
        // QFile::remove returns false for a path that does not exist, so the first case and the
        // no-file case need no check before it.
        QFile::remove(ini);
        if (c.file) {
            QFile file(ini);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.file);
        }
        const ConnectionTarget target = resolveConnectionTarget(ini);
        EXPECT_EQ(target.settingsFile, QFileInfo(ini).absoluteFilePath()) << input.toStdString();
        // settingsFileFound depends only on whether the file exists; a file whose Tipo is empty or
        // unknown still counts as found.
        EXPECT_EQ(target.settingsFileFound, c.file.has_value()) << input.toStdString();
        EXPECT_EQ(target.tipoKnown, c.tipoKnown) << input.toStdString();
        EXPECT_EQ(target.engine, c.engine) << input.toStdString();
        // An empty expected location means the working folder, read when the check runs so the
        // test passes wherever it is started.
        EXPECT_EQ(target.location, c.location.isEmpty() ? QDir::currentPath() : c.location)
            << input.toStdString();
    }
}

// Builds a target as if /loja/Vendrake.ini had been found. When tipoKnown is false, Tipo is the
// lower-case "standard" that the resolver rejects, and location is the file's folder, which stands
// for the working-folder fallback the advice texts describe. When it is true, location copies
// settings.caminho as ConnectionSettings leaves it.
ConnectionTarget target(bool tipoKnown) {
    ConnectionTarget target;
    target.settingsFile = QStringLiteral("/loja/Vendrake.ini");
    target.settingsFileFound = true;
    target.tipoKnown = tipoKnown;
    target.settings.tipo = tipoKnown ? QStringLiteral("Standard") : QStringLiteral("standard");
    target.location = tipoKnown ? target.settings.caminho : QStringLiteral("/loja");
    return target;
}

// The whole message the user reads: fact, advice, and the engine's words on the next line.
TEST(MessageWithAdvice, FollowsTheFactWithWhatTheKindCallsFor) {
    // Both missing-table kinds share this advice when Tipo is unknown, because then Tipo is what
    // to correct; the cases append it to different facts.
    const QString workingFolder =
        QStringLiteral("it is the working folder's, used because Tipo in Vendrake.ini names none "
                       "of Standard, Interbase and MSSQL. Correct Tipo rather than create tables "
                       "here.");
    // In each case an empty detail adds no second line; a non-empty one follows the advice after a
    // newline.
    const struct {
        ErrorKind kind;
        bool tipoKnown;
        QString fact;
        QString detail;
        QString expected;
    } cases[] = {
        {ErrorKind::DatabaseMissing,
         true,
         "The database file /d/Confeccao.db does not exist",
         {},
         "The database file /d/Confeccao.db does not exist: check Caminho in Vendrake.ini, or "
         "create it with 'orvek-cli init' ('orvek-cli init --with-source' also creates the tables "
         "the shop's system fills)"},
        {ErrorKind::DatabaseMissing,
         false,
         "The database file /loja/Confeccao.db does not exist",
         {},
         "The database file /loja/Confeccao.db does not exist: the working folder was used "
         "because Tipo in Vendrake.ini names none of Standard, Interbase and MSSQL (letter case "
         "counts). Correct Tipo rather than create a database here"},
        {ErrorKind::SourceTablesMissing, true, "The database /d has no tables BR_ITENS_RZ, X",
         "no such table: BR_ITENS_RZ",
         "The database /d has no tables BR_ITENS_RZ, X. If it is a new database, create its "
         "tables with 'orvek-cli init --with-source'; otherwise check that Vendrake.ini names the "
         "shop's database.\nno such table: BR_ITENS_RZ"},
        {ErrorKind::SummaryTablesMissing, true, "The database /d has no table OrvekAnalitico",
         "no such table: OrvekAnalitico",
         "The database /d has no table OrvekAnalitico: create the summary tables with 'orvek-cli "
         "init'.\nno such table: OrvekAnalitico"},
        // Whichever tables are missing, a Tipo that names no back-end is what to correct.
        {ErrorKind::SourceTablesMissing, false, "The database /loja has no table BR_REDUCAOZ",
         "engine", "The database /loja has no table BR_REDUCAOZ: " + workingFolder + "\nengine"},
        {ErrorKind::SummaryTablesMissing,
         false,
         "The database /loja has no table OrvekMestre",
         {},
         "The database /loja has no table OrvekMestre: " + workingFolder},
        {ErrorKind::LockTableMissing,
         true,
         "This database lacks the table OrvekExecucao that keeps two export runs from writing at "
         "once. Nothing was written",
         {},
         "This database lacks the table OrvekExecucao that keeps two export runs from writing at "
         "once. Nothing was written. Create it with 'orvek-cli init' (or from "
         "schema/firebird.sql)."},
        // No advice: the message exactly as the core gave it, a "%1" in it left alone.
        {ErrorKind::Other, true, "Could not read 100% of %1", "engine",
         "Could not read 100% of %1\nengine"},
        {ErrorKind::Other, false, "Cannot lock", {}, "Cannot lock"},
    };
    // The expected texts show how the advice is joined: after ": " for most kinds, but as a new
    // sentence after ". " for LockTableMissing and for SourceTablesMissing with a known Tipo.
    // ErrorKind::Other adds nothing to the fact.
    for (const auto& c : cases) {
        const RuntimeError error(c.kind, c.fact, c.detail);
        EXPECT_EQ(messageWithAdvice(error, target(c.tipoKnown)), c.expected)
            << c.fact.toStdString();
    }
    // A fact quoting a source value keeps its percent signs and placeholders as they were.
    EXPECT_EQ(messageWithAdvice(RuntimeError(ErrorKind::SummaryTablesMissing,
                                             "The database 50%1 has no table %2"),
                                target(true)),
              QStringLiteral("The database 50%1 has no table %2: create the summary tables with "
                             "'orvek-cli init'."));
}

// missingSettingsFileNote names the folder of the settings file ("/loja" from
// "/loja/Vendrake.ini") and the defaults that then apply. unknownTipoWarning quotes Tipo as
// written, the file's full path and the working folder used.
TEST(ConnectionAdviceNotes, NameTheSettingsFileAndWhatApplies) {
    ConnectionTarget missing = target(true);
    missing.settingsFileFound = false;
    EXPECT_EQ(missingSettingsFileNote(missing),
              QStringLiteral("There is no Vendrake.ini in /loja, so the defaults apply: "
                             "Tipo=Standard, Caminho=C:\\Sistemas\\Dados."));
    // An empty string means there is no warning to show, which is the result when Tipo was
    // recognised.
    EXPECT_EQ(unknownTipoWarning(target(true)), QString());
    EXPECT_EQ(unknownTipoWarning(target(false)),
              QStringLiteral("Tipo=standard in /loja/Vendrake.ini is none of Standard, Interbase "
                             "and MSSQL (letter case counts), so the Standard profile applies "
                             "with no parameters: the database in the working folder, /loja."));
}

} // namespace
