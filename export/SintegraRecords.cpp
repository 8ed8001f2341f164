/*
 * Turns OrvekMestre and OrvekAnalitico rows into fixed-width SINTEGRA 60M and 60A records.
 * RowCheck turns each value into its field, or records a refusal against the row's day and serial;
 * a row with any refusal gets no record. buildSintegraBlock sorts master rows, then analytic rows,
 * by day and serial, keeps one master record per key and attaches each analytic record to its
 * master. Records are written only when no row was refused, and each master's VendaBruta is
 * compared with the sum of its analytic amounts, a mismatch giving a warning.
 */
#include "export/SintegraRecords.h"

#include "export/PlainDecimal.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace {

// A 60M's fields fill 89 characters and a 60A's fill 47; both are padded with blanks to this
// length.
constexpr int kRecordLength = 126;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// How a value appears in a problem line: its text in apostrophes, or a null as bare NULL.
QString quoted(const SintegraValue& value) {
    return value.null ? QStringLiteral("NULL") : QLatin1Char('\'') + value.text + QLatin1Char('\'');
}

// The checks of one row, collecting its refusals.
class RowCheck {
public:
    // m_refusals refers to the caller's vector, which must outlive the check; a null serie is
    // named NULL in every refusal.
    RowCheck(QDate day, const SintegraValue& serie, std::vector<SintegraProblem>& refusals)
        : m_day(day), m_serie(serie.null ? QStringLiteral("NULL") : serie.text),
          m_refusals(refusals) {}

    // With an empty column the refusal concerns the day and printer as a whole, and line() then
    // leaves out column and value.
    void refuse(const char* column, const SintegraValue& value, const QString& reason) {
        m_refusals.push_back({m_day, m_serie, QString::fromLatin1(column), quoted(value), reason});
        m_refused = true;
    }
    bool refused() const { return m_refused; }

    // An X field: printable ASCII, not empty, no blank at either end, at most width characters.
    QByteArray text(const char* column, const SintegraValue& value, int width) {
        // Every refusal returns an empty field; the short record is never padded or filed, because
        // the caller checks refused() before keeping it.
        if (value.null) {
            refuse(column, value, QCoreApplication::translate("Sintegra", "is NULL"));
            return {};
        }
        const QString& text = value.text;
        if (text.isEmpty()) {
            refuse(column, value, QCoreApplication::translate("Sintegra", "is empty"));
            return {};
        }
        // Any character below the blank or above the tilde, so every non-ASCII one too, is
        // refused; toLatin1 below is therefore exact.
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c < u' ' || c > u'~'; })) {
            refuse(column, value,
                   QCoreApplication::translate("Sintegra",
                                               "holds a character that is not printable ASCII"));
            return {};
        }
        if (text.front() == u' ' || text.back() == u' ') {
            refuse(column, value,
                   QCoreApplication::translate("Sintegra", "begins or ends with a blank"));
            return {};
        }
        if (text.size() > width) {
            refuse(
                column, value,
                QCoreApplication::translate("Sintegra", "has more than %1 characters").arg(width));
            return {};
        }
        // Left aligned and blank filled: "ABC123" in a width of 20 becomes ABC123 followed by 14
        // blanks.
        return text.toLatin1().leftJustified(width, ' ');
    }

    // The document model of a fiscal printer's records: the validator takes no other code in a
    // 60M, and any other would have the day filed as a document it is not.
    QByteArray modeloFiscal(const SintegraValue& value) {
        const QByteArray field = text("ModeloFiscal", value, 2);
        // An empty field means text has already refused the value, so no second refusal is added.
        if (field.isEmpty())
            return {};
        if (field != "2B" && field != "2C" && field != "2D") {
            refuse("ModeloFiscal", value,
                   QCoreApplication::translate("Sintegra",
                                               "is not one of the ECF codes 2B, 2C and 2D"));
            return {};
        }
        return field;
    }

    // An N field from text of 1 to width digits, as a register number is stored.
    QByteArray digits(const char* column, const SintegraValue& value, int width) {
        if (value.null) {
            refuse(column, value, QCoreApplication::translate("Sintegra", "is NULL"));
            return {};
        }
        const QString& text = value.text;
        // Only ASCII 0 to 9 count as digits; a sign, blank or decimal point makes the value
        // refused.
        if (text.isEmpty() || text.size() > width ||
            !std::all_of(text.begin(), text.end(),
                         [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            refuse(column, value,
                   QCoreApplication::translate("Sintegra", "is not 1 to %1 digits").arg(width));
            return {};
        }
        // Zero filled on the left: "7" in a width of 3 becomes 007.
        return text.toLatin1().rightJustified(width, '0');
    }

    // An N field of a whole number of at most width digits.
    QByteArray counter(const char* column, const SintegraValue& value, int width) {
        // read has already refused a NULL, inexact, non-numeric or negative value.
        const std::optional<PlainDecimal> number = read(column, value);
        if (!number)
            return {};
        if (!number->fraction.isEmpty()) {
            refuse(column, value, QCoreApplication::translate("Sintegra", "is not a whole number"));
            return {};
        }
        if (number->integer.size() > width) {
            refuse(column, value,
                   QCoreApplication::translate("Sintegra", "has more than %1 digits").arg(width));
            return {};
        }
        // Zero filled on the left: 42 in a width of 6 becomes 000042.
        return number->integer.toLatin1().rightJustified(width, '0');
    }

    // An N field of an amount in cents: at most width - 2 integer digits and 2 decimals.
    // *cents receives the value.
    QByteArray amount(const char* column, const SintegraValue& value, int width, qint64* cents) {
        const std::optional<PlainDecimal> number = read(column, value);
        if (!number)
            return {};
        if (number->fraction.size() > 2) {
            refuse(column, value,
                   QCoreApplication::translate("Sintegra", "has more than 2 decimals"));
            return {};
        }
        // A width of 16 allows 14 integer digits, and a width of 12 allows 10.
        if (number->integer.size() > width - 2) {
            refuse(column, value,
                   QCoreApplication::translate("Sintegra", "has more than %1 integer digits")
                       .arg(width - 2));
            return {};
        }
        // Integer digits followed by exactly two fraction digits give the cents: 12.5 has integer
        // 12 and fraction 5, so 1250, written in 16 as 0000000000001250.
        const QString digits = number->integer + number->fraction.leftJustified(2, u'0');
        *cents = digits.toLongLong();
        return digits.toLatin1().rightJustified(width, '0');
    }

    // The four characters of Aliquota: a tax code, or a rate in (0, 100) with at most 2
    // decimals in four digits (7.5 -> 0750).
    QByteArray aliquota(const SintegraValue& value) {
        if (value.null) {
            refuse("Aliquota", value, QCoreApplication::translate("Sintegra", "is NULL"));
            return {};
        }
        // Tax codes map to four-character fields: T is filed as I, the others as themselves,
        // padded with blanks.
        static const std::map<QString, QByteArray> codes = {
            {QStringLiteral("T"), "I   "},    {QStringLiteral("N"), "N   "},
            {QStringLiteral("F"), "F   "},    {QStringLiteral("ISS"), "ISS "},
            {QStringLiteral("CANC"), "CANC"}, {QStringLiteral("DESC"), "DESC"},
        };
        const auto code = codes.find(value.text);
        if (code != codes.end())
            return code->second;
        const std::optional<PlainDecimal> rate = readPlainDecimal(value.text);
        // At most two integer digits keeps the rate below 100; a sign or more than two decimals is
        // refused.
        if (!rate || rate->negative || (rate->integer.isEmpty() && rate->fraction.isEmpty()) ||
            rate->integer.size() > 2 || rate->fraction.size() > 2) {
            refuse("Aliquota", value,
                   QCoreApplication::translate(
                       "Sintegra",
                       "is neither a tax code (T, N, F, ISS, CANC, DESC) nor a rate above 0 and "
                       "below 100 with at most 2 decimals"));
            return {};
        }
        // Two integer and two decimal digits, zero filled: 7.5 gives 07 and 50, so 0750, and 18.25
        // gives 1825.
        return (rate->integer.rightJustified(2, u'0') + rate->fraction.leftJustified(2, u'0'))
            .toLatin1();
    }

private:
    // Shared by counter and amount; the order of its checks decides which single reason a bad
    // value is given.
    std::optional<PlainDecimal> read(const char* column, const SintegraValue& value) {
        if (value.null) {
            refuse(column, value, QCoreApplication::translate("Sintegra", "is NULL"));
            return std::nullopt;
        }
        if (!value.exact) {
            refuse(column, value,
                   QCoreApplication::translate(
                       "Sintegra",
                       "is kept as a binary floating-point number with more than 15 significant "
                       "digits, so its exact value is not known"));
            return std::nullopt;
        }
        std::optional<PlainDecimal> number = readPlainDecimal(value.text);
        if (!number) {
            refuse(column, value, QCoreApplication::translate("Sintegra", "is not a number"));
            return std::nullopt;
        }
        if (number->negative) {
            refuse(column, value, QCoreApplication::translate("Sintegra", "is negative"));
            return std::nullopt;
        }
        return number;
    }

    QDate m_day;
    QString m_serie;
    std::vector<SintegraProblem>& m_refusals;
    bool m_refused = false;
};

// Eight digits, year first: 15 March 2024 becomes 20240315.
QByteArray dayField(QDate day) {
    return day.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

// A day and printer: rows are grouped and ordered by this key.
using Key = std::pair<QDate, QString>;

// A null serial keys as an empty QString, which sorts before every non-empty serial and matches
// the analytic rows with a null serial.
Key keyOf(QDate day, const SintegraValue& serie) {
    return {day, serie.null ? QString() : serie.text};
}

// code is kept beside the record so that a master's 60A records can be ordered by tax code.
struct Analytic {
    QByteArray code;
    QByteArray record;
};

// vendaBruta in cents, compared with the sum of its analytics' amounts when the block is written.
struct Master {
    QByteArray record;
    qint64 vendaBruta = 0;
    std::vector<Analytic> analytics;
};

} // namespace

// The ISO day and the serial, then column and quoted value when the problem names a column, then
// the reason.
QString SintegraProblem::line() const {
    QString text = day.toString(Qt::ISODate) + QLatin1Char(' ') + serie;
    if (!column.isEmpty())
        text += QLatin1Char(' ') + column + QLatin1Char(' ') + value;
    return text + QStringLiteral(": ") + reason;
}

SintegraBlock buildSintegraBlock(const SintegraRows& rows) {
    SintegraBlock block;
    std::vector<SintegraProblem>& refusals = block.refusals;
    std::map<Key, Master> masters;
    // masterCount counts every master row per key, refused or not, so an analytic row whose master
    // row was refused still finds its key and is not reported as an orphan.
    std::map<Key, int> masterCount;
    std::vector<const SintegraMasterRow*> sortedMasters;
    for (const SintegraMasterRow& row : rows.masters)
        sortedMasters.push_back(&row);
    // stable_sort keeps the input order among rows of one key, which decides which row of a
    // duplicated key is counted second.
    std::stable_sort(sortedMasters.begin(), sortedMasters.end(), [](auto* a, auto* b) {
        return keyOf(a->emissao, a->serie) < keyOf(b->emissao, b->serie);
    });
    for (const SintegraMasterRow* row : sortedMasters) {
        const Key key = keyOf(row->emissao, row->serie);
        RowCheck check(row->emissao, row->serie, refusals);
        // Only the second row of a key adds the duplicate refusal, so three rows give one such
        // refusal; every row still has its own fields checked.
        if (++masterCount[key] == 2)
            check.refuse(
                "", {},
                QCoreApplication::translate(
                    "Sintegra", "OrvekMestre holds more than one row for this day and printer"));
        QByteArray record = QByteArrayLiteral("60M") + dayField(row->emissao);
        record += check.text("Serie", row->serie, 20);
        record += check.digits("Equipamento", row->equipamento, 3);
        record += check.modeloFiscal(row->modeloFiscal);
        record += check.counter("COOInicial", row->cooInicial, 6);
        record += check.counter("COOFinal", row->cooFinal, 6);
        record += check.counter("Reducoes", row->reducoes, 6);
        record += check.counter("Reinicio", row->reinicio, 3);
        qint64 vendaBruta = 0;
        qint64 totalizadorGeral = 0;
        record += check.amount("VendaBruta", row->vendaBruta, 16, &vendaBruta);
        record += check.amount("TotalizadorGeral", row->totalizadorGeral, 16, &totalizadorGeral);
        // The first row of a duplicated key is already in masters, but the duplicate refusal stops
        // the block before any record is written.
        if (check.refused() || masterCount[key] > 1)
            continue;
        // Reached only when no field was refused, so every field has its full width: the record is
        // 89 characters here and gets 37 blanks.
        record += QByteArray(kRecordLength - record.size(), ' ');
        masters[key] = {record, vendaBruta, {}};
    }

    std::vector<const SintegraAnalyticRow*> sortedAnalytics;
    for (const SintegraAnalyticRow& row : rows.analytics)
        sortedAnalytics.push_back(&row);
    std::stable_sort(sortedAnalytics.begin(), sortedAnalytics.end(), [](auto* a, auto* b) {
        return keyOf(a->emissao, a->serie) < keyOf(b->emissao, b->serie);
    });
    std::set<Key> orphans;
    std::map<std::pair<Key, QByteArray>, int> codeCount;
    for (const SintegraAnalyticRow* row : sortedAnalytics) {
        const Key key = keyOf(row->emissao, row->serie);
        RowCheck check(row->emissao, row->serie, refusals);
        if (masterCount.find(key) == masterCount.end()) {
            // The orphan refusal is added once per key, however many analytic rows that key has.
            if (orphans.insert(key).second)
                check.refuse("", {},
                             QCoreApplication::translate(
                                 "Sintegra",
                                 "OrvekAnalitico holds rows for this day and printer, but "
                                 "OrvekMestre none"));
            continue;
        }
        QByteArray record = QByteArrayLiteral("60A") + dayField(row->emissao);
        record += check.text("Serie", row->serie, 20);
        const QByteArray code = check.aliquota(row->aliquota);
        record += code;
        qint64 cents = 0;
        record += check.amount("TotalizadorParcial", row->totalizadorParcial, 12, &cents);
        if (check.refused())
            continue;
        // Counted only for rows whose fields passed, and compared by the filed four-character
        // field; the second such row adds one refusal and later ones none.
        if (++codeCount[{key, code}] == 2)
            check.refuse("Aliquota", row->aliquota,
                         QCoreApplication::translate(
                             "Sintegra", "a second row with the code %1 for this day and printer")
                             .arg(QString::fromLatin1(code.trimmed())));
        const auto master = masters.find(key);
        // A row whose master row was refused finds no entry and is dropped; that master's own
        // refusal already keeps the block from being written.
        if (check.refused() || master == masters.end())
            continue;
        // As for 60M, every field is full here: 47 characters, padded with 79 blanks.
        record += QByteArray(kRecordLength - record.size(), ' ');
        master->second.analytics.push_back({code, record});
    }
    // Any refusal from either pass leaves records empty and both counts zero.
    if (!refusals.empty())
        return block;

    // std::map visits keys in order, day then serial, which gives the block its order.
    for (auto& [key, master] : masters) {
        block.records += master.record + kLineEnd;
        ++block.masterRecords;
        // Bytewise by the four-character field, so rates such as 0750 come before CANC, DESC, F,
        // I, ISS and N; codes are unique per key here, since a duplicate would have been refused.
        std::sort(master.analytics.begin(), master.analytics.end(),
                  [](const Analytic& a, const Analytic& b) { return a.code < b.code; });
        qint64 sum = 0;
        for (const Analytic& analytic : master.analytics) {
            block.records += analytic.record + kLineEnd;
            ++block.analyticRecords;
            // Characters 35 to 46 of a 60A hold its TotalizadorParcial in cents: 11 for the type
            // and day, 20 for the serial and 4 for the rate come first.
            sum += analytic.record.mid(35, 12).toLongLong();
        }
        // A mismatch is only a warning; the records are still written.
        if (sum != master.vendaBruta)
            block.warnings.push_back(
                {key.first, key.second, QStringLiteral("VendaBruta"), centsText(master.vendaBruta),
                 QCoreApplication::translate("Sintegra",
                                             "differs from the sum of its 60A amounts, %1")
                     .arg(centsText(sum))});
    }
    return block;
}
