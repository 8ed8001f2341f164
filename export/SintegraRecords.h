// The SINTEGRA registers 60 Mestre (60M) and 60 Analítico (60A) built from the rows of
// OrvekMestre and OrvekAnalitico, with the checks that keep every filed value exact.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

// A value as the engine gave it.
struct SintegraValue {
    bool null = true;
    QString text;      // numbers as Cursor::decimalText writes them
    bool exact = true; // false: binary floating point that may not be the decimal stored

    static SintegraValue of(const QString& text, bool exact = true) { return {false, text, exact}; }
};

struct SintegraMasterRow {
    QDate emissao;
    SintegraValue serie, equipamento, modeloFiscal, cooInicial, cooFinal, reducoes, reinicio,
        vendaBruta, totalizadorGeral;
};

struct SintegraAnalyticRow {
    QDate emissao;
    SintegraValue serie, aliquota, totalizadorParcial;
};

// A day and printer as the source tables name them.
struct DayPrinter {
    QDate day;
    QString serial; // as stored; "NULL" for a NULL
};

struct SintegraRows {
    std::vector<SintegraMasterRow> masters;
    std::vector<SintegraAnalyticRow> analytics;
    // Each printer's last master row before the range, when asked for (readSintegraRows).
    std::vector<SintegraMasterRow> previousMasters;
    // The days and printers of the range with a Z reduction in BR_REDUCAOZ and no OrvekMestre
    // row: not summarised yet.
    std::vector<DayPrinter> unsummarised;
    // The days and printers of the range with items in BR_ITENS_RZ that the analytic pass
    // selects and no OrvekAnalitico row.
    std::vector<DayPrinter> itemsWithoutAnalytic;
};

// Why a row has no exact record, or what a warning is about. column and value are empty when
// the reason concerns the rows of a day and printer as a whole.
struct SintegraProblem {
    QDate day;
    QString serie; // as stored; "NULL" for a NULL
    QString column;
    QString value; // as stored, quoted; NULL unquoted
    QString reason;

    // "2024-03-15 ABC123 Reinicio '1000': more than 3 digits"
    QString line() const;
};

struct SintegraBlock {
    // Each record 126 ASCII characters and CR LF: by day, then serial, each 60M followed by its
    // 60A records ordered by their tax code. Empty when anything is refused.
    QByteArray records;
    int masterRecords = 0;
    int analyticRecords = 0;
    // Rows that have no exact record; nothing may be filed while there is one.
    std::vector<SintegraProblem> refusals;
    // Days and printers whose VendaBruta is not the sum of their 60A amounts.
    std::vector<SintegraProblem> warnings;
};

// Checks every row and, when none is refused, writes the records. Never cuts, rounds or merges
// a value: a value without an exact field is refused, as are a ModeloFiscal that is no ECF code
// (2B, 2C, 2D), two master rows of one day and printer, analytic rows without their master row,
// and one tax code twice for a day and printer. Whether the range is whole is not its concern
// (findSummaryGaps).
SintegraBlock buildSintegraBlock(const SintegraRows& rows);
