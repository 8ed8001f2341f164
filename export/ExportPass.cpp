/*
 * Shared helpers for the export passes. They count and report handled rows, honour a stop request,
 * declare a source query's fields, make a pass's statement query, and count a source query's rows
 * by running its own FROM tail under a COUNT head. SourceQueryScope binds the run's two days,
 * opens the query and closes it on every way out. countSourceRows opens its count through the same
 * scope, so the count and the pass see the same days.
 */
#include "export/ExportPass.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "export/Interrupted.h"
#include "export/Statements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTime>

void PassContext::countRow() {
    // The count is raised before reporting, so the first row reports 1.
    ++report.contador;
    if (progress)
        progress(report.contador);
}

void PassContext::checkInterruption() const {
    // Either callback may be empty; an empty one never stops the run.
    if (interrupted && interrupted())
        throw Interrupted();
}

void configureSourceQuery(TQuery& query, const QString& queryName, const QStringList& sql,
                          std::initializer_list<std::pair<const char*, FieldKind>> fields) {
    query.sql() = sql;
    for (const auto& [column, kind] : fields) {
        const QString name = QString::fromLatin1(column);
        // Column SERIAL of QOrvekMestre is read through a field object named QOrvekMestreSERIAL.
        query.addField(queryName + name, name, kind);
    }
}

std::unique_ptr<TQuery> createQComando(const PassContext& context) {
    auto qComando = std::make_unique<TQuery>();
    qComando->setObjectName(QStringLiteral("QComando"));
    qComando->setDatabase(&context.database);
    qComando->setDatabaseName(context.database.databaseName());
    return qComando;
}

qint32 countSourceRows(const TQuery& source, const PassContext& context) {
    // A subquery's own FROM never starts a line of the source queries; the main one does.
    const QStringList& lines = source.sql();
    qsizetype from = 0;
    while (from < lines.size() && !lines[from].startsWith(QLatin1String("FROM ")))
        ++from;
    if (from == lines.size())
        throw RuntimeError(QCoreApplication::translate(
                               "ExportPass", "%1: no line starts with FROM, so its rows cannot be "
                                             "counted")
                               .arg(source.objectName()));
    TQuery count;
    count.setObjectName(source.objectName() + QStringLiteral("Contagem"));
    count.setDatabase(source.database());
    count.setDatabaseName(source.databaseName());
    // As text: COUNT's own type differs between engines (and SQLite declares none), while every
    // engine describes a VARCHAR as a character column.
    count.sql() = QStringList{countHeadSql()} + lines.mid(from);
    TField* linhas =
        count.addField(QStringLiteral("Linhas"), QStringLiteral("Linhas"), FieldKind::Text);
    // The count is read while the scope holds the query open; it closes when the function returns
    // or throws.
    const SourceQueryScope scope(count, context);
    bool isNumber = false;
    // Trimmed, so spaces around the digits do not make the count fail to parse.
    const qint32 rows = linhas->asString().trimmed().toInt(&isNumber);
    if (!isNumber)
        throw RuntimeError(
            QCoreApplication::translate("ExportPass", "%1: the count '%2' is not a number")
                .arg(count.objectName(), linhas->asString()));
    return rows;
}

qint32 countRunRows(const TQuery& qOrvekMestre, const TQuery& qOrvekAnalitico,
                    const PassContext& context) {
    return countSourceRows(qOrvekMestre, context) + countSourceRows(qOrvekAnalitico, context);
}

SourceQueryScope::SourceQueryScope(TQuery& query, const PassContext& context) : m_closer{query} {
    // The days are bound as date-times at midnight, which is what the date inputs hold.
    query.setParam(0, QDateTime(context.inicio, QTime(0, 0)));
    query.setParam(1, QDateTime(context.final, QTime(0, 0)));
    // m_closer is fully built before this body runs, so a throw from prepare or open still runs
    // its destructor and closes the query.
    query.prepare();
    query.open();
}

SourceQueryScope::Closer::~Closer() {
    query.close();
}
