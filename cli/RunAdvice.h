// What orvek-cli adds to the core's messages so that the person reading them knows what to do
// next: the regional settings a run needs, and the settings that the program applies without
// failing but that are likely not what was meant.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TDatabase;
struct RegionalSettings;

// When a run refused amounts because settings read numbers with a decimal point, the
// sentence saying so and how to run under Brazilian settings; else an empty text. reasons are
// the refusals' messages.
QString decimalPointAdvice(const RegionalSettings& settings, const QStringList& reasons);

// The Z reductions of BR_REDUCAOZ in inicio..final, summarised or not. Throws RuntimeError.
qint32 countReductions(TDatabase& database, QDate inicio, QDate final);
