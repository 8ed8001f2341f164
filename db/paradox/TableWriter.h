// Writing table files: new rows appended, a table written whole or created, always into a copy
// beside the file that then replaces it, so that a kill leaves the old file or the new one.
#pragma once

#include "db/paradox/ParadoxLayout.h"

#include <QString>
#include <vector>

struct sqlite3;

// Appends the rows of SQLite table `source` whose rowid is above afterRowid to the table file,
// crash-safely: the file is copied beside itself, the rows appended to the copy through pxlib,
// the copy flushed to disk and renamed over the file, and the folder flushed. A kill at any
// moment leaves either the old or the new file whole. Values are converted to each field's
// kind (RecordEncoder); text is written in the table's code page. Throws RuntimeError, leaving
// the file as it was, for a value the field cannot hold (text longer than the field or with a
// character the code page lacks, a number out of range, a day that is no day).
void appendParadoxRows(const ParadoxTableInfo& table, sqlite3* db, const QString& source,
                       long long afterRowid);

// Writes a new table file holding every row of SQLite table `source` (none when db is null),
// with the given fields and code page, replacing any file of that name the same crash-safe way.
// Throws RuntimeError.
void writeParadoxTable(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                       sqlite3* db, const QString& source);

// The first halves of the two above: the new version of the table is written beside the file
// (NAME.DB.orvek-new) and flushed to disk, and its name returned; the file itself is untouched.
// Throws RuntimeError, leaving no copy.
QString writeAppendedCopy(const ParadoxTableInfo& table, sqlite3* db, const QString& source,
                          long long afterRowid);
QString writeWholeCopy(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                       sqlite3* db, const QString& source);

// When sql is "CREATE TABLE name (column TYPE, ...)" with the types of schema/paradox.sql,
// creates name.DB in folder (code page 1252, unkeyed) and returns true; returns false for any
// other statement. Throws RuntimeError for an unknown type or a table that exists.
bool createParadoxTable(const QString& folder, const QString& sql);
