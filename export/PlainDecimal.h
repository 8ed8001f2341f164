// Decimal numbers read from the text the engines give (Cursor::decimalText) without binary
// floating point, and amounts in whole cents, for readers that check or add values exactly.
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// The digits before and after the point once any exponent is applied, without leading zeros
// before it or trailing zeros after it; zero has neither.
struct PlainDecimal {
    bool negative = false;
    QString integer;
    QString fraction;
};

// Reads [-]digits[.digits][e[±]digits] (at least one digit), as the engines write numbers;
// nullopt for anything else.
std::optional<PlainDecimal> readPlainDecimal(const QString& text);

// The number in cents, rounded half away from zero when it has more than 2 decimals; nullopt
// when it has more than 16 integer digits.
std::optional<qint64> centsOf(const PlainDecimal& number);
// readPlainDecimal and centsOf.
std::optional<qint64> centsOf(const QString& text);

// "1234.56", "-0.05".
QString centsText(qint64 cents);
// The Brazilian form: "1.234,56", "-0,05".
QString brazilianCentsText(qint64 cents);
