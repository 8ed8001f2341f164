// A generated insert as its shape and its typed values. The literal text of a row (what a dry
// run lists and messages quote) is rendered from both only where a person reads it; engines
// that bind send the values themselves.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <span>
#include <vector>

// What one value of a shape is, and so how its literal is written and how an engine binds it.
enum class BoundKind : quint8 {
    // Quoted text: 'O''B' holds O'B. Bound as text.
    Text,
    // A 32-bit integer, written in decimal digits with "-" first when negative.
    Integer,
    // An unquoted exact number going into a numeric column, kept as the literal digits the
    // statement writes ("01234.56", "1500", "1.5E16"): never passed through a binary double by
    // the export core. Only plain literals are bound: optional "-", digits, at most one ".",
    // optionally "E" or "e", an optional sign and digits. Anything else (an expression such as
    // "0-5.00", a comma) makes the row go as literal text.
    Decimal,
    // An unquoted number going into a text column (a rate into Aliquota): what is stored is the
    // text the engine makes of the number literal (18 gives '18', 7.5 '7.5', 1.5E16 '1.5e+16'
    // on SQLite). Same digits rule as Decimal.
    NumberText,
    // A quoted day: the text the run's day pattern writes (the literal, unquoted) and the day it
    // stands for. Engines that convert day texts convert the literal, as the text path does.
    Day,
};

struct BoundValue {
    // Text: the unquoted text. Decimal and NumberText: the literal as written. Day: the day's
    // literal text, unquoted. Unused for Integer.
    QString text;
    qint32 integer = 0; // Integer only
    QDate day;          // Day only
};

using BoundRow = std::vector<BoundValue>;

// One insert with a "?" for each value. Built once per pass (per table and value form) and
// kept alive, unchanged, while rows of it are queued: engines may cache their prepared
// statements by its parameterised() text.
class StatementShape final {
public:
    // pieces.size() == kinds.size() + 1: the text before the first value, between values, and
    // after the last, exactly as the literal statement writes it ("\r\n" ends each line of a
    // statement of several lines, the last line included).
    StatementShape(QString table, QStringList columns, std::vector<BoundKind> kinds,
                   QStringList pieces);

    const QString& table() const { return m_table; }
    // The column each value goes into, in value order.
    const QStringList& columns() const { return m_columns; }
    const std::vector<BoundKind>& kinds() const { return m_kinds; }
    qsizetype valueCount() const { return qsizetype(m_kinds.size()); }
    // The statement with "?" for each value, the pieces as they are: what an engine prepares.
    const QString& parameterised() const { return m_parameterised; }
    const QStringList& pieces() const { return m_pieces; }

    // The literal text of one row: byte-equal to the statement the text path sends.
    QString render(const BoundRow& row) const;
    // The same text as lines, each without its "\r\n": a line ends only where a piece holds
    // a line break, never inside a value.
    QStringList renderLines(const BoundRow& row) const;
    // The literal of one value as the statement writes it.
    static QString literal(BoundKind kind, const BoundValue& value);
    // Whether `text` is a plain number literal that Decimal and NumberText values may bind.
    static bool isPlainNumber(QStringView text);
    // Whether every Decimal and NumberText value of row is a plain number literal, so that the
    // row may be bound; otherwise it goes as its literal text, which the engine reads as before.
    bool numbersArePlain(const BoundRow& row) const;

private:
    QString m_table;
    QStringList m_columns;
    std::vector<BoundKind> m_kinds;
    QStringList m_pieces;
    QString m_parameterised;
};

// One row of values and the shape they fill. A batch hands an engine rows of several shapes
// in the order the passes built them (the analytic pass alternates between a tax code and a
// rate in Aliquota), so that a batch is as long as the engine allows whatever the mix.
struct ShapedRow {
    const StatementShape* shape = nullptr;
    BoundRow values;

    // The row's literal text, shape->render(values).
    QString render() const { return shape->render(values); }
};
