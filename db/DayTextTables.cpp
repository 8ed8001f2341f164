/*
 * Recognizes an INSERT into a day-text table and reports the table name as spelled and where it
 * ends.
 */
#include "db/DayTextTables.h"

#include <QRegularExpression>
#include <QStringList>

QString dayTextInsertTarget(const QString& sql, qsizetype* tableEnd) {
    static const QRegularExpression insertInto = [] {
        QStringList tables;
        for (const char* table : kDayTextTables)
            tables.append(QString::fromLatin1(table));
        // The lookahead needs a space or "(" right after the name, so a longer name that merely
        // begins with one does not match.
        return QRegularExpression(
            QStringLiteral("^\\s*INSERT\\s+INTO\\s+(%1)(?=[\\s(])").arg(tables.join(u'|')),
            QRegularExpression::CaseInsensitiveOption);
    }();
    const QRegularExpressionMatch match = insertInto.match(sql);
    if (match.hasMatch() && tableEnd != nullptr)
        *tableEnd = match.capturedEnd(1);
    return match.captured(1);
}
