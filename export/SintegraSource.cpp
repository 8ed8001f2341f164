#include "export/SintegraSource.h"

#include "db/Backend.h"
#include "db/Database.h"
#include "db/RuntimeError.h"
#include "export/AnalyticPass.h"
#include "export/Statements.h"

#include <QCoreApplication>
#include <QStringList>
#include <array>

namespace {

// Positions of the query's result columns; every row kind shares this one layout and reads only
// the columns it uses.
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
    QStringList lines = sintegraSql();
    // The dates are bound in this order to the query's positional parameters, so the three added
    // for previous masters must come after the eight of the main text.
    std::vector<QDate> params = {inicio, final, inicio, final, inicio, final, inicio, final};
    if (previous == PreviousMasters::Read) {
        lines += sintegraPreviousMastersSql();
        params.insert(params.end(), {inicio, inicio, final});
    }
    // arg fills %1 to %4 of the joined text: the three money columns as the backend reads them
    // exactly, then the item condition the analytic pass uses.
    const QString sql = lines.join(QLatin1Char('\n'))
                            .arg(backend.exactDecimal(QStringLiteral("VendaBruta")),
                                 backend.exactDecimal(QStringLiteral("TotalizadorGeral")),
                                 backend.exactDecimal(QStringLiteral("TotalizadorParcial")),
                                 analyticItemCondition());
    const std::unique_ptr<Cursor> cursor = backend.openCursor(sql, params);
    // A count other than ColumnCount, 13, means the text and Column disagree; reading on would
    // take values from the wrong positions.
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
            // Gap serials are kept as text, with a NULL spelled out as in DayPrinter.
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
            // Any Registro other than R, I, M and P is read as an analytic row.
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
    // A NULL gives the default SintegraValue, whose null is true, so the record checks refuse it
    // as NULL.
    if (cursor.isNull(column))
        return {};
    return SintegraValue::of(cursor.text(column));
}

SintegraValue numberValue(const Cursor& cursor, int column) {
    if (cursor.isNull(column))
        return {};
    bool exact = true;
    // exact reports whether the text is the stored decimal; the record checks refuse an amount or
    // counter read inexactly.
    const QString text = cursor.decimalText(column, &exact);
    return SintegraValue::of(text, exact);
}
