/*
 * Builds the summary map of a period from its master and analytic rows and writes it as
 * semicolon-separated CSV. buildMapaResumo first sums each analytic row's partial total by day and
 * printer, under its tax code or rate. It then walks the master rows in printer and day order,
 * carrying each printer's grand total forward and filling in the derived amounts and the tax per
 * rate. Last, it numbers the days and totals them. A value it cannot read exactly is recorded as a
 * refusal and counts as zero. mapaColumns, mapaCells, mapaTotalCells and amountCells must keep one
 * column order, which mapaCsv relies on.
 */
#include "export/MapaResumo.h"

#include "export/PlainDecimal.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>

namespace {

// Only gives tr() a translation context for the refusal reasons.
class Mapa final {
    Q_DECLARE_TR_FUNCTIONS(Mapa)
};

using Key = std::pair<QDate, QString>;

// A null serial becomes the text NULL, so all printers without a serial share one key and one
// label.
QString serialOf(const SintegraValue& serie) {
    return serie.null ? QStringLiteral("NULL") : serie.text;
}

// The value as a refusal shows it: text in single quotes, or NULL without quotes.
QString quoted(const SintegraValue& value) {
    return value.null ? QStringLiteral("NULL") : QLatin1Char('\'') + value.text + QLatin1Char('\'');
}

// Writes a parsed number back as digits with a point and adds the 0 that an empty integer part
// lacks: an empty integer with fraction 5 gives 0.5.
QString plainText(const PlainDecimal& number) {
    QString text = number.integer.isEmpty() ? QStringLiteral("0") : number.integer;
    if (!number.fraction.isEmpty())
        text += u'.' + number.fraction;
    return (number.negative ? QStringLiteral("-") : QString()) + text;
}

// Reads the values of one row, collecting what it cannot read exactly.
class RowReader {
public:
    // Each refusal is recorded under this row's day and serial text and appended to the caller's
    // list, which must outlive the reader.
    RowReader(QDate day, const SintegraValue& serie, std::vector<SintegraProblem>& refusals)
        : m_day(day), m_serie(serialOf(serie)), m_refusals(refusals) {}

    // Gives the amount in cents. The checks run in order: null, inexact, not a number, more than 2
    // decimals, too large for centsOf. Each failed check records a refusal and yields 0, so the
    // totals it feeds still add up without the value.
    qint64 cents(const char* column, const SintegraValue& value) {
        if (value.null)
            return refuse(column, value, Mapa::tr("is NULL"));
        if (!value.exact)
            return refuse(column, value,
                          Mapa::tr("is kept as a binary floating-point number with more than 15 "
                                   "significant digits, so its exact value is not known"));
        const std::optional<PlainDecimal> number = readPlainDecimal(value.text);
        if (!number)
            return refuse(column, value, Mapa::tr("is not a number"));
        if (number->fraction.size() > 2)
            return refuse(column, value, Mapa::tr("has more than 2 decimals"));
        const std::optional<qint64> result = centsOf(*number);
        if (!result)
            return refuse(column, value, Mapa::tr("has more than 16 integer digits"));
        return *result;
    }

    // Gives the counter as plain digits. A null counter is left empty with no refusal; an
    // unreadable or inexact one is refused and also left empty.
    QString counter(const char* column, const SintegraValue& value) {
        if (value.null)
            return QString();
        const std::optional<PlainDecimal> number = readPlainDecimal(value.text);
        if (!number || !value.exact) {
            refuse(column, value, Mapa::tr("is not a number"));
            return QString();
        }
        return plainText(*number);
    }

    // Returns 0 so that cents can return its result directly.
    qint64 refuse(const char* column, const SintegraValue& value, const QString& reason) {
        m_refusals.push_back({m_day, m_serie, QString::fromLatin1(column), quoted(value), reason});
        return 0;
    }

private:
    QDate m_day;
    QString m_serie;
    std::vector<SintegraProblem>& m_refusals;
};

// A rate of an analytic row as plain digits, or nullopt for a tax code.
std::optional<QString> rateOf(const SintegraValue& aliquota) {
    // Codes are matched after trimming, so " T " counts as T.
    static const QStringList codes = {QStringLiteral("T"),    QStringLiteral("N"),
                                      QStringLiteral("F"),    QStringLiteral("ISS"),
                                      QStringLiteral("CANC"), QStringLiteral("DESC")};
    if (aliquota.null || codes.contains(aliquota.text.trimmed()))
        return std::nullopt;
    const std::optional<PlainDecimal> rate = readPlainDecimal(aliquota.text.trimmed());
    // Text that is neither a code nor a number comes back as an empty rate, which validRate then
    // refuses.
    if (!rate)
        return QString();
    return plainText(*rate);
}

// Accepts a non-negative number with at most 2 integer digits and at most 2 fraction digits, and
// at least one digit in all: 18 and 7.5 pass, 100 and 7.125 do not.
bool validRate(const QString& rate) {
    const std::optional<PlainDecimal> number = readPlainDecimal(rate);
    return number && !number->negative && number->integer.size() <= 2 &&
           number->fraction.size() <= 2 &&
           !(number->integer.isEmpty() && number->fraction.isEmpty());
}

// A rate in hundredths of a per cent: 7.5 -> 750; 0 when it is no number.
qint64 rateHundredths(const QString& rate) {
    const std::optional<PlainDecimal> number = readPlainDecimal(rate);
    if (!number)
        return 0;
    // Pads or cuts the fraction to two digits and appends it to the integer digits: 18 gives 1800
    // and .5 gives 50.
    return (number->integer + number->fraction.left(2).leftJustified(2, u'0')).toLongLong();
}

QString amountCell(qint64 cents) {
    return brazilianCentsText(cents);
}

// Amount cells in column order: the four sale amounts, then a base cell and an ICMS cell for each
// rate in rates (0 where the line has none), then the five others. This order must match
// mapaColumns.
QStringList amountCells(const MapaAmounts& amounts, const QStringList& rates) {
    QStringList cells = {amountCell(amounts.vendaBruta), amountCell(amounts.cancelamentos),
                         amountCell(amounts.descontos), amountCell(amounts.vendaLiquida)};
    for (const QString& rate : rates) {
        const auto base = amounts.bases.find(rate);
        const auto icms = amounts.icms.find(rate);
        cells << amountCell(base == amounts.bases.end() ? 0 : base->second)
              << amountCell(icms == amounts.icms.end() ? 0 : icms->second);
    }
    cells << amountCell(amounts.isentas) << amountCell(amounts.naoTributadas)
          << amountCell(amounts.substituicao) << amountCell(amounts.issqn)
          << amountCell(amounts.valorContabil);
    return cells;
}

// Quotes a field only when it holds the separator, a quote or a line break, and doubles the quotes
// inside: a"b becomes "a""b".
QByteArray csvField(const QString& text) {
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text.toUtf8();
    return '"' + QString(text).replace(QStringLiteral("\""), QStringLiteral("\"\"")).toUtf8() + '"';
}

// Joins the fields with ; and ends the line with CR LF.
QByteArray csvLine(const QStringList& fields) {
    QByteArray line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i != 0)
            line += ';';
        line += csvField(fields[i]);
    }
    return line + "\r\n";
}

} // namespace

// Adds field by field; a rate found only in other is created here with its amount.
void MapaAmounts::add(const MapaAmounts& other) {
    vendaBruta += other.vendaBruta;
    cancelamentos += other.cancelamentos;
    descontos += other.descontos;
    vendaLiquida += other.vendaLiquida;
    for (const auto& [rate, cents] : other.bases)
        bases[rate] += cents;
    for (const auto& [rate, cents] : other.icms)
        icms[rate] += cents;
    isentas += other.isentas;
    naoTributadas += other.naoTributadas;
    substituicao += other.substituicao;
    issqn += other.issqn;
    valorContabil += other.valorContabil;
}

// Computes the tax in cents: the base's magnitude times the rate in hundredths of a per cent,
// divided by 10000 and rounded half up, then given the base's sign, so halves round away from zero
// either way. The product is 128-bit so a large base cannot overflow. Example: base 1001 at 18
// (1800) gives 1801800, plus 5000, divided by 10000, which is 180.
qint64 icmsCents(qint64 baseCents, const QString& rate) {
    const qint64 hundredths = rateHundredths(rate);
    const __int128 product = __int128(baseCents < 0 ? -baseCents : baseCents) * hundredths;
    const qint64 rounded = qint64((product + 5000) / 10000);
    return baseCents < 0 ? -rounded : rounded;
}

// Builds a column label with a comma and two decimals: 7.5 gives 7,50% and .5 gives 0,50%. Text
// that is not a number is shown as it is.
QString rateLabel(const QString& rate) {
    const std::optional<PlainDecimal> number = readPlainDecimal(rate);
    if (!number)
        return rate;
    return (number->integer.isEmpty() ? QStringLiteral("0") : number->integer) + u',' +
           number->fraction.leftJustified(2, u'0') + u'%';
}

MapaResumo buildMapaResumo(const SintegraRows& rows, QDate inicio, QDate final, int numeroInicial) {
    MapaResumo mapa;
    mapa.inicio = inicio;
    mapa.final = final;

    // Each day and printer's amounts by code or rate.
    std::map<Key, MapaAmounts> amounts;
    QStringList rates;
    // Every analytic row creates the entry for its day and printer, even one whose rate is
    // refused; a refused partial total adds 0.
    for (const SintegraAnalyticRow& row : rows.analytics) {
        RowReader reader(row.emissao, row.serie, mapa.refusals);
        const qint64 cents = reader.cents("TotalizadorParcial", row.totalizadorParcial);
        MapaAmounts& line = amounts[{row.emissao, serialOf(row.serie)}];
        const std::optional<QString> rate = rateOf(row.aliquota);
        // Rates are kept in the plain form rateOf gives them and listed once each, in the order
        // first seen.
        if (rate) {
            if (!validRate(*rate)) {
                reader.refuse("Aliquota", row.aliquota,
                              Mapa::tr("is neither a tax code (T, N, F, ISS, CANC, DESC) nor a "
                                       "rate above 0 and below 100 with at most 2 decimals"));
                continue;
            }
            line.bases[*rate] += cents;
            if (!rates.contains(*rate))
                rates << *rate;
            continue;
        }
        // The other codes go to their own amounts; DESC lands in the last branch.
        const QString code = row.aliquota.text.trimmed();
        if (code == QLatin1String("T"))
            line.isentas += cents;
        else if (code == QLatin1String("N"))
            line.naoTributadas += cents;
        else if (code == QLatin1String("F"))
            line.substituicao += cents;
        else if (code == QLatin1String("ISS"))
            line.issqn += cents;
        else if (code == QLatin1String("CANC"))
            line.cancelamentos += cents;
        else
            line.descontos += cents;
    }
    // Sorted by value, not by text, so 7.5 (750) comes before 12 (1200).
    std::sort(rates.begin(), rates.end(), [](const QString& a, const QString& b) {
        return rateHundredths(a) < rateHundredths(b);
    });
    mapa.rates = rates;

    // Masters by printer and day, so each finds the grand total before it.
    std::vector<const SintegraMasterRow*> masters;
    for (const SintegraMasterRow& row : rows.masters)
        masters.push_back(&row);
    // Sorted by printer first, then by day, so each printer's grand total is carried forward day
    // by day.
    std::sort(masters.begin(), masters.end(), [](auto* a, auto* b) {
        return std::make_pair(serialOf(a->serie), a->emissao) <
               std::make_pair(serialOf(b->serie), b->emissao);
    });
    std::map<QString, qint64> grandTotals;
    // The previous period's grand totals seed the chain; when a serial appears more than once, the
    // last row read wins.
    for (const SintegraMasterRow& row : rows.previousMasters) {
        RowReader reader(row.emissao, row.serie, mapa.refusals);
        grandTotals[serialOf(row.serie)] = reader.cents("TotalizadorGeral", row.totalizadorGeral);
    }

    std::map<QDate, MapaDay> days;
    for (const SintegraMasterRow* row : masters) {
        RowReader reader(row->emissao, row->serie, mapa.refusals);
        MapaLine line;
        line.equipamento = row->equipamento.null ? QString() : row->equipamento.text;
        line.serie = serialOf(row->serie);
        line.crz = reader.counter("Reducoes", row->reducoes);
        line.cro = reader.counter("Reinicio", row->reinicio);
        line.cooInicial = reader.counter("COOInicial", row->cooInicial);
        line.cooFinal = reader.counter("COOFinal", row->cooFinal);
        line.gtFinal = reader.cents("TotalizadorGeral", row->totalizadorGeral);
        MapaAmounts& values = line.amounts;
        // Starts from a copy of the analytic sums for this day and printer, which is empty when
        // there were none. Analytic sums with no master row for their day and printer appear in no
        // line.
        values = amounts[{row->emissao, line.serie}];
        // The analytic sums never set the gross sale; it comes from the master row.
        values.vendaBruta = reader.cents("VendaBruta", row->vendaBruta);
        const auto previous = grandTotals.find(line.serie);
        // With no earlier total for this printer, the opening total is worked back from the day:
        // GT final 150000 and gross sale 20000 give 130000.
        line.gtInicial =
            previous != grandTotals.end() ? previous->second : line.gtFinal - values.vendaBruta;
        // The next day of the same printer opens where this one closed.
        grandTotals[line.serie] = line.gtFinal;
        // Example: gross 10000, cancellations 500 and discounts 200 give a net 9300; taking off
        // ISSQN 300 gives an accounting value of 9000.
        values.vendaLiquida = values.vendaBruta - values.cancelamentos - values.descontos;
        values.valorContabil = values.vendaLiquida - values.issqn;
        // Every rate of the period gets an ICMS entry, 0 on a base of 0; bases[rate] inserts any
        // rate that is missing.
        for (const QString& rate : rates) {
            const qint64 base = values.bases[rate];
            values.icms[rate] = icmsCents(base, rate);
        }
        MapaDay& day = days[row->emissao];
        day.day = row->emissao;
        day.lines.push_back(std::move(line));
    }

    int numero = numeroInicial;
    // Days go in date order and are numbered in sequence from numeroInicial, counting only days
    // with a master row: days 1, 3 and 4 with numeroInicial 10 get 10, 11 and 12.
    for (auto& [date, day] : days) {
        // Within a day, lines are ordered by equipment number, then by serial.
        std::sort(day.lines.begin(), day.lines.end(), [](const MapaLine& a, const MapaLine& b) {
            return std::tie(a.equipamento, a.serie) < std::tie(b.equipamento, b.serie);
        });
        day.numero = numero++;
        // The opening and closing grand totals are not part of the amounts, so the totals leave
        // them out.
        for (const MapaLine& line : day.lines)
            day.totals.add(line.amounts);
        mapa.totals.add(day.totals);
        mapa.days.push_back(std::move(day));
    }
    return mapa;
}

// The thirteen fixed columns match the nine leading cells of mapaCells plus the four sale amounts;
// the rate pairs and the last five follow amountCells' order.
QStringList mapaColumns(const QStringList& rates) {
    QStringList columns = {QStringLiteral("Dia"),           QStringLiteral("Nº ECF"),
                           QStringLiteral("Série"),         QStringLiteral("CRZ"),
                           QStringLiteral("CRO"),           QStringLiteral("COO inicial"),
                           QStringLiteral("COO final"),     QStringLiteral("GT inicial"),
                           QStringLiteral("GT final"),      QStringLiteral("Venda bruta"),
                           QStringLiteral("Cancelamentos"), QStringLiteral("Descontos"),
                           QStringLiteral("Venda líquida")};
    for (const QString& rate : rates)
        columns << QStringLiteral("Base ") + rateLabel(rate)
                << QStringLiteral("ICMS ") + rateLabel(rate);
    columns << QStringLiteral("Isentas") << QStringLiteral("Não tributadas")
            << QStringLiteral("Substituição tributária") << QStringLiteral("ISSQN")
            << QStringLiteral("Valor contábil");
    return columns;
}

// Gives the day as dd/MM/yyyy, then the counters as read and the two grand totals, then the amount
// cells.
QStringList mapaCells(QDate day, const MapaLine& line, const QStringList& rates) {
    QStringList cells = {day.toString(QStringLiteral("dd/MM/yyyy")),
                         line.equipamento,
                         line.serie,
                         line.crz,
                         line.cro,
                         line.cooInicial,
                         line.cooFinal,
                         amountCell(line.gtInicial),
                         amountCell(line.gtFinal)};
    return cells + amountCells(line.amounts, rates);
}

// The label fills the Dia column and eight empty cells stand in for the other non-amount columns,
// so the totals line up under the same amounts.
QStringList mapaTotalCells(const QString& label, const MapaAmounts& totals,
                           const QStringList& rates) {
    QStringList cells = {label};
    for (int i = 0; i < 8; ++i)
        cells << QString();
    return cells + amountCells(totals, rates);
}

QByteArray mapaCsv(const MapaResumo& mapa) {
    // Starts with the UTF-8 byte order mark.
    QByteArray csv = "\xEF\xBB\xBF";
    // Every line, header included, gets a first column: the day's number, or Mapa as its heading.
    csv += csvLine(QStringList{QStringLiteral("Mapa")} + mapaColumns(mapa.rates));
    for (const MapaDay& day : mapa.days) {
        const QString numero = QString::number(day.numero);
        for (const MapaLine& line : day.lines)
            csv += csvLine(QStringList{numero} + mapaCells(day.day, line, mapa.rates));
        csv += csvLine(QStringList{numero} +
                       mapaTotalCells(QStringLiteral("Totais do dia"), day.totals, mapa.rates));
    }
    // The period total carries no day number.
    csv += csvLine(QStringList{QString()} +
                   mapaTotalCells(QStringLiteral("Totais do período"), mapa.totals, mapa.rates));
    return csv;
}
