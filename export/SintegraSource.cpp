#include "export/SintegraSource.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>

namespace {

// Both tables in one statement: one statement reads one snapshot on every engine, where two
// cursors may each read their own. %1, %2 and %3 are the fixed-point columns as the engine
// reads them exactly (Backend::exactDecimal).
const std::array<const char*, 8> kSelect = {
    "SELECT 'M' AS Registro, Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal,",
    "  Reducoes, Reinicio, %1 AS VendaBruta, %2 AS TotalizadorGeral, NULL AS Aliquota,",
    "  NULL AS TotalizadorParcial",
    "FROM OrvekMestre WHERE Emissao BETWEEN ? AND ?",
    "UNION ALL",
    "SELECT 'A', Emissao, Serie, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, Aliquota,",
    "  %3",
    "FROM OrvekAnalitico WHERE Emissao BETWEEN ? AND ?",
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

} // namespace

SintegraRows readSintegraRows(TDatabase& database, QDate inicio, QDate final) {
    database.open();
    Backend& backend = database.backend();
    QStringList lines;
    for (const char* line : kSelect)
        lines << QString::fromLatin1(line);
    const QString sql = lines.join(QLatin1Char('\n'))
                            .arg(backend.exactDecimal(QStringLiteral("VendaBruta")),
                                 backend.exactDecimal(QStringLiteral("TotalizadorGeral")),
                                 backend.exactDecimal(QStringLiteral("TotalizadorParcial")));
    const std::unique_ptr<Cursor> cursor = backend.openCursor(sql, {inicio, final, inicio, final});
    if (cursor->columns().size() != ColumnCount)
        throw RuntimeError(QCoreApplication::translate(
            "Sintegra", "The summary tables were read with an unexpected number of columns"));

    SintegraRows rows;
    for (; !cursor->eof(); cursor->next()) {
        // Some engines pad the literal's fixed-width type with blanks.
        const bool master = cursor->text(Registro).trimmed() == QLatin1String("M");
        const QDate day = cursor->dateTime(Emissao).date();
        if (master) {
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
            rows.masters.push_back(std::move(row));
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
