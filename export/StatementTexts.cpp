/*
 * Keeps the value texts a pass writes so each is converted once. The day-and-serial line and the
 * day text each remember only their last input, which pays off because rows arrive grouped. Rate
 * texts sit in two hashes keyed by the source aliquota.
 */
#include "export/StatementTexts.h"

#include "export/ValueText.h"

#include <QStringBuilder>

namespace {

// Real data has a few rates; a source full of odd ones must not make the memory grow with it.
constexpr qsizetype kMaxRates = 256;

} // namespace

StatementTexts::StatementTexts(const RegionalSettings& settings) : m_settings(settings) {}

const QString& StatementTexts::daySerialLine(QDate day, const QString& serial) {
    // A null m_quotedDay means nothing is cached yet, so a first call with a null day is still
    // computed.
    const bool sameDay = !m_quotedDay.isNull() && day == m_day;
    if (sameDay && serial == m_serial)
        return m_daySerialLine;
    if (!sameDay) {
        m_day = day;
        m_quotedDay = quotedText(dateText(day, m_settings));
    }
    m_serial = serial;
    m_daySerialLine = m_quotedDay % QStringLiteral(", ") % quotedText(serial);
    return m_daySerialLine;
}

const QString& StatementTexts::rateLine(const QString& aliquota) {
    const auto known = m_rates.constFind(aliquota);
    if (known != m_rates.constEnd())
        return *known;
    // A full hash is emptied whole: the 257th distinct rate starts it over with one entry.
    if (m_rates.size() >= kMaxRates)
        m_rates.clear();
    // rateNumber runs before the insert, so when it throws ConversionError no entry is added.
    return *m_rates.insert(aliquota, QStringLiteral(", ") % rateNumber(aliquota, m_settings));
}

const QString& StatementTexts::dayText(QDate day) {
    if (m_dayText.isNull() || day != m_textDay) {
        m_textDay = day;
        m_dayText = dateText(day, m_settings);
    }
    return m_dayText;
}

const QString& StatementTexts::rate(const QString& aliquota) {
    const auto known = m_rateNumbers.constFind(aliquota);
    if (known != m_rateNumbers.constEnd())
        return *known;
    if (m_rateNumbers.size() >= kMaxRates)
        m_rateNumbers.clear();
    return *m_rateNumbers.insert(aliquota, rateNumber(aliquota, m_settings));
}
