// Refusing a source row the passes cannot summarise as meant, and telling the user which row it
// is: its day, its printer, the column and the value.
#pragma once

#include "db/DayPattern.h"
#include "export/ConversionError.h"
#include "export/RegionalSettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <utility>

class TField;

// A refused source value and the source query's column it came from. message() is the reason
// alone, such as "'1,5' is not a valid integer value".
class ValueRefusal final : public ConversionError {
public:
    ValueRefusal(QString column, const QString& reason)
        : ConversionError(reason), m_column(std::move(column)) {}

    const QString& column() const { return m_column; }

private:
    QString m_column;
};

// Returns convert(); a ConversionError it throws goes on as a ValueRefusal of column.
template <typename Convert>
auto inColumn(const char* column, Convert&& convert) -> decltype(convert()) {
    try {
        return convert();
    } catch (const ValueRefusal&) {
        throw;
    } catch (const ConversionError& error) {
        throw ValueRefusal(QString::fromLatin1(column), error.message());
    }
}

// A source row's day and printer: what the source queries compare with a summary row's Emissao
// and Serie to skip the days and printers already summarised.
struct SummaryKey {
    QDate day;
    // The day as read when it carries a time of day, or when the engine would not compare it
    // equal to a stored day; null otherwise.
    QDateTime dayWithTime;
    QString serial;
    bool serialIsNull = false;
};

// The day a date-time field holds when it is not a day alone (TField::isDayAlone); null when
// it is, or when it is NULL.
QDateTime dayWithTime(const TField& day);

// Finds the source rows whose summary row later runs would not recognise, and would therefore
// write again on every run: a NULL serial (NULL equals nothing), a day with a time of day (the
// row is stored under the day alone), and a day the short date pattern cannot carry (a two-digit
// year outside 1970..2069 is read back in the other century).
class SummaryKeyCheck final {
public:
    explicit SummaryKeyCheck(const RegionalSettings& settings);

    // Throws ValueRefusal naming dayColumn or serialColumn when later runs would not recognise
    // the summary row of key.
    void check(const SummaryKey& key, const char* dayColumn, const char* serialColumn);

private:
    RegionalSettings m_settings;
    DayPattern m_pattern;
    // Rows come grouped by day: the last day checked and why it is refused (null when it is
    // not).
    QDate m_day;
    QString m_dayRefusal;
};

// "Z reduction of 2024-03-15, printer 'ABC123', column N_CAIXA: " and the refusal's reason.
QString reductionRefusalMessage(const SummaryKey& key, const ValueRefusal& refusal);

// "Z reduction of 2024-03-15, printer 'ABC123': " and a message on reading one of its columns.
QString reductionReadMessage(const SummaryKey& key, const QString& message);

// "Item 'ICMS 18,00%' of 2024-03-15, printer 'ABC123', column Aliquota: " and the reason.
QString itemRefusalMessage(const SummaryKey& key, const QString& descricao,
                           const ValueRefusal& refusal);

// "column Valor: " and the reason: the reason a skipped item is listed with, beside its day,
// printer and name.
QString skippedItemReason(const ValueRefusal& refusal);
