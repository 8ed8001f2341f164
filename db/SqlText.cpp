/*
 * Builds SQL text: it joins lines with CR LF, rewrites named parameters to positional ones, and
 * quotes identifiers.
 */
#include "db/SqlText.h"

namespace {

bool startsName(QChar c) {
    return c.isLetter() || c == QLatin1Char('_');
}

bool continuesName(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

QString joinSqlLines(const QStringList& lines) {
    static const QString crlf = QStringLiteral("\r\n");
    // Each line adds two characters for CR LF, so ["SELECT 1"] reserves 10 and yields "SELECT
    // 1\r\n".
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += crlf;
    }
    return text;
}

PositionalSql toPositional(const QString& sql) {
    PositionalSql result;
    // Text without any colon has no parameters and is returned unchanged.
    if (!sql.contains(QLatin1Char(':'))) {
        result.text = sql;
        return result;
    }
    result.text.reserve(sql.size());
    QChar quote;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote inside quoted text closes and reopens it, which this handles too.
            if (c == quote)
                quote = QChar();
            result.text += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            result.text += c;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            // A double colon is kept as it is, so "x::int" is not read as a parameter named int.
            result.text += QLatin1String("::");
            ++i;
        } else if (c == QLatin1Char(':') && i + 1 < n && startsName(sql[i + 1])) {
            // For "d = :Day AND" the name runs to the first character that cannot continue it, so
            // the text becomes "d = ? AND" and paramNames gets Day; a colon before a digit stays
            // literal.
            qsizetype end = i + 1;
            while (end < n && continuesName(sql[end]))
                ++end;
            result.paramNames.append(sql.mid(i + 1, end - i - 1));
            result.text += QLatin1Char('?');
            i = end - 1;
        } else {
            result.text += c;
        }
    }
    return result;
}

QString quotedIdentifier(const QString& name) {
    QString doubled = name;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    // a"b becomes "a""b", with the embedded quote doubled inside the enclosing double quotes.
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}
