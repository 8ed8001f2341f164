// The engine's private SQLite copy of a folder's tables: a table file loaded into it, the column
// types it declares, and the small SQLite helpers its users share.
#pragma once

#include "db/paradox/ParadoxLayout.h"

#include <QString>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Creates table `name` in db with one column per field (sqliteColumns) and copies every record
// of the table file into it, in file order, each field as RecordDecoder binds it. Throws
// RuntimeError naming the file when it cannot be read, is damaged or its code page is not known
// here, or with SQLite's message.
ParadoxTableInfo loadParadoxTable(sqlite3* db, const QString& file, const QString& name);

// The column list of a CREATE TABLE for SQLite with the declared types loadParadoxTable uses:
// VARCHAR(n) for Alpha, INTEGER, DATE, TIME and TIMESTAMP for those kinds, and for any other
// kind "PARADOX_<type>_<table>" (see paradoxDeclaredKind), which declared fields refuse.
QString sqliteColumns(const std::vector<ParadoxField>& fields, const QString& tableName);

// For a declared type of loadParadoxTable's refused kinds: the kind's name and the table name;
// false for any other declared type.
bool paradoxDeclaredKind(const QString& declared, QString* kind, QString* table);

// Throws RuntimeError with SQLite's message unless rc is SQLITE_OK, SQLITE_DONE or SQLITE_ROW.
void checkSqlite(sqlite3* db, int rc);

// A statement over the copy, finalized on every path. Throws RuntimeError with SQLite's message
// when sql does not prepare.
struct CopyStatement {
    CopyStatement(sqlite3* db, const QString& sql);
    ~CopyStatement();
    CopyStatement(const CopyStatement&) = delete;
    CopyStatement& operator=(const CopyStatement&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

// Runs sql on the copy. Throws RuntimeError with SQLite's message.
void execOnCopy(sqlite3* db, const QString& sql);
// The first column of sql's first row as an integer; 0 without a row. Throws RuntimeError with
// SQLite's message when sql does not prepare.
long long singleInteger(sqlite3* db, const QString& sql);

// The copy keeps, for each table it writes back, the last rowid the table's file holds and
// whether a row up to it was removed or changed since: then the file is written whole, not
// appended to. createWrittenRecord makes that record (once per copy), guardWrittenTable the
// triggers that keep it for one table, recordWritten stores a new last rowid and clears the
// mark, touchedSinceWritten reads the mark. Each throws RuntimeError with SQLite's message.
void createWrittenRecord(sqlite3* db);
void recordWritten(sqlite3* db, const QString& table, long long lastRowid);
bool touchedSinceWritten(sqlite3* db, const QString& table);
// Also refuses, alone, an insert of an amount that one of the table's Number or Money fields
// cannot keep exactly.
void guardWrittenTable(sqlite3* db, const QString& table, const std::vector<ParadoxField>& fields);

// Creates those of the SQLite schema's indexes whose tables and columns the copy has; quietly
// leaves out the others.
void addSchemaIndexes(sqlite3* db);
