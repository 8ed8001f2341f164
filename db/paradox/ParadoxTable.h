// Paradox table files (.DB) through pxlib: finding them in a folder, loading their rows into an
// SQLite table, appending rows to them safely, and creating them.
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

struct sqlite3;

// One field of a Paradox table as its header describes it.
struct ParadoxField {
    QString name;
    int type = 0;     // pxlib's pxfAlpha, pxfDate...
    int length = 0;   // bytes in a record
    int decimals = 0; // BCD only
};

// What the tool knows of a table file when it has read it.
struct ParadoxTableInfo {
    QString file; // full path as found on disk
    std::vector<ParadoxField> fields;
    int codePage = 1252;
    int records = 0;
    int primaryKeyFields = 0;
};

// The file in dir whose name equals fileName without regard to case, as Windows matches them;
// empty when there is none.
QString findFileNoCase(const QString& dir, const QString& fileName);

// The name of a Paradox field kind as the legacy programs show it ("Number", "Long Integer").
QString paradoxKindName(int type);

// Reads the header of a table file. Throws RuntimeError naming the file when pxlib cannot read
// it or it is encrypted.
ParadoxTableInfo readParadoxHeader(const QString& file);

// Creates table `name` in db with one column per field and copies every record into it, in
// file order: Alpha as text converted from the table's code page, Short, Long Integer and
// Autoincrement as integers, Date as 'YYYY-MM-DD', Time as 'HH:MM:SS[.zzz]', Timestamp as
// 'YYYY-MM-DD' at midnight (so it equals a Date of that day) or 'YYYY-MM-DD HH:MM:SS[.zzz]',
// Number and Currency as reals, Logical as 0 or 1, BCD as its digits. A field whose bytes are
// all zero is NULL. The declared type of a column that is not Alpha, an integer kind or a day
// kind is "PARADOX_<type>_<table>" (see paradoxDeclaredKind), which declared fields refuse.
// Throws RuntimeError.
ParadoxTableInfo loadParadoxTable(sqlite3* db, const QString& file, const QString& name);

// Appends the rows of SQLite table `source` whose rowid is above afterRowid to the table file,
// crash-safely: the file is copied beside itself, the rows appended to the copy through pxlib,
// the copy flushed to disk and renamed over the file, and the folder flushed. A kill at any
// moment leaves either the old or the new file whole. Values are converted to each field's
// kind; text is written in the table's code page. Throws RuntimeError, leaving the file as it
// was, for a value the field cannot hold (text longer than the field or with a character the
// code page lacks, a number out of range, a day that is no day).
void appendParadoxRows(const ParadoxTableInfo& table, sqlite3* db, const QString& source,
                       long long afterRowid);

// Writes a new table file holding every row of SQLite table `source`, with the given fields
// and code page, replacing any file of that name the same crash-safe way. Throws RuntimeError.
void writeParadoxTable(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                       sqlite3* db, const QString& source);

// The first halves of the two above: the new version of the table is written beside the file
// (NAME.DB.orvek-new) and flushed to disk, and its name returned; the file itself is untouched.
// Throws RuntimeError, leaving no copy.
QString writeAppendedCopy(const ParadoxTableInfo& table, sqlite3* db, const QString& source,
                          long long afterRowid);
QString writeWholeCopy(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                       sqlite3* db, const QString& source);

// Renames each copy (first) over its table file (second), all in folder, so that a crash
// cannot leave some tables new and others old: for more than one, a commit marker listing the
// renames is written and flushed first, then the renames are made, then the marker removed.
// Whoever finds the marker afterwards completes the renames (completeTableReplacement). Throws
// RuntimeError; a failure before the marker is on disk removes the copies and leaves every
// file as it was.
void replaceTableFiles(const QString& folder,
                       const std::vector<std::pair<QString, QString>>& copies);
// Whether folder holds the marker of a commit whose renames may not all be made.
bool pendingTableReplacement(const QString& folder);
// Makes the renames a marker in folder lists that are not made yet and removes the marker;
// nothing without a marker. Call with the folder locked against other runs, before reading any
// table. Throws RuntimeError naming the marker or the file that cannot be replaced.
void completeTableReplacement(const QString& folder);

// For a declared type of loadParadoxTable's refused kinds: the kind's name and the table name;
// false for any other declared type.
bool paradoxDeclaredKind(const QString& declared, QString* kind, QString* table);

// The column list of a CREATE TABLE for SQLite with the declared types loadParadoxTable uses.
QString sqliteColumns(const std::vector<ParadoxField>& fields, const QString& tableName);
