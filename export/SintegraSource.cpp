#include "export/SintegraSource.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "export/AnalyticPass.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>

namespace {

// Both summary tables and what the source holds that they lack, in one statement: one
// statement reads one snapshot on every engine, where two cursors may each read their own, so
// an export committing meanwhile is seen whole or not at all. %1, %2 and %3 are the fixed-point
// columns as the engine reads them exactly (Backend::exactDecimal); %4 the condition that makes
// an item one of the analytic pass's. GROUP BY rather than DISTINCT: a DISTINCT would have
// PostgreSQL give the untyped NULLs a type before the union can match them with the columns.
const std::array<const char*, 23> kSelect = {
    "SELECT 'M' AS Registro, Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal,",
    "  Reducoes, Reinicio, %1 AS VendaBruta, %2 AS TotalizadorGeral, NULL AS Aliquota,",
    "  NULL AS TotalizadorParcial",
    "FROM OrvekMestre WHERE Emissao BETWEEN ? AND ?",
    "UNION ALL",
    "SELECT 'A', Emissao, Serie, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, Aliquota,",
    "  %3",
    "FROM OrvekAnalitico WHERE Emissao BETWEEN ? AND ?",
    // Reductions not summarised yet.
    "UNION ALL",
    "SELECT 'R', DATA_MOVIMENTO, SERIAL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,",
    "  NULL, NULL",
    "FROM BR_REDUCAOZ WHERE DATA_MOVIMENTO BETWEEN ? AND ?",
    "  AND NOT Exists (SELECT Emissao FROM OrvekMestre WHERE OrvekMestre.Emissao = "
    "BR_REDUCAOZ.DATA_MOVIMENTO AND OrvekMestre.Serie = BR_REDUCAOZ.SERIAL)",
    "GROUP BY DATA_MOVIMENTO, SERIAL",
    // Days and printers whose items an export would summarise, and has not.
    "UNION ALL",
    "SELECT 'I', Data_Movimento, Serial, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,",
    "  NULL, NULL",
    "FROM BR_ITENS_RZ WHERE Data_Movimento BETWEEN ? AND ?",
    "  AND NOT Exists (SELECT Emissao FROM OrvekAnalitico WHERE OrvekAnalitico.Emissao = "
    "BR_ITENS_RZ.DATA_MOVIMENTO AND OrvekAnalitico.Serie = BR_ITENS_RZ.SERIAL)",
    "  AND %4",
    "GROUP BY Data_Movimento, Serial",
};

// Each printer's last master row before the range, for the printers the range holds: where a
// printer's grand total stood when the range began. %1 and %2 as above; parameters: inicio,
// then inicio and final.
const std::array<const char*, 8> kPreviousMasters = {
    "UNION ALL",
    "SELECT 'P', Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal, Reducoes,",
    "  Reinicio, %1, %2, NULL, NULL",
    "FROM OrvekMestre JOIN (SELECT Anterior.Serie AS Impressora, Max(Anterior.Emissao) AS "
    "UltimoDia",
    "  FROM OrvekMestre Anterior WHERE Anterior.Emissao < ?",
    "    AND Anterior.Serie IN (SELECT Periodo.Serie FROM OrvekMestre Periodo WHERE "
    "Periodo.Emissao BETWEEN ? AND ?)",
    "  GROUP BY Anterior.Serie) Ultimas",
    "  ON OrvekMestre.Serie = Ultimas.Impressora AND OrvekMestre.Emissao = Ultimas.UltimoDia",
};

enum Column {
    Registro,
    Emissao,
    Serie,
    Equipamento,
    ModeloFiscal,
    COOInicial,
    COOFinal,
    Reducoes,
    Reinicio,
    VendaBruta,
    TotalizadorGeral,
    Aliquota,
    TotalizadorParcial,
    ColumnCount
};

} // namespace

SintegraRows readSintegraRows(TDatabase& database, QDate inicio, QDate final,
                              PreviousMasters previous) {
    database.open();
    Backend& backend = database.backend();
    QStringList lines;
    for (const char* line : kSelect)
        lines << QString::fromLatin1(line);
    std::vector<QDate> params = {inicio, final, inicio, final, inicio, final, inicio, final};
    if (previous == PreviousMasters::Read) {
        for (const char* line : kPreviousMasters)
            lines << QString::fromLatin1(line);
        params.insert(params.end(), {inicio, inicio, final});
    }
    const QString sql = lines.join(QLatin1Char('\n'))
                            .arg(backend.exactDecimal(QStringLiteral("VendaBruta")),
                                 backend.exactDecimal(QStringLiteral("TotalizadorGeral")),
                                 backend.exactDecimal(QStringLiteral("TotalizadorParcial")),
                                 analyticItemCondition());
    const std::unique_ptr<Cursor> cursor = backend.openCursor(sql, params);
    if (cursor->columns().size() != ColumnCount)
        throw RuntimeError(QCoreApplication::translate(
            "Sintegra", "The summary tables were read with an unexpected number of columns"));

    SintegraRows rows;
    for (; !cursor->eof(); cursor->next()) {
        // Some engines pad the literal's fixed-width type with blanks.
        const QString registro = cursor->text(Registro).trimmed();
        const QDate day = cursor->dateTime(Emissao).date();
        if (registro == QLatin1String("R") || registro == QLatin1String("I")) {
            const SintegraValue serial = textValue(*cursor, Serie);
            DayPrinter gap{day, serial.null ? QStringLiteral("NULL") : serial.text};
            (registro == QLatin1String("R") ? rows.unsummarised : rows.itemsWithoutAnalytic)
                .push_back(std::move(gap));
        } else if (registro == QLatin1String("M") || registro == QLatin1String("P")) {
            SintegraMasterRow row;
            row.emissao = day;
            row.serie = textValue(*cursor, Serie);
            row.equipamento = textValue(*cursor, Equipamento);
            row.modeloFiscal = textValue(*cursor, ModeloFiscal);
            row.cooInicial = numberValue(*cursor, COOInicial);
            row.cooFinal = numberValue(*cursor, COOFinal);
            row.reducoes = numberValue(*cursor, Reducoes);
            row.reinicio = numberValue(*cursor, Reinicio);
            row.vendaBruta = numberValue(*cursor, VendaBruta);
            row.totalizadorGeral = numberValue(*cursor, TotalizadorGeral);
            (registro == QLatin1String("M") ? rows.masters : rows.previousMasters)
                .push_back(std::move(row));
        } else {
            SintegraAnalyticRow row;
            row.emissao = day;
            row.serie = textValue(*cursor, Serie);
            row.aliquota = textValue(*cursor, Aliquota);
            row.totalizadorParcial = numberValue(*cursor, TotalizadorParcial);
            rows.analytics.push_back(std::move(row));
        }
    }
    return rows;
}

SintegraValue textValue(const Cursor& cursor, int column) {
    if (cursor.isNull(column))
        return {};
    return SintegraValue::of(cursor.text(column));
}

SintegraValue numberValue(const Cursor& cursor, int column) {
    if (cursor.isNull(column))
        return {};
    bool exact = true;
    const QString text = cursor.decimalText(column, &exact);
    return SintegraValue::of(text, exact);
}
