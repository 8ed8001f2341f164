// orvek-cli export: the window's export run from the command line, with progress and a closing
// summary, or a dry run that prints the statements instead of executing them.
#pragma once

#include <QDate>

struct ConnectionTarget;

struct RegionalSettings;

struct ExportOptions {
    bool dryRun = false; // list the statements, execute none
    bool quiet = false;  // no progress, warnings or summary: errors only
    bool json = false;   // the summary as one JSON object
};

// Summarises inicio..final on the connection the settings file configures, writing day texts and
// numbers by settings. Shows the progress and any warning on standard error (a bar on a
// terminal, a line at each tenth of the run otherwise), then prints on standard output the days,
// the master and analytic rows written, each skipped item with its reason, and whether an empty
// run found the days already summarised or found no reductions in them; with json all of that
// as one object, also when the run fails. With dryRun, prints every statement the run would
// execute instead, each exactly as it would be sent, separated by a blank line, and writes
// nothing. Throws RuntimeError with the message for the user.
//
// Returns 0 when every day and printer of the range is summarised in full, and
// kIncompleteStatus when the run left some out (each of their items then goes to standard error
// as well, even when quiet, with what to do about it).
int runExportCommand(const ConnectionTarget& target, QDate inicio, QDate final,
                     const ExportOptions& options, const RegionalSettings& settings);

// The exit status of an export that completed with days and printers left out.
constexpr int kIncompleteStatus = 3;
