/*
 * Checks a range of days two ways: the source reductions against one another (reduction, operation
 * and grand total counters per printer), and the summary tables against what the source now gives
 * under the export's value rules. readVerificationData runs one statement whose rows are tagged by
 * kind and sorts them into summary masters, summary analytics, source reductions and source items.
 * verify reads each value with the same rules the export uses and hands findings to Checks, which
 * drops those outside the range and orders the rest by day, printer and check. Reductions before
 * the range serve only as predecessors in the continuity checks.
 */
#include "export/Verification.h"

#include "components/ContarRegistro.h"
#include "db/Backend.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "export/ConversionError.h"
#include "export/MasterPass.h"
#include "export/PlainDecimal.h"
#include "export/RegionalSettings.h"
#include "export/SintegraSource.h"
#include "export/StatementTexts.h"
#include "export/Statements.h"
#include "export/ValueText.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

namespace {

enum Column { Kind, Day, Serial, T1, T2, T3, T4, T5, T6, I1, I2, N1, N2, N3, N4, ColumnCount };

QString nullText(const SintegraValue& value) {
    return value.null ? QStringLiteral("NULL") : value.text;
}

using Key = std::pair<QDate, QString>;

// The messages' translation context.
class Verification final {
    Q_DECLARE_TR_FUNCTIONS(Verification)
};

// Source values as the export reads them.
class SourceReader {
public:
    explicit SourceReader(const RegionalSettings& settings)
        : m_settings(settings), m_texts(settings) {}

    // A reduction or restart counter: nullopt when absent or unreadable.
    std::optional<PlainDecimal> counter(const SintegraValue& value) const {
        // A blank counter is absent rather than zero, so continuity reports it as none;
        // counterText in verify turns the same absence into "0".
        if (value.null || value.text.trimmed().isEmpty())
            return std::nullopt;
        try {
            // counterNumber writes the regional separator, which is made a point before
            // readPlainDecimal reads the text, as for the stored columns.
            return readPlainDecimal(
                counterNumber(value.text, m_settings).replace(m_settings.decimalSeparator, u'.'));
        } catch (const ConversionError&) {
            return std::nullopt;
        }
    }
    // Gross sales or grand total, as the master row would hold it.
    std::optional<qint64> masterAmount(const SintegraValue& value) const {
        if (value.null)
            return std::nullopt;
        try {
            // An amount the export would refuse is absent here, so the comparisons show none
            // instead of the verification stopping.
            return centsOf(zeroPrefixedAmount(value.text));
        } catch (const ConversionError&) {
            return std::nullopt;
        }
    }
    // The code and amount an item's analytic row would hold; empty code and the reason in
    // *refusal when the export would leave the item out.
    std::pair<QString, qint64> item(const AnalyticRow& row, QString* refusal) {
        try {
            // The code is taxSituationLine's text from its third character on, with a surrounding
            // pair of quotes taken off when it starts with one.
            QString code = taxSituationLine(row, m_texts).mid(2);
            if (code.startsWith(u'\''))
                code = code.mid(1).chopped(1);
            const std::optional<qint64> cents = centsOf(amount(row.valor));
            // When centsOf gives nothing, the item counts as left out with the reason given here,
            // like any value the export refuses.
            if (!cents) {
                *refusal = Verification::tr("more than 16 integer digits");
                return {};
            }
            return {normalCode(code), *cents};
        } catch (const ConversionError& error) {
            *refusal = error.message();
            return {};
        }
    }

    // A rate as plain digits ("18", "7.5") whatever zeros it was written with; codes as they are.
    static QString normalCode(const QString& code) {
        // A text that is not a plain number, such as a letter code, is kept as it is once trimmed;
        // a readable rate is written without its sign.
        const std::optional<PlainDecimal> rate = readPlainDecimal(code.trimmed());
        if (!rate)
            return code.trimmed();
        QString text = rate->integer.isEmpty() ? QStringLiteral("0") : rate->integer;
        if (!rate->fraction.isEmpty())
            text += u'.' + rate->fraction;
        return text;
    }

private:
    RegionalSettings m_settings;
    StatementTexts m_texts;
};

QString decimalString(const std::optional<PlainDecimal>& number) {
    if (!number)
        return QString();
    // An empty integer part is written as 0 and the sign comes first: negative, integer "" and
    // fraction "5" give "-0.5". An absent number gives an empty string.
    QString text = number->integer.isEmpty() ? QStringLiteral("0") : number->integer;
    if (!number->fraction.isEmpty())
        text += u'.' + number->fraction;
    return (number->negative ? QStringLiteral("-") : QString()) + text;
}

std::optional<qint64> wholeNumber(const std::optional<PlainDecimal>& number) {
    // Fifteen digits at most keeps the value inside qint64 for toLongLong. A fraction or a longer
    // number is absent rather than rounded.
    if (!number || !number->fraction.isEmpty() || number->integer.size() > 15)
        return std::nullopt;
    const qint64 value = number->integer.isEmpty() ? 0 : number->integer.toLongLong();
    return number->negative ? -value : value;
}

std::optional<qint64> integerOf(const SintegraValue& value) {
    if (value.null)
        return std::nullopt;
    return wholeNumber(readPlainDecimal(value.text));
}

std::optional<qint64> storedCents(const SintegraValue& value) {
    // Only a value the statement read in exact form gives cents; any other stored value counts as
    // unreadable.
    if (value.null || !value.exact)
        return std::nullopt;
    return centsOf(value.text);
}

QString centsOrNone(const std::optional<qint64>& cents) {
    return cents ? centsText(*cents) : Verification::tr("none");
}

class Checks {
public:
    Checks(QDate inicio, QDate final) : m_inicio(inicio), m_final(final) {}

    void add(QDate day, const QString& printer, Finding::Check check, const QString& expected,
             const QString& found, bool note = false, bool sourceChanged = false) {
        // Findings outside inicio..final are dropped here, which is how a reduction before the
        // range contributes only as a predecessor.
        if (day < m_inicio || day > m_final)
            return;
        m_findings.push_back({day, printer, check, expected, found, note, sourceChanged});
    }
    std::vector<Finding> take() {
        // Stable, so findings with the same day, printer and check keep the order they were added
        // in, such as the columns of one master comparison.
        std::stable_sort(
            m_findings.begin(), m_findings.end(), [](const Finding& a, const Finding& b) {
                return std::tie(a.day, a.printer, a.check) < std::tie(b.day, b.printer, b.check);
            });
        return std::move(m_findings);
    }

private:
    QDate m_inicio;
    QDate m_final;
    std::vector<Finding> m_findings;
};

// A reduction's values as the checks read them.
struct Reading {
    // Points into VerificationData::reductions, which must outlive the readings. Each optional is
    // absent where the source value is missing or unreadable.
    const SourceReduction* row = nullptr;
    std::optional<qint64> crz, cro, cooInicial, cooFinal, vendaBruta, grandTotal;
};

void checkContinuity(const std::vector<Reading>& readings, Checks& checks) {
    // previous is always the reading just before in day order, even when its values were
    // unreadable, so a missing value suppresses the checks that need it rather than reaching
    // further back.
    const Reading* previous = nullptr;
    for (const Reading& current : readings) {
        const QDate day = current.row->day;
        const QString& printer = current.row->serial;
        bool crzGap = false;
        // A missing or zero counter is reported whatever came before. The expected text is
        // previous + 1 when that is known.
        if (!current.crz || *current.crz == 0) {
            checks.add(day, printer, Finding::Check::Crz,
                       previous && previous->crz ? QString::number(*previous->crz + 1)
                                                 : Verification::tr("a counter above 0"),
                       current.crz ? QStringLiteral("0") : Verification::tr("none"));
        } else if (previous && previous->crz && *previous->crz != 0 &&
                   *current.crz != *previous->crz + 1) {
            // A previous counter of 0 was reported on its own day; it says nothing of this one.
            // A reduction missing from the database, or a counter gone back.
            crzGap = *current.crz > *previous->crz + 1;
            // Previous 41 and current 43 give expected 42 and crzGap, since reduction 42 is
            // missing; 41 after 41 is reported too, without crzGap.
            checks.add(day, printer, Finding::Check::Crz, QString::number(*previous->crz + 1),
                       QString::number(*current.crz));
        }

        if (current.cooInicial && current.cooFinal && *current.cooInicial > *current.cooFinal)
            checks.add(day, printer, Finding::Check::Coo,
                       Verification::tr("first at most the last, %1").arg(*current.cooFinal),
                       Verification::tr("first %1").arg(*current.cooInicial));
        // With a previous last of 1000, a first of 1000 or below is reported, 1001 passes, and
        // 1005 becomes a note expecting 1001.
        if (previous && previous->cooFinal && current.cooInicial) {
            if (*current.cooInicial <= *previous->cooFinal)
                checks.add(
                    day, printer, Finding::Check::Coo,
                    Verification::tr("first above the previous last, %1").arg(*previous->cooFinal),
                    Verification::tr("first %1").arg(*current.cooInicial));
            else if (*current.cooInicial > *previous->cooFinal + 1)
                checks.add(day, printer, Finding::Check::Coo,
                           Verification::tr("first %1").arg(*previous->cooFinal + 1),
                           Verification::tr("first %1 (a gap)").arg(*current.cooInicial), true);
        }

        if (previous) {
            // A changed restart counter is only a note, and the grand total is not compared across
            // it.
            if (previous->cro && current.cro && *previous->cro != *current.cro) {
                checks.add(day, printer, Finding::Check::Gt,
                           Verification::tr("CRO %1").arg(*previous->cro),
                           Verification::tr("CRO %1 (restarted)").arg(*current.cro), true);
            } else if (!crzGap && previous->grandTotal && current.grandTotal &&
                       current.vendaBruta &&
                       *current.grandTotal - *previous->grandTotal != *current.vendaBruta) {
                // The grand total must grow by exactly the day's gross sales, unless reductions
                // are missing in between. For example, a previous total of 10000.00 and sales of
                // 250.00 expect 10250.00.
                checks.add(day, printer, Finding::Check::Gt,
                           centsText(*previous->grandTotal + *current.vendaBruta),
                           centsText(*current.grandTotal));
            }
        }
        // previous points into readings, which does not change during the loop.
        previous = &current;
    }
}

} // namespace

QString checkName(Finding::Check check) {
    switch (check) {
    case Finding::Check::Crz:
        return Verification::tr("reduction counter (CRZ)");
    case Finding::Check::Coo:
        return Verification::tr("operation counter (COO)");
    case Finding::Check::Gt:
        return Verification::tr("grand total (GT)");
    case Finding::Check::SalesVsItems:
        return Verification::tr("gross sales vs items");
    case Finding::Check::SummaryVsSource:
        return Verification::tr("summary vs source");
    case Finding::Check::Restart:
        return Verification::tr("restart");
    }
    // Reached only for a value outside the enumerators; checkId below works the same way.
    return QString();
}

QString checkId(Finding::Check check) {
    switch (check) {
    case Finding::Check::Crz:
        return QStringLiteral("crz");
    case Finding::Check::Coo:
        return QStringLiteral("coo");
    case Finding::Check::Gt:
        return QStringLiteral("gt");
    case Finding::Check::SalesVsItems:
        return QStringLiteral("sales-vs-items");
    case Finding::Check::SummaryVsSource:
        return QStringLiteral("summary-vs-source");
    case Finding::Check::Restart:
        return QStringLiteral("restart");
    }
    return QString();
}

VerificationData readVerificationData(TDatabase& database, QDate inicio, QDate final) {
    database.open();
    Backend& backend = database.backend();
    // The multi-argument arg fills all five placeholders in one pass, so a % inside the
    // substituted column lines or condition is not taken as a placeholder.
    const QString sql =
        verificationSql()
            .join(QLatin1Char('\n'))
            .arg(backend.exactDecimal(QStringLiteral("VendaBruta")),
                 backend.exactDecimal(QStringLiteral("TotalizadorGeral")),
                 backend.exactDecimal(QStringLiteral("TotalizadorParcial")),
                 masterItemColumns().join(QLatin1Char('\n')), analyticItemCondition());
    // The last reduction before the range is the one before inicio.
    const std::unique_ptr<Cursor> cursor = backend.openCursor(
        sql, {inicio, final, inicio, final, inicio, final, inicio, inicio, final, inicio, final});
    // The columns are read by position, so a statement with any other count would misread every
    // row; it is refused before any row is read.
    if (cursor->columns().size() != ColumnCount)
        throw RuntimeError(QCoreApplication::translate(
            "Verification", "The tables were read with an unexpected number of columns"));

    VerificationData data;
    for (; !cursor->eof(); cursor->next()) {
        // Some engines pad the literal's fixed-width type with blanks.
        const QString kind = cursor->text(Kind).trimmed();
        // Only the date part of the column is kept.
        const QDate day = cursor->dateTime(Day).date();
        const SintegraValue serial = textValue(*cursor, Serial);
        // M and A are summary rows, Z a source reduction in the range, P one before it, and any
        // other kind an item of BR_ITENS_RZ.
        if (kind == QLatin1String("M")) {
            SintegraMasterRow row;
            row.emissao = day;
            row.serie = serial;
            row.equipamento = textValue(*cursor, T1);
            row.modeloFiscal = textValue(*cursor, T2);
            row.cooInicial = numberValue(*cursor, I1);
            row.cooFinal = numberValue(*cursor, I2);
            row.reducoes = numberValue(*cursor, N1);
            row.reinicio = numberValue(*cursor, N2);
            row.vendaBruta = numberValue(*cursor, N3);
            row.totalizadorGeral = numberValue(*cursor, N4);
            data.summary.masters.push_back(std::move(row));
        } else if (kind == QLatin1String("A")) {
            SintegraAnalyticRow row;
            row.emissao = day;
            row.serie = serial;
            row.aliquota = textValue(*cursor, T1);
            row.totalizadorParcial = numberValue(*cursor, N3);
            data.summary.analytics.push_back(std::move(row));
        } else if (kind == QLatin1String("Z") || kind == QLatin1String("P")) {
            SourceReduction row;
            row.day = day;
            // Source rows keep a null serial as the text NULL, the same form nullText gives
            // summary rows, so their keys meet.
            row.serial = nullText(serial);
            row.nCaixa = textValue(*cursor, T1);
            row.reducoes = textValue(*cursor, T3);
            row.reinicio = textValue(*cursor, T4);
            row.vendaBruta = textValue(*cursor, T5);
            row.totalizadorGeral = textValue(*cursor, T6);
            row.cooInicial = numberValue(*cursor, I1);
            row.cooFinal = numberValue(*cursor, I2);
            // P rows take part in continuity only and are skipped in the summary comparison.
            row.beforeRange = kind == QLatin1String("P");
            data.reductions.push_back(std::move(row));
        } else {
            AnalyticRow row;
            row.dataMovimento = day;
            row.serial = nullText(serial);
            // A null item column becomes an empty string, so amount refuses a null value just as
            // it refuses an empty one.
            row.descricao = cursor->isNull(T1) ? QString() : cursor->text(T1);
            row.descricaoRZ = row.descricao;
            row.aliquota = cursor->isNull(T2) ? QString() : cursor->text(T2);
            row.valor = cursor->isNull(T3) ? QString() : cursor->text(T3);
            data.items.push_back(std::move(row));
        }
    }
    return data;
}

std::vector<Finding> verify(const VerificationData& data, QDate inicio, QDate final,
                            const RegionalSettings& settings) {
    Checks checks(inicio, final);
    SourceReader source(settings);

    // Continuity, printer by printer, over the source alone.
    std::map<QString, std::vector<Reading>> byPrinter;
    std::map<Key, const SourceReduction*> reductions;
    QDate lastDay;
    for (const SourceReduction& row : data.reductions) {
        const Key key{row.day, row.serial};
        // The same reduction stored twice is one reduction.
        if (!reductions.emplace(key, &row).second)
            continue;
        Reading reading;
        reading.row = &row;
        reading.crz = wholeNumber(source.counter(row.reducoes));
        reading.cro = wholeNumber(source.counter(row.reinicio));
        reading.cooInicial = integerOf(row.cooInicial);
        reading.cooFinal = integerOf(row.cooFinal);
        reading.vendaBruta = source.masterAmount(row.vendaBruta);
        reading.grandTotal = source.masterAmount(row.totalizadorGeral);
        byPrinter[row.serial].push_back(reading);
        // lastDay is the latest in-range reduction over all printers, used below to spot a printer
        // whose reductions stop early.
        if (!row.beforeRange && (!lastDay.isValid() || row.day > lastDay))
            lastDay = row.day;
    }
    for (auto& [printer, readings] : byPrinter) {
        // Days are unique per printer after the deduplication above, so the unstable sort gives
        // one order.
        std::sort(readings.begin(), readings.end(),
                  [](const Reading& a, const Reading& b) { return a.row->day < b.row->day; });
        checkContinuity(readings, checks);
        const QDate printerLast = readings.back().row->day;
        // Only a printer whose last reduction is inside the range is reported, as a note on that
        // day; a printer with nothing but a reduction before the range is not.
        if (printerLast < lastDay && !readings.back().row->beforeRange)
            checks.add(printerLast, printer, Finding::Check::Restart,
                       Verification::tr("reductions up to %1, as other printers have")
                           .arg(lastDay.toString(Qt::ISODate)),
                       Verification::tr("none after this day"), true);
    }

    // The summary against the source.
    std::map<Key, const SintegraMasterRow*> masters;
    for (const SintegraMasterRow& row : data.summary.masters)
        masters.emplace(Key{row.emissao, nullText(row.serie)}, &row);
    std::map<Key, std::map<QString, std::vector<qint64>>> summarised;
    for (const SintegraAnalyticRow& row : data.summary.analytics) {
        const std::optional<qint64> cents = storedCents(row.totalizadorParcial);
        // Unreadable stored amounts are kept as -1, so they still count as rows and are listed as
        // unreadable.
        summarised[{row.emissao, nullText(row.serie)}]
                  [SourceReader::normalCode(nullText(row.aliquota))]
                      .push_back(cents.value_or(-1));
    }
    std::map<Key, std::map<QString, std::vector<qint64>>> expected;
    std::map<Key, std::vector<std::pair<const AnalyticRow*, QString>>> leftOut;
    for (const AnalyticRow& item : data.items) {
        const Key key{item.dataMovimento, item.serial};
        QString refusal;
        const auto [code, cents] = source.item(item, &refusal);
        // Each item goes to one side only: the amounts the export would write, grouped by code, or
        // the left-out list with its reason.
        if (!refusal.isEmpty())
            leftOut[key].push_back({&item, refusal});
        else
            expected[key][code].push_back(cents);
    }

    for (const auto& entry : reductions) {
        // Named, not a structured binding: the lambdas below capture it, which clang before 16
        // refuses for a binding.
        const auto& key = entry.first;
        const auto& reduction = entry.second;
        // Only reductions in the range are compared with the summary.
        if (reduction->beforeRange)
            continue;
        const auto master = masters.find(key);
        if (master == masters.end()) {
            checks.add(key.first, key.second, Finding::Check::SummaryVsSource,
                       Verification::tr("a row in OrvekMestre"),
                       Verification::tr("none: not summarised"));
            continue;
        }
        const SintegraMasterRow& row = *master->second;
        const auto compare = [&](const char* column, const QString& want, const QString& have) {
            if (want != have)
                checks.add(key.first, key.second, Finding::Check::SummaryVsSource,
                           QString::fromLatin1(column) + u' ' + want,
                           QString::fromLatin1(column) + u' ' + have, false, true);
        };
        const auto storedInteger = [](const SintegraValue& value) {
            const std::optional<qint64> number = integerOf(value);
            return number ? QString::number(*number) : nullText(value);
        };
        // Equipamento is compared with what TContarRegistro's Novo gives after three decimals and
        // SetAnterior with nCaixa as an integer; an nCaixa that readInteger refuses is compared as
        // it stands.
        QString equipamento;
        try {
            TContarRegistro contarRegistro;
            contarRegistro.SetCasasDecimais(3);
            contarRegistro.SetAnterior(readInteger(nullText(reduction->nCaixa)));
            equipamento = contarRegistro.Novo();
        } catch (const ConversionError&) {
            equipamento = nullText(reduction->nCaixa);
        }
        compare("Equipamento", equipamento, nullText(row.equipamento));
        compare("COOInicial", storedInteger(reduction->cooInicial), storedInteger(row.cooInicial));
        compare("COOFinal", storedInteger(reduction->cooFinal), storedInteger(row.cooFinal));
        // An absent source counter is compared as "0", while an unreadable stored counter shows as
        // empty text.
        const auto counterText = [&](const SintegraValue& value) {
            const std::optional<PlainDecimal> number = source.counter(value);
            return number ? decimalString(number) : QStringLiteral("0");
        };
        compare("Reducoes", counterText(reduction->reducoes),
                decimalString(readPlainDecimal(nullText(row.reducoes))));
        compare("Reinicio", counterText(reduction->reinicio),
                decimalString(readPlainDecimal(nullText(row.reinicio))));
        compare("VendaBruta", centsOrNone(source.masterAmount(reduction->vendaBruta)),
                centsOrNone(storedCents(row.vendaBruta)));
        compare("TotalizadorGeral", centsOrNone(source.masterAmount(reduction->totalizadorGeral)),
                centsOrNone(storedCents(row.totalizadorGeral)));

        const auto found = summarised.find(key);
        const std::optional<qint64> gross = storedCents(row.vendaBruta);
        if (found == summarised.end()) {
            // A missing set of analytic rows is reported only when there are gross sales above
            // zero or the source has items of that day and printer.
            if ((gross && *gross > 0) || expected.count(key) != 0 || leftOut.count(key) != 0)
                checks.add(key.first, key.second, Finding::Check::SummaryVsSource,
                           Verification::tr("rows in OrvekAnalitico"), Verification::tr("none"));
            continue;
        }
        // Code by code, the amounts the source gives now against those summarised.
        std::map<QString, std::vector<qint64>> want = expected[key];
        std::map<QString, std::vector<qint64>> have = found->second;
        std::set<QString> codes;
        for (const auto& entry : want)
            codes.insert(entry.first);
        for (const auto& entry : have)
            codes.insert(entry.first);
        qint64 sum = 0;
        for (const QString& code : codes) {
            std::vector<qint64>& a = want[code];
            std::vector<qint64>& b = have[code];
            // Sorting turns the comparison into one of multisets: source 18 with 500 and 1200
            // matches summary 18 with 1200 and 500.
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            // The sum covers every summarised amount, codes that match included, for the gross
            // sales check below.
            for (qint64 cents : b)
                sum += cents;
            if (a == b)
                continue;
            // Negative entries are the -1 kept for unreadable stored amounts.
            const auto listed = [](const std::vector<qint64>& amounts) {
                if (amounts.empty())
                    return Verification::tr("none");
                QStringList texts;
                for (qint64 cents : amounts)
                    texts << (cents < 0 ? Verification::tr("unreadable") : centsText(cents));
                return texts.join(QStringLiteral(", "));
            };
            checks.add(key.first, key.second, Finding::Check::SummaryVsSource,
                       QStringLiteral("OrvekAnalitico %1: %2").arg(code, listed(a)),
                       QStringLiteral("OrvekAnalitico %1: %2").arg(code, listed(b)), false, true);
        }
        // Items the export would refuse are listed with their reason whether or not the amounts
        // matched.
        for (const auto& [item, reason] : leftOut[key])
            checks.add(key.first, key.second, Finding::Check::SummaryVsSource,
                       QStringLiteral("%1 '%2'").arg(item->descricao, item->valor),
                       Verification::tr("left out: %1").arg(reason));
        // Only a note: it is skipped when the stored gross sales are unreadable.
        if (gross && sum != *gross)
            checks.add(key.first, key.second, Finding::Check::SalesVsItems,
                       Verification::tr("VendaBruta %1").arg(centsText(*gross)),
                       Verification::tr("sum of the analytic rows %1").arg(centsText(sum)), true);
    }

    // Summary rows with nothing behind them.
    std::set<Key> orphanAnalytics;
    // An analytic key with a master row is not an orphan; a master without a reduction is reported
    // by the loop below instead.
    for (const auto& [key, byCode] : summarised)
        if (reductions.count(key) == 0 && masters.count(key) == 0)
            orphanAnalytics.insert(key);
    // The reductions map holds the reductions before the range too, and Checks drops any day
    // outside the range.
    for (const auto& [key, row] : masters)
        if (reductions.count(key) == 0)
            checks.add(key.first, key.second, Finding::Check::SummaryVsSource,
                       Verification::tr("a Z reduction in BR_REDUCAOZ"),
                       Verification::tr("an OrvekMestre row without one"));
    for (const Key& key : orphanAnalytics)
        checks.add(key.first, key.second, Finding::Check::SummaryVsSource,
                   Verification::tr("a Z reduction in BR_REDUCAOZ"),
                   Verification::tr("OrvekAnalitico rows without one"));
    return checks.take();
}
