// The one door to pxlib: its calls, and the internals the engine replaces or reads.
#include "db/paradox/Pxlib.h"

#include "db/RuntimeError.h"
#include "db/paradox/PagedFile.h"
#include "db/paradox/ParadoxCheck.h"
#include "db/paradox/ParadoxLayout.h"
#include "db/paradox/ParadoxTr.h"
#include "db/paradox/PxlibInternals.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// header() and create() pass a field's type code between pxlib and ParadoxType unchanged, through
// casts alone, so each pxlib constant has to equal the matching ParadoxType value; any difference
// stops the build here rather than mislabelling fields at run time.
static_assert(pxfAlpha == ParadoxType::Alpha && pxfDate == ParadoxType::Date &&
                  pxfShort == ParadoxType::Short && pxfLong == ParadoxType::Long &&
                  pxfCurrency == ParadoxType::Currency && pxfNumber == ParadoxType::Number &&
                  pxfLogical == ParadoxType::Logical && pxfMemoBLOb == ParadoxType::MemoBLOb &&
                  pxfBLOb == ParadoxType::BLOb && pxfFmtMemoBLOb == ParadoxType::FmtMemoBLOb &&
                  pxfOLE == ParadoxType::OLE && pxfGraphic == ParadoxType::Graphic &&
                  pxfTime == ParadoxType::Time && pxfTimestamp == ParadoxType::Timestamp &&
                  pxfAutoInc == ParadoxType::AutoInc && pxfBCD == ParadoxType::BCD &&
                  pxfBytes == ParadoxType::Bytes,
              "pxlib codes the field kinds otherwise than a table's header does");

namespace {

// Where a Paradox 4 or later header keeps its DOS code page word.
constexpr off64_t kDosCodePageOffset = 0x6A;

// The length of the table name's place in a header of the two versions pxlib writes (7.0 and
// 5.0); pxlib 0.6.8 writes the name and then zeros up to it.
int tableNamePlace(int fileVersion) {
    // A file version other than 70 or 50 gives 0, and PxTableNameFiller then leaves pxlib's table
    // name as it is.
    return fileVersion == 70 ? 261 : fileVersion == 50 ? 79 : 0;
}

void errorHandler(pxdoc_t*, int, const char* message, void* data) {
    // Each message replaces the one before, so error() reports only pxlib's latest complaint,
    // trimmed of the line break pxlib may end it with.
    static_cast<PxDoc::Errors*>(data)->last = QString::fromLocal8Bit(message).trimmed();
}

// pxlib's input and output, straight to the pages: through stdio, its seek, tell, read and
// write for every record cost more than the rest of the work.
PagedFile* pagedFileOf(pxdoc_t* p) {
    // The Errors given to PX_new3 as handler data doubles as the way to the PagedFile, since pxlib
    // hands these functions only the document; its file is set in directIo, before these functions
    // are installed.
    return static_cast<PxDoc::Errors*>(p->errorhandler_user_data)->file;
}
size_t pxRead(pxdoc_t* p, pxstream_t*, size_t size, void* buffer) {
    const ssize_t done = pagedFileOf(p)->read(static_cast<char*>(buffer), size);
    // A failed read reaches pxlib as zero bytes read; the reason stays in the PagedFile's ioError.
    return done < 0 ? 0 : size_t(done);
}
int pxSeek(pxdoc_t* p, pxstream_t*, long offset, int whence) {
    off64_t position = offset;
    // pxlib's long offset is widened to off64_t for the page file, and the page file's result goes
    // back to pxlib as it is.
    return pagedFileOf(p)->seek(&position, whence);
}
long pxTell(pxdoc_t* p, pxstream_t*) {
    return long(pagedFileOf(p)->position());
}
size_t pxWrite(pxdoc_t* p, pxstream_t*, size_t size, void* buffer) {
    const ssize_t done = pagedFileOf(p)->write(static_cast<const char*>(buffer), size);
    // A refused write reaches pxlib as zero bytes written, which is why writeError() asks the
    // PagedFile first.
    return done < 0 ? 0 : size_t(done);
}

} // namespace

PxDoc::PxDoc() {
    // A function-local static runs PX_boot once per process, also when documents are made from
    // several threads at once.
    static const bool booted = [] {
        PX_boot();
        return true;
    }();
    (void)booted;
    // &m_errors is the data errorHandler and the input and output functions receive; it lives in
    // this object, so the document must not outlive it.
    m_doc = PX_new3(errorHandler, nullptr, nullptr, nullptr, &m_errors);
    if (m_doc == nullptr)
        throw RuntimeError(Paradox::tr("pxlib cannot start a table"));
}

PxDoc::~PxDoc() {
    // closeSynced closes the document itself and clears m_open, so PX_close runs here only when
    // that did not happen, as when an exception left the document open.
    if (m_open)
        PX_close(m_doc);
    PX_delete(m_doc);
    if (m_fp != nullptr)
        std::fclose(m_fp);
}

QString PxDoc::error() const {
    return m_errors.last;
}

QString PxDoc::writeError() const {
    if (m_file != nullptr && m_file->ioError() != 0)
        return systemErrorText(m_file->ioError());
    return error();
}

void PxDoc::open(const QString& file, bool forWriting) {
    attach(file, forWriting ? O_RDWR : O_RDONLY);
    // pxlib believes the header and follows the block chain wherever it leads.
    checkParadoxFile(file, m_file->fd());
    // pxlib reads the header through the stdio stream; the switch to direct page input and output
    // comes only after, at the position stdio reached.
    if (PX_open_fp(m_doc, m_fp) < 0)
        throw RuntimeError(paradoxDamageMessage(file, error()));
    m_open = true;
    directIo();
    if (forWriting)
        holdHeader(file);
}

void PxDoc::create(const QString& file, const std::vector<ParadoxField>& fields, int codePage) {
    attach(file, O_RDWR | O_CREAT | O_TRUNC);
    // pxlib takes the field list as its own and frees it with the document.
    auto* pxf = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * fields.size()));
    for (size_t i = 0; i < fields.size(); ++i) {
        pxf[i].px_fname = strdup(fields[i].name.toLatin1().constData());
        pxf[i].px_ftype = char(fields[i].type);
        pxf[i].px_flen = fields[i].length;
        pxf[i].px_fdc = fields[i].decimals;
    }
    // pxfFileTypNonIndexDB makes the table unkeyed, with no primary index.
    if (PX_create_fp(m_doc, pxf, int(fields.size()), m_fp, pxfFileTypNonIndexDB) < 0)
        throw RuntimeError(Paradox::tr("Cannot create the table %1: %2").arg(file, error()));
    m_open = true;
    directIo();
    // Run after PX_create_fp, because the header size it reads is only known once pxlib has made
    // the header.
    holdHeader(file);
    const QByteArray page = QByteArray::number(codePage);
    PX_set_parameter(m_doc, "codepage", page.constData());
    // The name is the file's name without its last suffix: for ".../ORDERS.DB.orvek-new" it is
    // "ORDERS.DB".
    const QByteArray table = QFileInfo(file).completeBaseName().toLatin1();
    PX_set_parameter(m_doc, "tablename", table.constData());
}

// pxlib 0.6.8 writes code page 1252 into every header it creates and takes no other: a table
// written in another code page gets it in the header's DOS code page word.
void PxDoc::closeSynced(const QString& file, int codePage) {
    // PX_close writes the header through pxWrite into the page file, which is still attached at
    // this point.
    PX_close(m_doc);
    m_open = false;
    if (codePage != 1252) {
        off64_t codePageOffset = kDosCodePageOffset;
        // The word is stored low byte first: code page 850, 0x0352, becomes the bytes 0x52 then
        // 0x03.
        const char bytes[2] = {char(codePage & 0xFF), char((codePage >> 8) & 0xFF)};
        m_file->seek(&codePageOffset, SEEK_SET);
        m_file->write(bytes, 2);
    }
    // Flushed first so that any bytes still in stdio's buffer reach the descriptor before it is
    // synced.
    std::fflush(m_fp);
    const bool ok = m_file->sync();
    // The error is kept before the file goes, and EIO stands in when the sync failed without one.
    const int saved = m_file->ioError() != 0 ? m_file->ioError() : EIO;
    std::fclose(m_fp);
    m_fp = nullptr;
    // The stream is closed before the PagedFile that made it is released.
    m_file.reset();
    if (!ok)
        throw RuntimeError(Paradox::tr("Cannot write %1: %2").arg(file, systemErrorText(saved)));
}

PxHeader PxDoc::header() const {
    const pxhead_t* head = m_doc->px_head;
    PxHeader header;
    header.codePage = head->px_doscodepage;
    header.records = head->px_numrecords;
    header.primaryKeyFields = head->px_primarykeyfields;
    header.encrypted = head->px_encryption != 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& f = head->px_fields[i];
        // The type passes through unsigned char so that a code with the high bit set does not turn
        // negative in the int.
        header.fields.push_back({QString::fromLatin1(f.px_fname),
                                 static_cast<unsigned char>(f.px_ftype), f.px_flen, f.px_fdc});
    }
    return header;
}

int PxDoc::recordSize() const {
    return PX_get_recordsize(m_doc);
}

int PxDoc::recordCount() const {
    return PX_get_num_records(m_doc);
}

bool PxDoc::appendRecord(char* record) {
    // The record's index is the current count, so with 5 records it goes in at index 5, after the
    // last.
    return PX_put_recordn(m_doc, record, PX_get_num_records(m_doc)) >= 0;
}

// pxlib's readers take the field's bytes as writable but leave them as they are.
short PxDoc::getShort(const char* data, int length) const {
    // The value starts at 0, and 0 is returned when pxlib does not set it.
    short value = 0;
    PX_get_data_short(m_doc, const_cast<char*>(data), length, &value);
    return value;
}

long PxDoc::getLong(const char* data, int length) const {
    long value = 0;
    PX_get_data_long(m_doc, const_cast<char*>(data), length, &value);
    return value;
}

double PxDoc::getDouble(const char* data, int length) const {
    double value = 0;
    PX_get_data_double(m_doc, const_cast<char*>(data), length, &value);
    return value;
}

char PxDoc::getByte(const char* data, int length) const {
    char value = 0;
    PX_get_data_byte(m_doc, const_cast<char*>(data), length, &value);
    return value;
}

bool PxDoc::getBcd(const char* data, int decimals, QByteArray* digits) const {
    char* value = nullptr;
    if (PX_get_data_bcd(m_doc, reinterpret_cast<unsigned char*>(const_cast<char*>(data)), decimals,
                        &value) <= 0 ||
        value == nullptr)
        return false;
    *digits = QByteArray(value);
    // The digits are copied into the QByteArray before pxlib's string is given back through the
    // document's own free function.
    m_doc->free(m_doc, value);
    return true;
}

void PxDoc::putShort(char* data, int length, short value) {
    PX_put_data_short(m_doc, data, length, value);
}

void PxDoc::putLong(char* data, int length, int value) {
    PX_put_data_long(m_doc, data, length, value);
}

void PxDoc::putDouble(char* data, int length, double value) {
    PX_put_data_double(m_doc, data, length, value);
}

void PxDoc::putByte(char* data, int length, char value) {
    PX_put_data_byte(m_doc, data, length, value);
}

// From here on pxlib reads and writes the pages itself, where stdio left off.
void PxDoc::directIo() {
    std::fflush(m_fp);
    // The page file takes over at stdio's position, after the flush has moved stdio's buffered
    // bytes into the file.
    m_file->setPosition(std::ftell(m_fp));
    // Set before the functions are installed, since each of them reaches the file through it.
    m_errors.file = m_file.get();
    m_doc->read = pxRead;
    m_doc->seek = pxSeek;
    m_doc->tell = pxTell;
    m_doc->write = pxWrite;
    // Both the document's functions and its stream's are replaced, so that either way pxlib takes
    // goes to the page file.
    if (m_doc->px_stream != nullptr) {
        m_doc->px_stream->read = pxRead;
        m_doc->px_stream->seek = pxSeek;
        m_doc->px_stream->tell = pxTell;
        m_doc->px_stream->write = pxWrite;
    }
}

void PxDoc::holdHeader(const QString& file) {
    if (!m_file->holdHeader(m_doc->px_head->px_headersize)) {
        throw RuntimeError(
            Paradox::tr("Cannot read %1: %2").arg(file, systemErrorText(m_file->ioError())));
    }
}

void PxDoc::attach(const QString& file, int flags) {
    // The mode 0644 matters only when O_CREAT makes the file.
    const int fd = ::open(QFile::encodeName(file).constData(), flags | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw RuntimeError(Paradox::tr("Cannot open %1: %2")
                               .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    }
    struct stat info {};
    ::fstat(fd, &info);
    // The PagedFile gets the file's size as fstat found it when the file was opened.
    m_file = std::make_unique<PagedFile>(fd, info.st_size);
    m_fp = m_file->stream();
    if (m_fp == nullptr)
        throw RuntimeError(Paradox::tr("Cannot open %1").arg(file));
}

// The document's whole block list is saved here, because next() narrows it to one block at a time.
PxRecordReader::PxRecordReader(PxDoc& doc)
    : m_doc(doc.m_doc), m_blocks(doc.m_doc->px_indexdata),
      m_blockCount(doc.m_doc->px_indexdatalen) {}

PxRecordReader::~PxRecordReader() {
    m_doc->px_indexdata = m_blocks;
    m_doc->px_indexdatalen = m_blockCount;
}

bool PxRecordReader::next(char* data) {
    auto* blocks = static_cast<pxpindex_t*>(m_blocks);
    if (blocks == nullptr)
        return PX_get_record(m_doc, m_read++, data) != nullptr;
    // Blocks that are not at level 1, or whose records have all been read, are skipped. With level
    // 1 blocks of 3, 0 and 2 records, this reads records 0 to 2 of the first, passes the second,
    // then reads 0 and 1 of the third.
    while (m_block < m_blockCount &&
           (blocks[m_block].level != 1 || m_inBlock >= blocks[m_block].numrecords)) {
        ++m_block;
        m_inBlock = 0;
    }
    if (m_block >= m_blockCount)
        return false;
    // With a list of this one block, pxlib finds record m_inBlock without walking the blocks
    // before it.
    m_doc->px_indexdata = blocks + m_block;
    m_doc->px_indexdatalen = 1;
    return PX_get_record(m_doc, m_inBlock++, data) != nullptr;
}

PxTableNameFiller::PxTableNameFiller(PxDoc& doc)
    : m_head(doc.m_doc->px_head), m_name(m_head->px_tablename) {
    const int place = tableNamePlace(m_head->px_fileversion);
    if (place > 0) {
        // For a 5.0 table, pxlib gets 79 'x' bytes, which fill the whole place, so it no longer
        // writes zeros one at a time after the name; m_filler owns them until restore() points
        // pxlib back at the name.
        m_filler = QByteArray(place, 'x');
        m_head->px_tablename = m_filler.data();
    }
}

PxTableNameFiller::~PxTableNameFiller() {
    restore();
}

void PxTableNameFiller::restore() {
    // This only resets the pointer, so calling it twice, once by hand and once in the destructor,
    // is harmless.
    m_head->px_tablename = m_name;
}
