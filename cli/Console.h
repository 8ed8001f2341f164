// The program's two output streams, written as UTF-8 text, and whether a person is watching.
#pragma once

#include <QString>

// Standard output: results, summaries and the statements of a dry run.
void writeOut(const QString& text);
// Standard error: failures, warnings and progress. Unbuffered: each line reaches a scheduler's
// log as it is written, and nothing is lost when the run is killed.
void writeErr(const QString& text);
// "orvek-cli: warning: " and the text, on standard error.
void writeWarning(const QString& text);
// Sends what is buffered for standard output and returns whether everything written to it so far
// reached it.
bool stdoutWrittenInFull();

bool stdoutIsTerminal();
bool stderrIsTerminal();

// Text from the database made safe to print: each control character (TAB, CR, ESC, DEL, the C1
// range...) becomes \t, \r, \n or \xHH, so that a source value cannot move the cursor, recolour
// the terminal or forge a line of the log. With LineBreaks::Keep a line feed stays one, for a
// message whose lines are the program's own.
enum class LineBreaks { Escape, Keep };
QString escapeControlCharacters(const QString& text, LineBreaks lineBreaks = LineBreaks::Escape);
