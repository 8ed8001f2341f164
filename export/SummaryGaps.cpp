/*
 * Turns a sintegra read's two gap lists into problems with an explanatory message each. Both lists
 * pass through a std::set of (day, serial) keys, so each day and printer appears once, in day then
 * serial order, however often or in whatever order the rows came. A master row's null serial is
 * matched and shown as the text NULL.
 */
#include "export/SummaryGaps.h"

#include <QCoreApplication>
#include <set>
#include <utility>

namespace {

using Key = std::pair<QDate, QString>;

std::set<Key> keysOf(const std::vector<DayPrinter>& list) {
    std::set<Key> keys;
    for (const DayPrinter& entry : list)
        keys.insert({entry.day, entry.serial});
    return keys;
}

QString serialOf(const SintegraValue& serie) {
    return serie.null ? QStringLiteral("NULL") : serie.text;
}

} // namespace

SummaryGaps findSummaryGaps(const SintegraRows& rows) {
    SummaryGaps gaps;
    const std::set<Key> withItems = keysOf(rows.itemsWithoutAnalytic);
    std::set<Key> incomplete;
    // Only a day and printer that also has a master row counts as incomplete; an
    // itemsWithoutAnalytic entry with no master row is not listed.
    for (const SintegraMasterRow& row : rows.masters) {
        const Key key{row.emissao, serialOf(row.serie)};
        // Read in the same snapshot as the master rows: a day and printer listed there has no
        // analytic row, whatever an export committed meanwhile.
        if (withItems.count(key) != 0)
            incomplete.insert(key);
    }
    for (const Key& key : incomplete)
        gaps.incomplete.push_back(
            {key.first, key.second, QString(), QString(),
             QCoreApplication::translate(
                 "Sintegra", "OrvekMestre holds this day and printer, but OrvekAnalitico "
                             "none of its items in BR_ITENS_RZ")});
    for (const Key& key : keysOf(rows.unsummarised))
        gaps.unsummarised.push_back(
            {key.first, key.second, QString(), QString(),
             QCoreApplication::translate(
                 "Sintegra",
                 "a Z reduction in BR_REDUCAOZ that OrvekMestre lacks (not summarised)")});
    return gaps;
}
