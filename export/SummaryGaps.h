// Whether the summary tables hold a range of days whole: what a filed or printed summary of the
// range would leave out.
#pragma once

#include "export/SintegraRecords.h"

#include <vector>

struct SummaryGaps {
    // Days and printers with a master row and no analytic row while BR_ITENS_RZ holds items of
    // theirs that the analytic pass selects: their items were left out (rejected or refused),
    // and the day's records would not add up. Nothing may be filed or printed while there is one.
    std::vector<SintegraProblem> incomplete;
    // Days and printers with a Z reduction and no master row: not summarised yet, so the range
    // would be filed short.
    std::vector<SintegraProblem> unsummarised;

    bool empty() const { return incomplete.empty() && unsummarised.empty(); }
};

// The gaps of rows, each list by day, then printer. A master row without analytic rows whose
// source has no item the analytic pass selects (a reduction that lists no totalizer) is whole.
SummaryGaps findSummaryGaps(const SintegraRows& rows);
