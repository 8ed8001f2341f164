// orvek-cli sintegra: the SINTEGRA 60M and 60A records of a range of days.
#pragma once

#include <QDate>
#include <QString>

// Writes the records of the summary rows from inicio to final to saida, or to standard output
// when saida is empty; the file appears whole or not at all. Warnings and the note on an empty
// range go to standard error. Throws RuntimeError listing every refused row, having written
// nothing.
void runSintegraCommand(QDate inicio, QDate final, const QString& saida);
