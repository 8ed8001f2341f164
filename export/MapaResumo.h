// The Mapa Resumo ECF of a range of days, from the summary tables: one line per printer and day,
// the totals of each day and of the range, in whole cents; and its CSV form.
#pragma once

#include "export/SintegraRecords.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <vector>

// The amounts of a line or of a total. Rates are keyed by their text as plain digits ("18",
// "7.5"); every rate of the range has an entry, zero where the line sold nothing at it.
struct MapaAmounts {
    qint64 vendaBruta = 0;
    qint64 cancelamentos = 0;
    qint64 descontos = 0;
    qint64 vendaLiquida = 0; // gross sales - cancellations - discounts
    std::map<QString, qint64> bases;
    std::map<QString, qint64> icms; // per line: base x rate / 100, rounded half up to the cent
    qint64 isentas = 0;             // code T
    qint64 naoTributadas = 0;       // N
    qint64 substituicao = 0;        // F
    qint64 issqn = 0;               // ISS
    qint64 valorContabil = 0;       // net sales - ISSQN

    // Adds other's values (a line to its day's totals, a day's to the range's).
    void add(const MapaAmounts& other);
};

struct MapaLine {
    QString equipamento;
    QString serie;
    QString crz, cro; // as stored, in plain digits
    QString cooInicial, cooFinal;
    // The grand total before the day: the printer's previous master row's, or, for a printer
    // with none before, the day's grand total less its gross sales.
    qint64 gtInicial = 0;
    qint64 gtFinal = 0;
    MapaAmounts amounts;
};

struct MapaDay {
    QDate day;
    int numero = 0;              // the day's map number
    std::vector<MapaLine> lines; // by serial
    MapaAmounts totals;          // "Totais do dia"
};

struct MapaResumo {
    QDate inicio;
    QDate final;
    QStringList rates; // every rate of the range, ascending
    std::vector<MapaDay> days;
    MapaAmounts totals; // the range's
    // Values the map cannot show exactly (not a number, binary floating point of unknown
    // decimal, a rate that is no number): nothing may be printed while there is one.
    std::vector<SintegraProblem> refusals;
};

// Builds the map of rows (read with their previous master rows), numbering the first day
// numeroInicial and each later day one more.
MapaResumo buildMapaResumo(const SintegraRows& rows, QDate inicio, QDate final, int numeroInicial);

// The ICMS of base at rate (plain digits, at most 2 decimals) in cents, rounded half up.
qint64 icmsCents(qint64 baseCents, const QString& rate);

// "18,00%", "7,50%".
QString rateLabel(const QString& rate);

// The column titles of a line, in order: the fixed ones, then Base and ICMS per rate, then the
// rest. The fiscal form is Portuguese whatever the language of the messages.
QStringList mapaColumns(const QStringList& rates);
// The cells of a line under mapaColumns, amounts in Brazilian form (1.234,56); the first cell is
// the day.
QStringList mapaCells(QDate day, const MapaLine& line, const QStringList& rates);
// The cells of a total: label in the place of the day, no counters.
QStringList mapaTotalCells(const QString& label, const MapaAmounts& totals,
                           const QStringList& rates);

// The map as CSV for a spreadsheet under pt_BR: UTF-8 with a BOM, ";" between fields, CR LF,
// decimal comma. A first column holds the map number; each day's lines are followed by its
// "Totais do dia", and the range's totals end the file.
QByteArray mapaCsv(const MapaResumo& mapa);
