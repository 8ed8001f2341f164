/*
 * Refuses source rows whose summary row later runs could not recognise, and builds the messages
 * that place a refused value by day, printer and column. SummaryKeyCheck::check tests a key in a
 * fixed order: a NULL serial, then a day carrying a time, then a day whose short-date text does
 * not read back as the same day. Only the last test depends on the day alone, so its verdict is
 * cached and reused while rows of one day follow each other. The message builders share isoDay and
 * printer, so every message shows the day the same way and the serial quoted or NULL.
 */
#include "export/SourceRowRefusal.h"

#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/ValueText.h"

#include <QCoreApplication>

namespace {

// ISO, whatever the regional settings: a short date with a two-digit year would not tell the
// user which century to look in.
QString isoDay(QDate day) {
    // An invalid day, as a NULL one reads, shows as NULL rather than as the empty text toString
    // gives it.
    return day.isValid() ? day.toString(Qt::ISODate) : QStringLiteral("NULL");
}

// The quotes set a blank serial, shown as '', apart from a NULL one.
QString printer(const SummaryKey& key) {
    return key.serialIsNull ? QStringLiteral("NULL")
                            : u'\'' + sourceValueInMessage(key.serial) + u'\'';
}

// Milliseconds appear only when present: 10:30:00.250 keeps its fraction, 10:30:00 is written
// without one.
QString dateTimeText(const QDateTime& value) {
    return value.toString(value.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                   : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// A NULL field and a day-alone field both give a null QDateTime, so check() refuses neither on
// this ground.
QDateTime dayWithTime(const TField& day) {
    return day.isNull() || day.isDayAlone() ? QDateTime() : day.asDateTime();
}

SummaryKeyCheck::SummaryKeyCheck(const RegionalSettings& settings)
    : m_settings(settings), m_pattern(DayPattern::fromShortDatePattern(settings.shortDatePattern,
                                                                       settings.dateSeparator)) {}

void SummaryKeyCheck::check(const SummaryKey& key, const char* dayColumn,
                            const char* serialColumn) {
    if (key.serialIsNull)
        throw ValueRefusal(QString::fromLatin1(serialColumn),
                           QCoreApplication::translate(
                               "SourceRowRefusal",
                               "NULL: a summary row with no printer serial is never recognised "
                               "by later runs, and each would write it again"));
    if (!key.dayWithTime.isNull())
        throw ValueRefusal(QString::fromLatin1(dayColumn),
                           QCoreApplication::translate(
                               "SourceRowRefusal",
                               "'%1' carries a time of day: its summary row would be stored "
                               "under the day alone, which later runs do not recognise, and "
                               "each would write it again")
                               .arg(dateTimeText(key.dayWithTime)));
    // Two null dates compare equal, so m_day.isNull() makes the first call compute the verdict
    // even for a null key.day.
    if (key.day != m_day || m_day.isNull()) {
        m_day = key.day;
        // Cleared first so that the previous day's refusal never carries over to a day that
        // passes.
        m_dayRefusal.clear();
        // A pattern that names no day, month and year is the engine's to refuse, as before.
        const QString written = dateText(key.day, m_settings);
        const QDate readBack = m_pattern.read(written);
        // With a pattern such as dd/MM/yy, 2075-01-02 is written 02/01/75 and read back as
        // 1975-01-02, so the day is refused.
        if (m_pattern.valid() && readBack != key.day)
            m_dayRefusal =
                QCoreApplication::translate(
                    "SourceRowRefusal",
                    "%1 is written '%2' by the short date pattern %3 and would be "
                    "stored as %4, which later runs do not recognise, and each "
                    "would write it again")
                    .arg(isoDay(key.day), written, m_pattern.text(),
                         readBack.isValid()
                             ? isoDay(readBack)
                             : QCoreApplication::translate("SourceRowRefusal", "no day"));
    }
    // The cached refusal is thrown again for every later row of the same day, not only the first.
    if (!m_dayRefusal.isNull())
        throw ValueRefusal(QString::fromLatin1(dayColumn), m_dayRefusal);
}

QString reductionRefusalMessage(const SummaryKey& key, const ValueRefusal& refusal) {
    return QCoreApplication::translate("SourceRowRefusal",
                                       "Z reduction of %1, printer %2, column %3: %4")
        .arg(isoDay(key.day), printer(key), refusal.column(), refusal.message());
}

QString reductionReadMessage(const SummaryKey& key, const QString& message) {
    return QCoreApplication::translate("SourceRowRefusal", "Z reduction of %1, printer %2: %3")
        .arg(isoDay(key.day), printer(key), message);
}

QString itemRefusalMessage(const SummaryKey& key, const QString& descricao,
                           const ValueRefusal& refusal) {
    return QCoreApplication::translate("SourceRowRefusal",
                                       "Item '%1' of %2, printer %3, column %4: %5")
        .arg(sourceValueInMessage(descricao), isoDay(key.day), printer(key), refusal.column(),
             refusal.message());
}

QString skippedItemReason(const ValueRefusal& refusal) {
    return QCoreApplication::translate("SourceRowRefusal", "column %1: %2")
        .arg(refusal.column(), refusal.message());
}
