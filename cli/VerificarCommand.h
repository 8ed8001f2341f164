// orvek-cli verificar: the findings of a range of days before it is filed.
#pragma once

#include <QDate>

struct ConnectionTarget;

struct RegionalSettings;

// Exit status of a check that ran and found something (notes alone do not count).
constexpr int kFindingsStatus = 4;

// Checks inicio..final on the connection the settings file configures (source values read by
// settings) and prints every finding, then every note, on standard output: a table on a
// terminal, one line each otherwise, or one JSON object with json. Never writes to the database.
// Returns 0 when there is no finding, kFindingsStatus when there is one; throws RuntimeError when
// the check could not run.
int runVerificarCommand(const ConnectionTarget& target, QDate inicio, QDate final, bool json,
                        const RegionalSettings& settings);
