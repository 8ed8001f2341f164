// The layout of a Paradox table: its fields and what its header says, the kinds of field, and
// the table files of a folder.
#pragma once

#include <QString>
#include <vector>

class PxDoc;

// The field kinds as a table's header codes them (pxlib's pxfAlpha, pxfDate... have the same
// values; Pxlib.cpp checks that they do).
namespace ParadoxType {
inline constexpr int Alpha = 0x01;
inline constexpr int Date = 0x02;
inline constexpr int Short = 0x03;
inline constexpr int Long = 0x04;
inline constexpr int Currency = 0x05;
inline constexpr int Number = 0x06;
inline constexpr int Logical = 0x09;
inline constexpr int MemoBLOb = 0x0C;
inline constexpr int BLOb = 0x0D;
inline constexpr int FmtMemoBLOb = 0x0E;
inline constexpr int OLE = 0x0F;
inline constexpr int Graphic = 0x10;
inline constexpr int Time = 0x14;
inline constexpr int Timestamp = 0x15;
inline constexpr int AutoInc = 0x16;
inline constexpr int BCD = 0x17;
inline constexpr int Bytes = 0x18;
} // namespace ParadoxType

// One field of a Paradox table as its header describes it.
struct ParadoxField {
    QString name;
    int type = 0;     // a ParadoxType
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

// What the header of the table open in doc says, for the table file `file`. Throws RuntimeError
// naming the file when it is encrypted.
ParadoxTableInfo paradoxTableInfo(const PxDoc& doc, const QString& file);

// The table name and fields of "CREATE TABLE name (column TYPE, ...)" with the types of
// schema/paradox.sql; false for any other statement. Throws RuntimeError for an unknown type.
bool parseParadoxCreate(const QString& sql, QString* name, std::vector<ParadoxField>* fields);
