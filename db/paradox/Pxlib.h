// The one door to pxlib: every call into it, and every part of its internals the engine relies
// on, goes through this file's classes, so that a pxlib other than the one the build checked
// (CMakeLists.txt, cmake/Pxlib.cmake) breaks here and nowhere else.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <memory>
#include <vector>

struct ParadoxField;
class PagedFile;
struct px_doc;
struct px_head;

// What a table's header holds, as pxlib read it.
struct PxHeader {
    int codePage = 0; // the DOS code page word; 0 when the header names none
    int records = 0;
    int primaryKeyFields = 0;
    bool encrypted = false;
    std::vector<ParadoxField> fields;
};

// One pxlib document over a table file read and written through a PagedFile, with pxlib's last
// error kept instead of printed; freed on every path.
class PxDoc {
public:
    // Throws RuntimeError when pxlib cannot make a document.
    PxDoc();
    ~PxDoc();
    PxDoc(const PxDoc&) = delete;
    PxDoc& operator=(const PxDoc&) = delete;

    // pxlib's last error text; empty when it gave none.
    QString error() const;
    // Why writing failed: the system's reason when the file refused a write (pxlib then says
    // only that it could not write), else pxlib's.
    QString writeError() const;

    // Opens a table file after checkParadoxFile found it sound. Throws RuntimeError naming the
    // file when it cannot be opened, is damaged or pxlib refuses it.
    void open(const QString& file, bool forWriting);
    // Creates (or empties) a table file with these fields, unkeyed. Throws RuntimeError.
    void create(const QString& file, const std::vector<ParadoxField>& fields, int codePage);
    // Writes the header, flushes the file to disk and releases it; the code page goes into the
    // header's DOS code page word. Throws RuntimeError naming the file when that fails.
    void closeSynced(const QString& file, int codePage = 1252);

    PxHeader header() const;
    // The size of a record as pxlib computes it from the header.
    int recordSize() const;
    int recordCount() const;
    // Appends a record after the last one; false when pxlib cannot (writeError() says why).
    bool appendRecord(char* record);

    // The values of a record's fields, as pxlib decodes and encodes them; data points to the
    // field's bytes in a record, length is the field's length.
    short getShort(const char* data, int length) const;
    long getLong(const char* data, int length) const;
    double getDouble(const char* data, int length) const;
    char getByte(const char* data, int length) const;
    // The digits of a BCD field; false when pxlib reads none.
    bool getBcd(const char* data, int decimals, QByteArray* digits) const;
    void putShort(char* data, int length, short value);
    void putLong(char* data, int length, int value);
    void putDouble(char* data, int length, double value);
    void putByte(char* data, int length, char value);

    // pxlib hands its errors, and with them its input and output, this.
    struct Errors {
        QString last;
        PagedFile* file = nullptr;
    };

private:
    friend class PxRecordReader;
    friend class PxTableNameFiller;

    void directIo();
    void holdHeader(const QString& file);
    void attach(const QString& file, int flags);

    Errors m_errors;
    px_doc* m_doc = nullptr;
    std::unique_ptr<PagedFile> m_file;
    FILE* m_fp = nullptr;
    bool m_open = false;
};

// Reads a table's records in file order. pxlib finds record n by walking its list of the
// table's blocks from the first, so reading every record that way takes time growing with the
// square of the table; here pxlib is shown one block of its list at a time and reads the
// records of that block, which keeps the reading pxlib's and makes it linear. The document's
// list is whole again when the reader goes.
class PxRecordReader {
public:
    explicit PxRecordReader(PxDoc& doc);
    ~PxRecordReader();
    PxRecordReader(const PxRecordReader&) = delete;
    PxRecordReader& operator=(const PxRecordReader&) = delete;

    // The next record into data (recordSize() bytes at least); false when pxlib cannot read it.
    bool next(char* data);

private:
    px_doc* m_doc;
    void* m_blocks;
    int m_blockCount;
    int m_block = 0;
    int m_inBlock = 0;
    int m_read = 0;
};

// pxlib writes the whole header again after each record it adds, the table name's place one
// zero byte at a time after the name. While the records go in, pxlib holds a name that fills
// that place; the table's own name is back before the last record (restore()), so the header
// pxlib writes last, the one that reaches the file, is the table's own.
class PxTableNameFiller {
public:
    explicit PxTableNameFiller(PxDoc& doc);
    ~PxTableNameFiller();
    PxTableNameFiller(const PxTableNameFiller&) = delete;
    PxTableNameFiller& operator=(const PxTableNameFiller&) = delete;
    void restore();

private:
    px_head* m_head;
    char* m_name;
    QByteArray m_filler;
};
