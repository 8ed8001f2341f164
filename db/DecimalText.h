// Decimal text of binary floating-point values, for readers that must not round a value.
#pragma once

#include <QString>

// The shortest text that reads back as value ("0.1", "1.5e+16", "-0.05", "42"), free of any
// locale. *exact tells whether it has at most 15 significant digits: a decimal of that many
// digits is the only one its nearest double names, so the text is the decimal that was stored;
// a longer text may not be. Not-finite values give "nan", "inf" or "-inf", with *exact true,
// since that is what the engine holds.
QString floatDecimalText(double value, bool* exact);
