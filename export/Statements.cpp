#include "export/Statements.h"

#include "db/TableNames.h"

// Each text is the lines the tool sends, kept apart from the code that binds and sends them so
// that a reader can compare a statement with the one in a log. Values go in where each is used.

QStringList masterItemColumns() {
    return {
        QStringLiteral("(SELECT Max(Valor) FROM BR_ITENS_RZ WHERE BR_REDUCAOZ.Data_Movimento = "
                       "BR_ITENS_RZ.Data_Movimento AND BR_REDUCAOZ.Serial = BR_ITENS_RZ.Serial AND "
                       "DESCRICAO = '3. Contador de Reduções Z') Reducoes,"),
        QStringLiteral("(SELECT Max(Valor) FROM BR_ITENS_RZ WHERE BR_REDUCAOZ.Data_Movimento = "
                       "BR_ITENS_RZ.Data_Movimento AND BR_REDUCAOZ.Serial = BR_ITENS_RZ.Serial AND "
                       "DESCRICAO = '2. Contador de Reinício de Operação') Reinicio,"),
        QStringLiteral("(SELECT Max(Valor) FROM BR_ITENS_RZ WHERE BR_REDUCAOZ.Data_Movimento = "
                       "BR_ITENS_RZ.Data_Movimento AND BR_REDUCAOZ.Serial = BR_ITENS_RZ.Serial AND "
                       "DESCRICAO = '2. VENDA BRUTA DIÁRIA') VendaBruta,"),
        QStringLiteral("(SELECT Max(Valor) FROM BR_ITENS_RZ WHERE BR_REDUCAOZ.Data_Movimento = "
                       "BR_ITENS_RZ.Data_Movimento AND BR_REDUCAOZ.Serial = BR_ITENS_RZ.Serial AND "
                       "DESCRICAO = '1. TOTALIZADOR GERAL') TotalizadorGeral"),
    };
}

// The reductions of the days asked for that have no master row yet, each with the four items
// the master row carries (NULL when the reduction lacks that item).
QStringList qOrvekMestreSql() {
    return QStringList{QStringLiteral(
               "SELECT DATA_MOVIMENTO, SERIAL, N_CAIXA, COO_INICIAL, COO_FINAL, MODELO,")} +
           masterItemColumns() +
           QStringList{
               QStringLiteral("FROM BR_REDUCAOZ"),
               QStringLiteral("WHERE BR_REDUCAOZ.Data_Movimento BETWEEN :Inicio AND :Final"),
               QStringLiteral(
                   "  AND NOT Exists (SELECT Emissao FROM OrvekMestre WHERE OrvekMestre.Emissao "
                   "= BR_REDUCAOZ.DATA_MOVIMENTO AND OrvekMestre.Serie = BR_REDUCAOZ.SERIAL)"),
               QString(),
           };
}

namespace {

QString insertHead(QLatin1String table, const QStringList& columns) {
    return QStringLiteral("INSERT INTO ") + table + QLatin1Char('(') +
           columns.join(QStringLiteral(", ")) + QStringLiteral(") Values(");
}

} // namespace

const QStringList& masterInsertColumns() {
    static const QStringList columns{
        QStringLiteral("Emissao"),     QStringLiteral("Serie"),
        QStringLiteral("Equipamento"), QStringLiteral("ModeloFiscal"),
        QStringLiteral("COOInicial"),  QStringLiteral("COOFinal"),
        QStringLiteral("Reducoes"),    QStringLiteral("Reinicio"),
        QStringLiteral("VendaBruta"),  QStringLiteral("TotalizadorGeral"),
        QStringLiteral("ModeloECF")};
    return columns;
}

const QString& masterInsertHead() {
    static const QString head = insertHead(kMasterTable, masterInsertColumns());
    return head;
}

QString analyticItemCondition() {
    return QStringLiteral("(BR_ITENS_RZ.ALIQUOTA <> '' OR BR_ITENS_RZ.Descricao = '3. CANCELAMENTO "
                          "ICMS' OR BR_ITENS_RZ.Descricao = '4. DESCONTO ICMS')");
}

// The items of the days asked for that carry a rate or are the cancellation or discount total,
// of the days and printers that have no analytic row yet. Descricao is selected twice: the
// cancellation and discount tests read it under its own name.
QStringList qOrvekAnaliticoSql() {
    return {
        QStringLiteral(
            "SELECT BR_ITENS_RZ.Descricao DescricaoRZ, Descricao, Data_Movimento, Serial, "
            "Aliquota, Valor "),
        QStringLiteral("FROM BR_ITENS_RZ"),
        QStringLiteral("WHERE DATA_MOVIMENTO BETWEEN :Inicio AND :Final"),
        QStringLiteral(
            "  AND NOT Exists (SELECT Emissao FROM OrvekAnalitico WHERE "
            "OrvekAnalitico.Emissao = BR_ITENS_RZ.DATA_MOVIMENTO AND OrvekAnalitico.Serie "
            "= BR_ITENS_RZ.SERIAL)"),
        QStringLiteral("  AND ") + analyticItemCondition(),
    };
}

const QStringList& analyticInsertColumns() {
    static const QStringList columns{QStringLiteral("Emissao"), QStringLiteral("Serie"),
                                     QStringLiteral("Aliquota"),
                                     QStringLiteral("TotalizadorParcial")};
    return columns;
}

const QString& analyticInsertHead() {
    static const QString head = insertHead(kAnalyticTable, analyticInsertColumns());
    return head;
}

QString countHeadSql() {
    return QStringLiteral("SELECT CAST(COUNT(*) AS VARCHAR(20)) Linhas");
}

QStringList leftOutGroupDeletionSql() {
    return {QStringLiteral("DELETE FROM OrvekAnalitico"),
            QStringLiteral("WHERE Emissao = :Emissao AND Serie = ")};
}

QStringList reductionCountSql() {
    return {countHeadSql(), QStringLiteral("FROM BR_REDUCAOZ"),
            QStringLiteral("WHERE DATA_MOVIMENTO BETWEEN :Inicio AND :Final")};
}

// The range's rows of each summary table; %1 is the condition on one printer, or nothing.
QString removeMasterSql() {
    return QStringLiteral("DELETE FROM OrvekMestre WHERE Emissao BETWEEN ? AND ?%1");
}

QString removeAnalyticSql() {
    return QStringLiteral("DELETE FROM OrvekAnalitico WHERE Emissao BETWEEN ? AND ?%1");
}

// The old rows, read before they are removed so that a day and printer left out can have them
// back exactly: the fixed-point columns as the engine reads them exactly, then the condition on
// one printer.
QString oldMasterSql() {
    return QStringLiteral(
        "SELECT Emissao, Serie, Equipamento, ModeloFiscal, COOInicial, COOFinal, Reducoes, "
        "Reinicio, %1 AS VendaBruta, %2 AS TotalizadorGeral, ModeloECF FROM OrvekMestre WHERE "
        "Emissao BETWEEN ? AND ?%3");
}

QString oldAnalyticSql() {
    return QStringLiteral("SELECT Emissao, Serie, Aliquota, %1 AS TotalizadorParcial FROM "
                          "OrvekAnalitico WHERE Emissao BETWEEN ? AND ?%2");
}

// One statement, so that one snapshot: the summary tables and the source they came from. The
// master arm comes first because PostgreSQL types a union's columns from left to right, and only
// it gives the numeric columns their types. Columns by position: 0 kind, 1 day, 2 serial,
// 3..8 text, 9..10 integers, 11..14 numbers. %1..%3 are the fixed-point columns as the engine
// reads them exactly (Backend::exactDecimal); %4 the master pass's item columns; %5 the
// condition that makes an item one of the analytic pass's.
QStringList verificationSql() {
    return {
        QStringLiteral(
            "SELECT 'M' AS Registro, Emissao AS Dia, Serie AS Impressora, Equipamento AS "
            "T1, ModeloFiscal AS T2, NULL AS T3, NULL AS T4, NULL AS T5, NULL AS T6, "
            "COOInicial AS I1, COOFinal AS I2, Reducoes AS N1, Reinicio AS N2, %1 AS N3, "
            "%2 AS N4"),
        QStringLiteral("FROM OrvekMestre WHERE Emissao BETWEEN ? AND ?"),
        QStringLiteral("UNION ALL"),
        QStringLiteral(
            "SELECT 'A', Emissao, Serie, Aliquota, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
            "NULL, NULL, %3, NULL"),
        QStringLiteral("FROM OrvekAnalitico WHERE Emissao BETWEEN ? AND ?"),
        QStringLiteral("UNION ALL"),
        QStringLiteral("SELECT 'Z', DATA_MOVIMENTO, SERIAL, N_CAIXA, NULL,"),
        QStringLiteral("%4,"),
        QStringLiteral("COO_INICIAL, COO_FINAL, NULL, NULL, NULL, NULL"),
        QStringLiteral("FROM BR_REDUCAOZ WHERE DATA_MOVIMENTO BETWEEN ? AND ?"),
        QStringLiteral("UNION ALL"),
        // Each printer's last reduction before the range, for the printers the range holds.
        QStringLiteral("SELECT 'P', DATA_MOVIMENTO, SERIAL, N_CAIXA, NULL,"),
        QStringLiteral("%4,"),
        QStringLiteral("COO_INICIAL, COO_FINAL, NULL, NULL, NULL, NULL"),
        QStringLiteral("FROM BR_REDUCAOZ JOIN (SELECT Anterior.SERIAL AS Ultima, "
                       "Max(Anterior.DATA_MOVIMENTO) AS UltimoDia FROM BR_REDUCAOZ Anterior"),
        QStringLiteral("  WHERE Anterior.DATA_MOVIMENTO < ? AND Anterior.SERIAL IN (SELECT "
                       "Periodo.SERIAL FROM BR_REDUCAOZ Periodo WHERE Periodo.DATA_MOVIMENTO "
                       "BETWEEN ? AND ?)"),
        QStringLiteral("  GROUP BY Anterior.SERIAL) Ultimas ON BR_REDUCAOZ.SERIAL = Ultimas.Ultima "
                       "AND BR_REDUCAOZ.DATA_MOVIMENTO = Ultimas.UltimoDia"),
        QStringLiteral("UNION ALL"),
        QStringLiteral(
            "SELECT 'S', Data_Movimento, Serial, Descricao, Aliquota, Valor, NULL, NULL, "
            "NULL, NULL, NULL, NULL, NULL, NULL, NULL"),
        QStringLiteral("FROM BR_ITENS_RZ WHERE Data_Movimento BETWEEN ? AND ? AND %5"),
    };
}

// Both summary tables and what the source holds that they lack, in one statement: one
// statement reads one snapshot on every engine, where two cursors may each read their own, so
// an export committing meanwhile is seen whole or not at all. %1, %2 and %3 are the fixed-point
// columns as the engine reads them exactly (Backend::exactDecimal); %4 the condition that makes
// an item one of the analytic pass's. GROUP BY rather than DISTINCT: a DISTINCT would have
// PostgreSQL give the untyped NULLs a type before the union can match them with the columns.
QStringList sintegraSql() {
    return {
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
}

// Each printer's last master row before the range, for the printers the range holds: where a
// printer's grand total stood when the range began. %1 and %2 as above; parameters: inicio,
// then inicio and final.
QStringList sintegraPreviousMastersSql() {
    return {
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
}
