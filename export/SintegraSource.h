// Reads the summary rows that the SINTEGRA records are made of.
#pragma once

#include "export/SintegraRecords.h"

#include <QDate>

class Cursor;
class TDatabase;

// A text column of an open cursor as the records take it: NULL stays NULL.
SintegraValue textValue(const Cursor& cursor, int column);
// A numeric column read without binary rounding (Cursor::decimalText), NULL staying NULL, and
// whether its text is the decimal stored.
SintegraValue numberValue(const Cursor& cursor, int column);

// The rows of OrvekMestre and OrvekAnalitico whose Emissao lies from inicio to final, both
// included, with the days and printers of those days that the source tables hold and the
// summary tables lack, read by one statement so that all come from one snapshot on every engine
// (an export committing meanwhile adds both tables' rows or neither). Opens the connection when
// it is closed. Throws RuntimeError with the engine's message. With PreviousMasters::Read, also
// each printer's last master row before inicio, for the printers the range holds.
enum class PreviousMasters { Skip, Read };
SintegraRows readSintegraRows(TDatabase& database, QDate inicio, QDate final,
                              PreviousMasters previous = PreviousMasters::Skip);
