// A record's fields both ways: decoded from a table's record into SQLite values, and encoded
// from an SQLite row into a record, side by side so that each kind's two directions read as one.
#pragma once

#include "db/paradox/CodePage.h"

#include <QByteArray>
#include <QString>
#include <vector>

class PxDoc;
struct ParadoxField;
struct ParadoxTableInfo;
struct sqlite3_stmt;

// Binds the fields of a table's records to the parameters of an insert into the engine's copy,
// field i to parameter i + 1: Alpha as text converted from the table's code page, Short, Long
// Integer and Autoincrement as integers, Date as 'YYYY-MM-DD', Time as 'HH:MM:SS[.zzz]',
// Timestamp as 'YYYY-MM-DD' at midnight (so it equals a Date of that day) or
// 'YYYY-MM-DD HH:MM:SS[.zzz]', Number and Currency as reals, Logical as 0 or 1, BCD as its
// digits, any other kind NULL. A field whose bytes are all zero is NULL.
class RecordDecoder {
public:
    // Throws RuntimeError naming the table's file when its code page is not known here.
    RecordDecoder(const PxDoc& doc, const ParadoxTableInfo& table);
    RecordDecoder(const RecordDecoder&) = delete;
    RecordDecoder& operator=(const RecordDecoder&) = delete;

    // Binds the fields of record, the number'th of the file (from 1). The values bound may point
    // into record and into the decoder: both must stay until the insert has run. Throws
    // RuntimeError calling the table damaged for a Timestamp beyond year 9999 or no number.
    void bind(char* record, int number, sqlite3_stmt* insert);

private:
    // The text of a day kind's last value, kept because records come grouped by day.
    struct DayText {
        bool valid = false;
        qint64 value = 0;
        QByteArray text;
    };

    const PxDoc& m_doc;
    const ParadoxTableInfo& m_table;
    Converter m_fromCodePage;
    QByteArray m_text;
    QByteArray m_digits;
    std::vector<DayText> m_dayTexts;
};

// Fills one record from the current row of a statement over the engine's copy, column i into
// field i, each value converted to its field's kind the way RecordDecoder reads it back; text
// is written in the table's code page, NULL as a field of zeros.
class RecordEncoder {
public:
    // Throws RuntimeError naming the table's file when its code page is not known here.
    RecordEncoder(PxDoc& doc, const ParadoxTableInfo& table);
    RecordEncoder(const RecordEncoder&) = delete;
    RecordEncoder& operator=(const RecordEncoder&) = delete;

    // The record of stmt's current row, valid until the next call. Throws RuntimeError naming
    // the value and the field for a value the field cannot hold: text longer than the field or
    // with a character the code page lacks, a number out of range, a day that is no day, or a
    // kind the tool does not write.
    char* fill(sqlite3_stmt* stmt);

private:
    [[noreturn]] void refuse(const ParadoxField& field, const QString& value,
                             const QString& why) const;
    void put(const ParadoxField& field, char* data, sqlite3_stmt* stmt, int column);

    PxDoc& m_doc;
    const ParadoxTableInfo& m_table;
    Converter m_toCodePage;
    QByteArray m_record;
    QByteArray m_bytes;
    // The rows of a commit mostly share their day: the last one read is kept.
    QByteArray m_lastDayText;
    int m_lastDayType = 0;
    qint64 m_lastDays = 0;
    qint64 m_lastMs = 0;
};
