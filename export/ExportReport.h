// What an export run did, for a caller that reports more than the running count.
#pragma once

#include <QDate>
#include <QString>
#include <QtGlobal>
#include <vector>

// An analytic item the run skipped: the engine rejected its insert, or its amount is not a
// number and was never put into a statement.
struct SkippedItem {
    QDate day;
    QString serial;
    QString descricao;
    QString reason; // the engine's message, or the conversion's
};

// A day and printer whose analytic rows the run left out whole, because at least one of its
// items was skipped: a summary missing one item would be filed as if it were the whole day.
// Nothing of it is written, so the next run over its days summarises it afresh.
struct LeftOutGroup {
    QDate day;
    QString serial;
    bool operator==(const LeftOutGroup&) const = default;
};

struct ExportReport {
    qint32 contador = 0;     // source rows handled, skipped items included
    qint32 masterRows = 0;   // OrvekMestre rows written (listed, in a dry run)
    qint32 analyticRows = 0; // OrvekAnalitico rows kept (that a real run would keep, in a dry run)
    std::vector<SkippedItem> skipped;
    // The groups of the skipped items, each once, in the order their first item was skipped.
    std::vector<LeftOutGroup> leftOut;

    // Whether every item the run selected was summarised: only then did the run succeed.
    bool complete() const { return skipped.empty(); }
};
