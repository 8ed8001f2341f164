// The refusal of a range that the summary tables do not hold whole, shared by the commands that
// file or print the summary (sintegra, mapa).
#pragma once

#include <QDate>
#include <QString>

struct SintegraRows;

// Throws RuntimeError, its first line `refusal` ("No SINTEGRA records were written"), listing by
// day and printer every master row whose analytic rows are missing while the source holds
// items for them, and every Z reduction with no master row, each list followed by what to do
// next. With acceptUnsummarised the reductions without a master row do not stop the command: each
// is then warned about on standard error, and only the first list refuses.
void requireWholeRange(const SintegraRows& rows, QDate inicio, QDate final, bool acceptUnsummarised,
                       const QString& refusal);
