// How the embedded back-end stores the day of the tool's summaries: the tool writes the Emissao
// of OrvekMestre and OrvekAnalitico as short-date text, and the file holds ISO text 'YYYY-MM-DD'
// (what SQLite's date functions read). An insert of a known shape has its day converted as it
// is bound; every other insert into those tables is converted by a temporary trigger of the
// writer connection, so that no way in stores the text as written.
#pragma once

#include "db/DayPattern.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>
#include <string_view>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

class SqliteDayConversion {
public:
    void setPattern(const DayPattern& pattern);

    // The ISO form of day text written by the pattern, valid until the next call; nullptr when
    // the text names no day in the pattern, with `error` set to the message a refused insert
    // gives.
    const char* convert(QByteArrayView text, QString& error);

    // Registers the SQL functions the triggers call on the writer connection. Throws
    // RuntimeError.
    void registerFunctions(sqlite3* db);
    // Creates the triggers of the tables that exist and have a day column; returns false when a
    // target table is missing (it may be created later: call again after statements). Throws
    // RuntimeError.
    bool installTriggers(sqlite3* db);

    // The parameter (from 1) that carries the day in a prepared insert `shape` ("?" for each
    // value) when the shape is a one-row INSERT INTO a table with a trigger, naming its columns,
    // with a bare "?" for Emissao; 0 when the trigger must convert instead.
    int dayParameter(std::string_view shape) const;

    // While set, the triggers leave the rows alone: the caller bound the day converted.
    void setBoundConverted(bool converted) { m_boundConverted = converted; }

private:
    static void dayFunction(sqlite3_context* context, int argc, sqlite3_value** argv);
    static void pendingFunction(sqlite3_context* context, int argc, sqlite3_value** argv);

    DayPattern m_pattern;
    // The day text converted last (null when none) and its ISO form: rows come grouped by day.
    QByteArray m_lastText;
    char m_lastIso[11] = {};
    // The tables whose trigger exists.
    QStringList m_tables;
    bool m_boundConverted = false;
};
