// orvek-cli sintegra: the SINTEGRA 60M and 60A records of a range of days.
#pragma once

#include <QDate>
#include <QString>

struct ConnectionTarget;

// Writes the records of the summary rows from inicio to final to saida, or to standard output
// when saida is empty; the file appears whole or not at all. Warnings and the note on an empty
// range (which writes no file) go to standard error. Throws RuntimeError, having written
// nothing, listing every refused row, or every day and printer the summary does not hold whole
// (requireWholeRange; with acceptUnsummarised the reductions not summarised are left out with a
// warning instead).
void runSintegraCommand(const ConnectionTarget& target, QDate inicio, QDate final,
                        const QString& saida, bool acceptUnsummarised);
