// Summarising a range of days again (orvek-cli refazer): the range's summary rows are replaced by
// what the export writes from the source as it is now, in one transaction.
#pragma once

#include "export/ExportReport.h"
#include "export/ExportRun.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// What a run over the range removed and wrote for one day and printer.
struct RefazerGroup {
    QDate day;
    QString serial;
    qint32 removedMaster = 0;   // old OrvekMestre rows
    qint32 removedAnalytic = 0; // old OrvekAnalitico rows
    qint32 writtenMaster = 0;   // new OrvekMestre rows
    qint32 writtenAnalytic = 0; // new OrvekAnalitico rows
    // An item of the day and printer was left out: its new rows are not kept, and its old
    // rows, if it had any, stay as they were (removed* and written* are then 0). With no old
    // rows it ends as an export leaves such a group: its master row and no analytic row.
    bool leftOut = false;
};

struct RefazerReport {
    ExportReport run;                 // the passes' counts and the items left out
    std::vector<RefazerGroup> groups; // by day, then serial; every group with old or new rows
};

// The statements that remove the range's rows from both summary tables, each with the two days
// as its positional parameters; of one printer when serie is not empty.
QStringList refazerRemovals(const QString& serie);

// Summarises inicio..final again, of the printer serie only when it is not empty: under the
// run lock and in one transaction, removes the range's rows from OrvekMestre and OrvekAnalitico,
// runs the master and analytic passes over every reduction and item of the range (none is
// skipped as summarised already, and the master pass commits nothing on its way), and commits
// once. A day and printer with an item left out keeps its old rows. BR_REDUCAOZ and BR_ITENS_RZ
// are only read. Any error takes everything back: the old summary stays whole.
//
// With a hooks.statements that does not execute (a dry run) nothing is removed or written and
// no lock is taken; the report says what would be. Throws RuntimeError (ConversionError,
// Interrupted) with the message for the user.
RefazerReport runRefazer(const ExportComponents& components, QDate inicio, QDate final,
                         const QString& serie, const RegionalSettings& settings,
                         const ExportHooks& hooks = {});
