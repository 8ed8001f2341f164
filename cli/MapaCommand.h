// orvek-cli mapa: the Mapa Resumo ECF of a range of days, as PDF or CSV.
#pragma once

#include <QDate>
#include <QString>

struct ConnectionTarget;

// Writes the map of the summary rows from inicio to final to saida, as PDF when its name ends
// in .pdf and as CSV when it ends in .csv (the command line has checked which), numbering the
// first day numeroInicial; the file appears whole or not at all. A range without summary rows
// writes no file and says so on standard error. Throws RuntimeError, having written nothing,
// when the range is not whole (requireWholeRange; with acceptUnsummarised the reductions not
// summarised are left out with a warning instead) or a value cannot be shown exactly. PDF needs
// a QGuiApplication.
void runMapaCommand(const ConnectionTarget& target, QDate inicio, QDate final, const QString& saida,
                    int numeroInicial, bool acceptUnsummarised);
