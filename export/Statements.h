// The statement texts the export, refazer, sintegra and verificar send, each as the lines it is
// written in; the code that sends one adds its values.
#pragma once

#include <QString>
#include <QStringList>

// The master pass's source query QOrvekMestre (nine lines, the last one empty).
QStringList qOrvekMestreSql();
// The four select-list lines that read a BR_REDUCAOZ row's items of the master row (reduction
// and restart counters, gross sales, grand total, in that order; NULL when the reduction lacks
// one), for other readers of the same values. The last line ends without a comma.
QStringList masterItemColumns();
// The columns each master insert fills, in the order its values come.
const QStringList& masterInsertColumns();
// The first line of each master insert, up to "Values(".
const QString& masterInsertHead();

// The analytic pass's source query QOrvekAnalitico.
QStringList qOrvekAnaliticoSql();
// The condition on a BR_ITENS_RZ row that makes it one of the pass's items (it carries a rate, or
// is the cancellation or discount total), for other readers that must select the same items.
QString analyticItemCondition();
// The columns each analytic insert fills, in the order its values come.
const QStringList& analyticInsertColumns();
// The first line of each analytic insert, up to "Values(".
const QString& analyticInsertHead();

// The line that, followed by a source query's lines from its FROM on, counts that query's rows
// as text in the column Linhas.
QString countHeadSql();
// The Z reductions of a range, counted as above; parameters Inicio and Final.
QStringList reductionCountSql();
// The analytic rows of a day and printer left out; parameter Emissao, and the quoted serial
// follows the last line.
QStringList leftOutGroupDeletionSql();

// refazer: the range's rows of each summary table, and the old rows read before they go.
// removeMasterSql and removeAnalyticSql take %1, the condition on one printer (or nothing);
// oldMasterSql takes %1 and %2, the exact forms of VendaBruta and TotalizadorGeral, and %3 the
// condition; oldAnalyticSql takes %1, that of TotalizadorParcial, and %2 the condition.
QString removeMasterSql();
QString removeAnalyticSql();
QString oldMasterSql();
QString oldAnalyticSql();

// verificar's one statement over the summary tables and their source; its columns and
// placeholders are described beside the text.
QStringList verificationSql();

// sintegra's statement over both summary tables and what the source lacks, and the lines that
// add each printer's last master row before the range; described beside the text.
QStringList sintegraSql();
QStringList sintegraPreviousMastersSql();
