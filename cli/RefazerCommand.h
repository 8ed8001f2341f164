// orvek-cli refazer: a range of days summarised again after its source was corrected.
#pragma once

#include <QDate>
#include <QString>

struct ConnectionTarget;

struct RegionalSettings;

// Replaces the summary rows of inicio..final (of the printer serie only, when it is not empty)
// by what the export writes from the source now, in one transaction under the run lock
// (runRefazer), and prints per day and printer what it removed and wrote, then each item left
// out with its reason. With dryRun prints what it would remove and write, and the statements,
// and changes nothing. Returns 0 when every day and printer was summarised afresh, or
// kIncompleteStatus when some kept their old rows. Throws RuntimeError with the message for the
// user.
int runRefazerCommand(const ConnectionTarget& target, QDate inicio, QDate final,
                      const QString& serie, bool dryRun, const RegionalSettings& settings);
