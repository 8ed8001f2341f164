// One export run over a range of days: the master pass, then the analytic pass. The window
// and the command-line program both start runs through here.
#pragma once

#include "export/ExportPass.h"
#include "export/ExportReport.h"

#include <QDate>
#include <chrono>
#include <functional>
#include <memory>

class RunLock;
class StatementSink;
class TContarRegistro;
class TDatabase;
class TQuery;
struct RegionalSettings;

// What a run works with; the caller owns all of it and keeps it for as long as the program runs.
struct ExportComponents {
    TDatabase& database;             // the connection the queries name ("Confeccao")
    TQuery& qOrvekMestre;            // configured once by configureQOrvekMestre
    TQuery& qOrvekAnalitico;         // configured once by configureQOrvekAnalitico
    TContarRegistro& contarRegistro; // writes the register numbers
};

// Configures the components as every run expects them, once, before the settings file's
// profile is applied: the connection "Confeccao" on the driver "STANDARD" without a login
// prompt, and the source queries QOrvekMestre and QOrvekAnalitico as configureSourceQueries
// leaves them. Opens nothing. The window and orvek-cli both configure theirs here.
void configureExportComponents(const ExportComponents& components);

// Gives the two source queries their names, SQL lines and fields, and hands them database
// (naming it too, for the lookup by name). For callers whose connection is configured already.
void configureSourceQueries(TQuery& qOrvekMestre, TQuery& qOrvekAnalitico, TDatabase& database);

// How a run tells its caller what it does, and where its statements go. Every member is
// optional; the window sets only progress.
struct ExportHooks {
    // Called after each source row with the run's count so far.
    ExportProgress progress;
    // When set, the run first counts the rows both passes will handle, with one count query per
    // pass, and calls this once with their sum before the master pass starts.
    std::function<void(qint32 total)> total;
    // Receives the statements; nullptr executes them on the connection. A sink that does not
    // execute makes a dry run: the source queries are read, no transaction is opened, nothing
    // is written and no run lock is taken.
    StatementSink* statements = nullptr;
    // Asked before each pass, after each row and while waiting for another run; true ends the
    // run with Interrupted.
    ExportInterruption interrupted;
    // Called when another run on the same database holds its run lock, once when this run
    // starts waiting (elapsed 0) and again after each try, with the time waited so far.
    std::function<void(std::chrono::milliseconds elapsed)> waiting;
    // How long a run waits for another run on the same database to end.
    std::chrono::milliseconds runLockLimit{30000};
};

// Summarises the days inicio..final (a start after the end selects nothing) into OrvekMestre
// and OrvekAnalitico, skipping days and printers already summarised. Day texts and numbers are
// written by settings, which the caller takes from the host when the run starts; the connection
// is told the same day pattern so that it stores the day meant.
//
// One run at a time per database: before its first source query a run takes the database's run
// lock (Backend::lockRun), waiting up to hooks.runLockLimit for a run that holds it, and keeps it
// until its last commit. A run that waited then finds only what the other left to do.
//
// Returns what the run did. Throws RuntimeError (ConversionError for a source value that cannot
// be written, Interrupted when hooks.interrupted asked it to stop) with the message for the user;
// the master rows written before it stay, this run's analytic rows are taken back, and both
// queries are closed, so the next run starts afresh and summarises what this one did not.
ExportReport runExport(const ExportComponents& components, QDate inicio, QDate final,
                       const RegionalSettings& settings, const ExportHooks& hooks = {});

// For the runs that write: opens the connection and takes its run lock (Backend::lockRun) as
// hooks say, waiting while another run holds it. Returns nullptr, having done nothing, when
// context's statements do not execute. Throws RuntimeError, or Interrupted while waiting.
std::unique_ptr<RunLock> lockRunOf(const PassContext& context, const ExportHooks& hooks);
// The context both passes of a run share, after setting the day pattern of its inserts: the
// statements go to hooks.statements when given, otherwise to executing.
PassContext runPassContext(const ExportComponents& components, QDate inicio, QDate final,
                           const RegionalSettings& settings, const ExportHooks& hooks,
                           StatementSink& executing);
