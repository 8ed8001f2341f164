/*
 * Keeps an insert as its fixed text pieces and typed values, and makes from them both the
 * parameterised text an engine prepares and the literal text a person reads. The constructor joins
 * the pieces around "?" once. render and renderLines interleave the pieces with each value's
 * literal() in value order. numbersArePlain and isPlainNumber decide, row by row, whether unquoted
 * numbers may be bound or the row must go as literal text. Nothing changes a shape after
 * construction, so parameterised() stays valid for as long as rows of it are queued.
 */
#include "db/BoundStatement.h"

#include <QStringBuilder>
#include <utility>

StatementShape::StatementShape(QString table, QStringList columns, std::vector<BoundKind> kinds,
                               QStringList pieces)
    : m_table(std::move(table)), m_columns(std::move(columns)), m_kinds(std::move(kinds)),
      m_pieces(std::move(pieces)) {
    Q_ASSERT(m_pieces.size() == qsizetype(m_kinds.size()) + 1);
    Q_ASSERT(m_columns.size() == qsizetype(m_kinds.size()));
    // Pieces "INSERT INTO T (A,B) VALUES (", "," and ")" give "INSERT INTO T (A,B) VALUES (?,?)".
    m_parameterised = m_pieces.join(QLatin1Char('?'));
}

QString StatementShape::literal(BoundKind kind, const BoundValue& value) {
    switch (kind) {
    case BoundKind::Integer:
        return QString::number(value.integer);
    case BoundKind::Decimal:
    case BoundKind::NumberText:
        // Decimal and NumberText are written unquoted, exactly as stored, so "01234.56" keeps its
        // leading zero.
        return value.text;
    case BoundKind::Text:
    case BoundKind::Day:
        break;
    }
    QString quoted;
    quoted.reserve(value.text.size() + 2);
    quoted += QLatin1Char('\'');
    // Each quote is doubled, so O'B becomes 'O''B'; a Day literal is quoted in the same way.
    for (const QChar c : value.text) {
        if (c == QLatin1Char('\''))
            quoted += QLatin1Char('\'');
        quoted += c;
    }
    quoted += QLatin1Char('\'');
    return quoted;
}

QString StatementShape::render(const BoundRow& row) const {
    Q_ASSERT(row.size() == m_kinds.size());
    // There is one more piece than values, so the text is the first piece followed by one
    // value-then-piece pair for each value.
    QString text = m_pieces.first();
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        text += literal(m_kinds[i], row[i]);
        text += m_pieces[qsizetype(i) + 1];
    }
    return text;
}

QStringList StatementShape::renderLines(const BoundRow& row) const {
    static const QString crlf = QStringLiteral("\r\n");
    // The list starts with one empty line so that last() always exists for the first piece.
    QStringList lines{QString()};
    const auto addPiece = [&](const QString& piece) {
        qsizetype from = 0;
        // Each "\r\n" inside a piece closes the current line and opens a new one, while value
        // literals are appended whole, so a value never splits a line.
        for (qsizetype at = piece.indexOf(crlf); at >= 0; at = piece.indexOf(crlf, from)) {
            lines.last() += QStringView(piece).mid(from, at - from);
            lines.append(QString());
            from = at + 2;
        }
        lines.last() += QStringView(piece).mid(from);
    };
    addPiece(m_pieces.first());
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        lines.last() += literal(m_kinds[i], row[i]);
        addPiece(m_pieces[qsizetype(i) + 1]);
    }
    // The last piece ends with "\r\n", which leaves an empty line at the end; only that trailing
    // one is dropped.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool StatementShape::numbersArePlain(const BoundRow& row) const {
    for (std::size_t i = 0; i < m_kinds.size(); ++i) {
        const BoundKind kind = m_kinds[i];
        // Text, Day and Integer values pass unchecked; only unquoted number literals can make a
        // row go as text.
        if ((kind == BoundKind::Decimal || kind == BoundKind::NumberText) &&
            !isPlainNumber(row[i].text))
            return false;
    }
    return true;
}

bool StatementShape::isPlainNumber(QStringView text) {
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && text[i] == u'-')
        ++i;
    const qsizetype intStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." and
    // "-" alone are refused.
    qsizetype digits = i - intStart;
    if (i < n && text[i] == u'.') {
        ++i;
        const qsizetype fracStart = i;
        while (i < n && isDigit(text[i]))
            ++i;
        digits += i - fracStart;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && isDigit(text[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    // Any leftover character fails the check: in "0-5.00" the scan stops at the second "-", and
    // "1E" fails for want of exponent digits.
    return i == n;
}
