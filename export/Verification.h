// The checks of a range of days before it is filed: the continuity of each printer's Z
// reductions (counters and grand total) and the summary tables against the source they came from.
#pragma once

#include "export/AnalyticPass.h"
#include "export/SintegraRecords.h"

#include <QDate>
#include <QString>
#include <vector>

class TDatabase;
struct RegionalSettings;

// One Z reduction of BR_REDUCAOZ with the items of it that the master row carries, as stored.
struct SourceReduction {
    QDate day;
    QString serial; // "NULL" for a NULL
    SintegraValue nCaixa, cooInicial, cooFinal, reducoes, reinicio, vendaBruta, totalizadorGeral;
    // The printer's last reduction before the range, read so that the first day is checked too.
    bool beforeRange = false;
};

struct VerificationData {
    // The range's reductions and each of their printers' last one before it.
    std::vector<SourceReduction> reductions;
    // The range's items that the analytic pass selects.
    std::vector<AnalyticRow> items;
    // The summary rows of the range (masters and analytics only).
    SintegraRows summary;
};

// Reads everything the checks need in one statement, so that all of it comes from one
// snapshot on every engine. Never writes. Opens the connection when it is closed. Throws
// RuntimeError with the engine's message.
VerificationData readVerificationData(TDatabase& database, QDate inicio, QDate final);

struct Finding {
    enum class Check { Crz, Coo, Gt, SalesVsItems, SummaryVsSource, Restart };
    QDate day;
    QString printer;
    Check check = Check::Crz;
    QString expected;
    QString found;
    // Listed for the reader to judge, not a fault: a COO gap, a CRO change, gross sales that
    // differ from the items, a printer that stops.
    bool note = false;
    // A summary value differs from what the source gives now: the source was corrected after
    // it was summarised.
    bool sourceChanged = false;
};

// "reduction counter (CRZ)"..., translated.
QString checkName(Finding::Check check);
// "crz", "coo", "gt", "sales-vs-items", "summary-vs-source", "restart": for machines.
QString checkId(Finding::Check check);

// Every finding and note of the range inicio..final, by day, then printer, then check. Source
// values are read as the export reads them, with settings. "Previous" is always the printer's
// previous reduction, not the previous calendar day.
std::vector<Finding> verify(const VerificationData& data, QDate inicio, QDate final,
                            const RegionalSettings& settings);
