/*
 * Helpers that add advice to run results: wording a refused decimal comma, and counting the source
 * reductions in a range of days.
 */
#include "RunAdvice.h"

#include "db/Database.h"
#include "db/Query.h"
#include "export/RegionalSettings.h"
#include "export/Statements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTime>

QString decimalPointAdvice(const RegionalSettings& settings, const QStringList& reasons) {
    // decimalCommaRefused makes the decision; this function only words the advice and names the
    // separator in use.
    if (!decimalCommaRefused(settings, reasons))
        return {};
    return QCoreApplication::translate(
               "RunAdvice", "These regional settings read numbers with a decimal point ('%1'), so "
                            "amounts written as '12,00' are refused. Run under Brazilian settings: "
                            "env LC_ALL=pt_BR.UTF-8 orvek-cli ...")
        .arg(settings.decimalSeparator);
}

qint32 countReductions(TDatabase& database, QDate inicio, QDate final) {
    TQuery count;
    count.setObjectName(QStringLiteral("QReducoes"));
    count.setDatabase(&database);
    count.setDatabaseName(database.databaseName());
    count.sql() = reductionCountSql();
    TField* linhas =
        count.addField(QStringLiteral("Linhas"), QStringLiteral("Linhas"), FieldKind::Text);
    // Bound as the source queries bind the range: date-times at midnight.
    count.setParam(0, QDateTime(inicio, QTime(0, 0)));
    count.setParam(1, QDateTime(final, QTime(0, 0)));
    count.prepare();
    count.open();
    // The count is read as text, trimmed, and then converted; toInt returns 0 for text it cannot
    // read, so such a value counts as no reductions.
    const qint32 rows = linhas->asString().trimmed().toInt();
    count.close();
    return rows;
}
