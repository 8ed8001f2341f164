#include "db/paradox/ParadoxTable.h"

#include "db/RuntimeError.h"
#include "db/SqlText.h"
#include "db/paradox/ParadoxCheck.h"
#include "db/sqlite/SqliteStatement.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <limits>
#include <map>
#include <memory>
#include <sys/stat.h>
// pxlib's header declares its C functions without C linkage.
extern "C" {
#include <paradox.h>
}
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

namespace {

// Paradox days count from 1 January of year 1 as day 1; a Julian day number is this much more.
constexpr qint64 kJulianOffset = 1721425;
constexpr qint64 kMsPerDay = 86400000;
// 31 December 9999 at midnight, as a Paradox timestamp counts it, and a day more.
constexpr double kMaxTimestampMs = 3652060.0 * 86400000.0;

// The context of this folder's messages for the translation tools.
struct Paradox {
    Q_DECLARE_TR_FUNCTIONS(Paradox)
};

class PagedFile;

// Writes all of data at offset; 0, or the errno of the write that failed. A write that stops
// short is repeated for the rest, so that the error is the system's own reason (a full disk
// takes part of a write without a word) and never an errno left by some earlier call.
int writeAt(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size, offset);
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        if (done == 0)
            return ENOSPC;
        data += done;
        size -= size_t(done);
        offset += done;
    }
    return 0;
}

// Keeps pxlib's last error instead of its default of printing it; pxlib hands it to the
// error handler and so to the input and output functions below.
struct PxErrors {
    QString last;
    PagedFile* file = nullptr;
};

void errorHandler(pxdoc_t*, int, const char* message, void* data) {
    static_cast<PxErrors*>(data)->last = QString::fromLocal8Bit(message).trimmed();
}

// A file seen through a few cached pages. pxlib seeks and reads the whole header again for
// every record it writes; through plain stdio that is some hundred system calls a record. Here
// those land in memory, and memory stays bounded by the page count, not the table's size.
class PagedFile {
public:
    PagedFile(int fd, off_t size) : m_fd(fd), m_size(size) {}
    ~PagedFile() {
        if (m_fd >= 0)
            ::close(m_fd);
        for (auto& [index, page] : m_pages)
            recycle(std::move(page.bytes));
    }
    PagedFile(const PagedFile&) = delete;
    PagedFile& operator=(const PagedFile&) = delete;

    // A stdio stream over this file; the stream does not own it.
    FILE* stream() {
        static const cookie_io_functions_t functions = {
            [](void* c, char* buf, size_t size) -> ssize_t {
                return static_cast<PagedFile*>(c)->read(buf, size);
            },
            [](void* c, const char* buf, size_t size) -> ssize_t {
                return static_cast<PagedFile*>(c)->write(buf, size);
            },
            [](void* c, off64_t* offset, int whence) -> int {
                return static_cast<PagedFile*>(c)->seek(offset, whence);
            },
            [](void*) -> int { return 0; },
        };
        FILE* fp = fopencookie(this, "r+", functions);
        if (fp != nullptr) {
            // pxlib reads through stdio only while it opens a table: the header, then the head
            // of every block, each after a seek. Unbuffered, stdio would fetch those a byte at
            // a time; a large buffer would copy a whole buffer for each block's six bytes.
            std::setvbuf(fp, nullptr, _IOFBF, 256);
        }
        return fp;
    }

    // From here on the first `size` bytes, the table's header, are kept in memory: pxlib
    // writes the whole header again after every record it adds, some hundred small writes
    // each time, and only the last of them matters. sync() writes it.
    bool holdHeader(off_t size) {
        QByteArray header(qsizetype(size), '\0');
        const off_t position = m_position;
        m_position = 0;
        const ssize_t got = read(header.data(), size_t(size));
        m_position = position;
        if (got < 0)
            return false;
        m_header = header;
        return true;
    }

    // Writes the changed pages and the header and flushes the file to disk. False on an error,
    // which ioError() then gives.
    bool sync() {
        for (auto& [index, page] : m_pages)
            if (!flushPage(index, page))
                return false;
        const off_t held = std::min<off_t>(off_t(m_header.size()), m_size);
        if (held > 0) {
            if (const int error = writeAt(m_fd, m_header.constData(), size_t(held), 0)) {
                m_ioError = error;
                return false;
            }
        }
        if (held > 0 && m_pages.count(0) > 0)
            std::memcpy(m_pages[0].bytes.data(), m_header.constData(), size_t(held));
        if (m_ioError == 0 && ::fsync(m_fd) != 0)
            m_ioError = errno;
        return m_ioError == 0;
    }
    int ioError() const { return m_ioError; }
    int fd() const { return m_fd; }

    off_t position() const { return m_position; }
    void setPosition(off_t position) { m_position = position; }

private:
    static constexpr off_t kPageSize = 64 * 1024;
    static constexpr size_t kMaxPages = 32;
    struct Page {
        QByteArray bytes;
        bool dirty = false;
        unsigned long long used = 0;
    };

    bool flushPage(off_t index, Page& page) {
        if (!page.dirty)
            return true;
        const off_t start = index * kPageSize;
        const off_t length = std::min<off_t>(kPageSize, m_size - start);
        if (length > 0) {
            if (const int error = writeAt(m_fd, page.bytes.constData(), size_t(length), start)) {
                m_ioError = error;
                return false;
            }
        }
        page.dirty = false;
        return true;
    }

    // Page buffers outlive their file for the next one: a table opened at every commit would
    // otherwise allocate and clear every page it reads again.
    static std::vector<QByteArray>& sparePages() {
        thread_local std::vector<QByteArray> pages;
        return pages;
    }
    static void recycle(QByteArray&& bytes) {
        std::vector<QByteArray>& spare = sparePages();
        if (bytes.size() == kPageSize && spare.size() < kMaxPages)
            spare.push_back(std::move(bytes));
    }

    Page* page(off_t index) {
        // pxlib works on the header and on one block at a time.
        if (m_lastPage != nullptr && m_lastIndex == index)
            return m_lastPage;
        m_lastPage = lookUp(index);
        m_lastIndex = index;
        return m_lastPage;
    }

    Page* lookUp(off_t index) {
        const auto found = m_pages.find(index);
        if (found != m_pages.end()) {
            found->second.used = ++m_clock;
            return &found->second;
        }
        if (m_pages.size() >= kMaxPages) {
            auto oldest = m_pages.begin();
            for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
                if (it->second.used < oldest->second.used)
                    oldest = it;
            if (!flushPage(oldest->first, oldest->second))
                return nullptr;
            recycle(std::move(oldest->second.bytes));
            m_pages.erase(oldest);
        }
        Page fresh;
        std::vector<QByteArray>& spare = sparePages();
        if (spare.empty()) {
            fresh.bytes = QByteArray(qsizetype(kPageSize), Qt::Uninitialized);
        } else {
            fresh.bytes = std::move(spare.back());
            spare.pop_back();
        }
        const ssize_t got = ::pread(m_fd, fresh.bytes.data(), size_t(kPageSize), index * kPageSize);
        if (got < 0) {
            m_ioError = errno;
            recycle(std::move(fresh.bytes));
            return nullptr;
        }
        // Beyond the end of the file a page reads as zeros.
        std::memset(fresh.bytes.data() + got, 0, size_t(kPageSize - got));
        fresh.used = ++m_clock;
        return &m_pages.emplace(index, std::move(fresh)).first->second;
    }

public:
    ssize_t read(char* buf, size_t size) {
        size_t done = 0;
        if (m_position < off_t(m_header.size())) {
            const size_t n = size_t(std::min<off_t>(
                {off_t(m_header.size()) - m_position, off_t(size), m_size - m_position}));
            std::memcpy(buf, m_header.constData() + m_position, n);
            done = n;
            m_position += off_t(n);
        }
        while (done < size && m_position < m_size) {
            Page* p = page(m_position / kPageSize);
            if (p == nullptr)
                return -1;
            const off_t inPage = m_position % kPageSize;
            const size_t n = size_t(
                std::min<off_t>({kPageSize - inPage, off_t(size - done), m_size - m_position}));
            std::memcpy(buf + done, p->bytes.constData() + inPage, n);
            done += n;
            m_position += off_t(n);
        }
        return ssize_t(done);
    }

    ssize_t write(const char* buf, size_t size) {
        // pxlib fills every new block with zeros a byte at a time.
        if (size == 1 && m_lastPage != nullptr && m_position / kPageSize == m_lastIndex &&
            m_position >= off_t(m_header.size())) {
            m_lastPage->bytes.data()[m_position % kPageSize] = *buf;
            m_lastPage->dirty = true;
            ++m_position;
            m_size = std::max(m_size, m_position);
            return 1;
        }
        size_t done = 0;
        if (m_position < off_t(m_header.size())) {
            const size_t n =
                size_t(std::min<off_t>(off_t(m_header.size()) - m_position, off_t(size)));
            std::memcpy(m_header.data() + m_position, buf, n);
            done = n;
            m_position += off_t(n);
            m_size = std::max(m_size, m_position);
        }
        while (done < size) {
            Page* p = page(m_position / kPageSize);
            if (p == nullptr)
                return done > 0 ? ssize_t(done) : -1;
            const off_t inPage = m_position % kPageSize;
            const size_t n = size_t(std::min<off_t>(kPageSize - inPage, off_t(size - done)));
            std::memcpy(p->bytes.data() + inPage, buf + done, n);
            p->dirty = true;
            done += n;
            m_position += off_t(n);
            m_size = std::max(m_size, m_position);
        }
        return ssize_t(done);
    }

    int seek(off64_t* offset, int whence) {
        const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m_position : m_size;
        if (base + *offset < 0) {
            errno = EINVAL;
            return -1;
        }
        m_position = base + *offset;
        *offset = m_position;
        return 0;
    }

private:
    int m_fd;
    off_t m_size;
    off_t m_position = 0;
    int m_ioError = 0;
    unsigned long long m_clock = 0;
    std::map<off_t, Page> m_pages;
    QByteArray m_header;
    off_t m_lastIndex = -1;
    Page* m_lastPage = nullptr;
};

// pxlib's input and output, straight to the pages: through stdio, its seek, tell, read and
// write for every record cost more than the rest of the work.
PagedFile* pagedFileOf(pxdoc_t* p) {
    return static_cast<PxErrors*>(p->errorhandler_user_data)->file;
}
size_t pxRead(pxdoc_t* p, pxstream_t*, size_t size, void* buffer) {
    const ssize_t done = pagedFileOf(p)->read(static_cast<char*>(buffer), size);
    return done < 0 ? 0 : size_t(done);
}
int pxSeek(pxdoc_t* p, pxstream_t*, long offset, int whence) {
    off64_t position = offset;
    return pagedFileOf(p)->seek(&position, whence);
}
long pxTell(pxdoc_t* p, pxstream_t*) {
    return long(pagedFileOf(p)->position());
}
size_t pxWrite(pxdoc_t* p, pxstream_t*, size_t size, void* buffer) {
    const ssize_t done = pagedFileOf(p)->write(static_cast<const char*>(buffer), size);
    return done < 0 ? 0 : size_t(done);
}

// One pxlib document over a paged file, with its error text, freed on every path.
class PxDoc {
public:
    PxDoc() {
        static const bool booted = [] {
            PX_boot();
            return true;
        }();
        (void)booted;
        m_doc = PX_new3(errorHandler, nullptr, nullptr, nullptr, &m_errors);
        if (m_doc == nullptr)
            throw RuntimeError(Paradox::tr("pxlib cannot start a table"));
    }
    ~PxDoc() {
        if (m_open)
            PX_close(m_doc);
        PX_delete(m_doc);
        if (m_fp != nullptr)
            std::fclose(m_fp);
    }
    PxDoc(const PxDoc&) = delete;
    PxDoc& operator=(const PxDoc&) = delete;

    pxdoc_t* get() const { return m_doc; }
    QString error() const { return m_errors.last; }
    // Why writing failed: the system's reason when the file refused a write (pxlib then says
    // only that it could not write), else pxlib's.
    QString writeError() const {
        if (m_file != nullptr && m_file->ioError() != 0)
            return systemErrorText(m_file->ioError());
        return error();
    }

    void open(const QString& file, bool forWriting) {
        attach(file, forWriting ? O_RDWR : O_RDONLY);
        // pxlib believes the header and follows the block chain wherever it leads.
        checkParadoxFile(file, m_file->fd());
        if (PX_open_fp(m_doc, m_fp) < 0)
            throw RuntimeError(paradoxDamageMessage(file, error()));
        m_open = true;
        directIo();
        if (forWriting)
            holdHeader(file);
    }
    void create(const QString& file, const std::vector<ParadoxField>& fields, int codePage) {
        attach(file, O_RDWR | O_CREAT | O_TRUNC);
        auto* pxf = static_cast<pxfield_t*>(std::malloc(sizeof(pxfield_t) * fields.size()));
        for (size_t i = 0; i < fields.size(); ++i) {
            pxf[i].px_fname = strdup(fields[i].name.toLatin1().constData());
            pxf[i].px_ftype = char(fields[i].type);
            pxf[i].px_flen = fields[i].length;
            pxf[i].px_fdc = fields[i].decimals;
        }
        if (PX_create_fp(m_doc, pxf, int(fields.size()), m_fp, pxfFileTypNonIndexDB) < 0)
            throw RuntimeError(Paradox::tr("Cannot create the table %1: %2").arg(file, error()));
        m_open = true;
        directIo();
        holdHeader(file);
        const QByteArray page = QByteArray::number(codePage);
        PX_set_parameter(m_doc, "codepage", page.constData());
        const QByteArray table = QFileInfo(file).completeBaseName().toLatin1();
        PX_set_parameter(m_doc, "tablename", table.constData());
    }
    // Writes the header, flushes the file to disk and releases it. Throws when that fails.
    // pxlib 0.6.8 writes code page 1252 into every header it creates and takes no other: a
    // table written in another code page gets it in the header's DOS code page word.
    void closeSynced(const QString& file, int codePage = 1252) {
        PX_close(m_doc);
        m_open = false;
        if (codePage != 1252) {
            off64_t codePageOffset = 0x6A;
            const char bytes[2] = {char(codePage & 0xFF), char((codePage >> 8) & 0xFF)};
            m_file->seek(&codePageOffset, SEEK_SET);
            m_file->write(bytes, 2);
        }
        std::fflush(m_fp);
        const bool ok = m_file->sync();
        const int saved = m_file->ioError() != 0 ? m_file->ioError() : EIO;
        std::fclose(m_fp);
        m_fp = nullptr;
        m_file.reset();
        if (!ok)
            throw RuntimeError(
                Paradox::tr("Cannot write %1: %2").arg(file, systemErrorText(saved)));
    }

private:
    // From here on pxlib reads and writes the pages itself, where stdio left off.
    void directIo() {
        std::fflush(m_fp);
        m_file->setPosition(std::ftell(m_fp));
        m_errors.file = m_file.get();
        m_doc->read = pxRead;
        m_doc->seek = pxSeek;
        m_doc->tell = pxTell;
        m_doc->write = pxWrite;
        if (m_doc->px_stream != nullptr) {
            m_doc->px_stream->read = pxRead;
            m_doc->px_stream->seek = pxSeek;
            m_doc->px_stream->tell = pxTell;
            m_doc->px_stream->write = pxWrite;
        }
    }

    void holdHeader(const QString& file) {
        if (!m_file->holdHeader(m_doc->px_head->px_headersize)) {
            throw RuntimeError(
                Paradox::tr("Cannot read %1: %2").arg(file, systemErrorText(m_file->ioError())));
        }
    }

    void attach(const QString& file, int flags) {
        const int fd = ::open(QFile::encodeName(file).constData(), flags | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw RuntimeError(Paradox::tr("Cannot open %1: %2")
                                   .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
        }
        struct stat info {};
        ::fstat(fd, &info);
        m_file = std::make_unique<PagedFile>(fd, info.st_size);
        m_fp = m_file->stream();
        if (m_fp == nullptr)
            throw RuntimeError(Paradox::tr("Cannot open %1").arg(file));
    }

    PxErrors m_errors;
    pxdoc_t* m_doc = nullptr;
    std::unique_ptr<PagedFile> m_file;
    FILE* m_fp = nullptr;
    bool m_open = false;
};

// A code page conversion through iconv.
bool isAscii(const char* text, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

class Converter {
public:
    Converter(const char* to, const char* from) { m_cd = iconv_open(to, from); }
    ~Converter() {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // False when a character has no place in the target code page.
    bool convert(const char* in, size_t inLength, QByteArray& out, bool keepUnmapped) {
        // Every code page a table may name keeps ASCII as it is: most text needs no iconv.
        if (isAscii(in, qsizetype(inLength))) {
            out.resize(qsizetype(inLength));
            if (inLength > 0)
                std::memcpy(out.data(), in, inLength);
            return true;
        }
        out.resize(qsizetype(inLength * 4 + 8));
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        while (inLength > 0) {
            if (iconv(m_cd, &inPtr, &inLength, &outPtr, &outLeft) != size_t(-1))
                break;
            if (errno != EILSEQ && errno != EINVAL)
                return false;
            if (!keepUnmapped)
                return false;
            // A byte the code page leaves undefined reads as the Latin-1 character of that
            // code rather than ending the run.
            const unsigned char byte = static_cast<unsigned char>(*inPtr);
            *outPtr++ = char(0xC0 | (byte >> 6));
            *outPtr++ = char(0x80 | (byte & 0x3F));
            outLeft -= 2;
            ++inPtr;
            --inLength;
        }
        out.resize(outPtr - out.data());
        return true;
    }

private:
    iconv_t m_cd;
};

QByteArray codePageName(int codePage) {
    return "CP" + QByteArray::number(codePage > 0 ? codePage : 1252);
}

bool allZero(const char* data, int length) {
    for (int i = 0; i < length; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

QString msText(qint64 ms) {
    const QTime time = QTime(0, 0).addMSecs(int(ms));
    return time.toString(ms % 1000 != 0 ? QStringLiteral("HH:mm:ss.zzz")
                                        : QStringLiteral("HH:mm:ss"));
}

void check(sqlite3* db, int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw RuntimeError(sqliteErrorText(db));
}

struct Stmt {
    Stmt(sqlite3* db, const QString& sql) {
        const QByteArray utf8 = sql.toUtf8();
        check(db, sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr));
    }
    ~Stmt() { sqlite3_finalize(stmt); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* stmt = nullptr;
};

// Reads a table's records in file order. pxlib finds record n by walking its list of the
// table's blocks from the first, so reading every record that way takes time growing with the
// square of the table; here pxlib is shown one block of its list at a time and reads the
// records of that block, which keeps the reading pxlib's and makes it linear.
class BlockReader {
public:
    explicit BlockReader(pxdoc_t* doc)
        : m_doc(doc), m_blocks(static_cast<pxpindex_t*>(doc->px_indexdata)),
          m_blockCount(doc->px_indexdatalen) {}
    ~BlockReader() {
        m_doc->px_indexdata = m_blocks;
        m_doc->px_indexdatalen = m_blockCount;
    }
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // The next record into data; false when pxlib cannot read it.
    bool next(char* data) {
        if (m_blocks == nullptr)
            return PX_get_record(m_doc, m_read++, data) != nullptr;
        while (m_block < m_blockCount &&
               (m_blocks[m_block].level != 1 || m_inBlock >= m_blocks[m_block].numrecords)) {
            ++m_block;
            m_inBlock = 0;
        }
        if (m_block >= m_blockCount)
            return false;
        m_doc->px_indexdata = m_blocks + m_block;
        m_doc->px_indexdatalen = 1;
        return PX_get_record(m_doc, m_inBlock++, data) != nullptr;
    }

private:
    pxdoc_t* m_doc;
    pxpindex_t* m_blocks;
    int m_blockCount;
    int m_block = 0;
    int m_inBlock = 0;
    int m_read = 0;
};

ParadoxTableInfo headerOf(const PxDoc& doc, const QString& file) {
    pxhead_t* head = doc.get()->px_head;
    ParadoxTableInfo info;
    info.file = file;
    info.codePage = head->px_doscodepage > 0 ? head->px_doscodepage : 1252;
    info.records = head->px_numrecords;
    info.primaryKeyFields = head->px_primarykeyfields;
    if (head->px_encryption != 0) {
        throw RuntimeError(
            Paradox::tr("%1 is encrypted; the tool reads no password-protected table").arg(file));
    }
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t& f = head->px_fields[i];
        info.fields.push_back({QString::fromLatin1(f.px_fname),
                               static_cast<unsigned char>(f.px_ftype), f.px_flen, f.px_fdc});
    }
    return info;
}

QString fieldText(const QString& table, const ParadoxField& field) {
    return Paradox::tr("field %1 of %2").arg(field.name, QFileInfo(table).fileName());
}

// A day as text the way the engine over the tables stores it: ISO, the time only when not
// midnight.
QString dayTimeText(qint64 ms) {
    const qint64 days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
    const qint64 rest = ms - days * kMsPerDay;
    const QString day = QDate::fromJulianDay(days + kJulianOffset).toString(Qt::ISODate);
    return rest == 0 ? day : day + QLatin1Char(' ') + msText(rest);
}

// Reads 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS[.zzz]' or 'YYYY-MM-DDTHH...'; false when it is none.
bool parseDayTime(const QString& text, QDate* day, qint64* msOfDay) {
    *day = QDate::fromString(text.left(10), Qt::ISODate);
    *msOfDay = 0;
    if (!day->isValid())
        return false;
    if (text.size() == 10)
        return true;
    if (text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T'))
        return false;
    const QTime time = QTime::fromString(text.mid(11), Qt::ISODateWithMs);
    if (!time.isValid())
        return false;
    *msOfDay = time.msecsSinceStartOfDay();
    return true;
}

// Fills one record buffer from the current row of stmt, field by field.
class RecordWriter {
public:
    RecordWriter(pxdoc_t* doc, const ParadoxTableInfo& table)
        : m_doc(doc), m_table(table),
          m_toCodePage(codePageName(table.codePage).constData(), "UTF-8") {
        if (!m_toCodePage.valid()) {
            throw RuntimeError(Paradox::tr("Code page %1 of %2 is not known here")
                                   .arg(table.codePage)
                                   .arg(QFileInfo(table.file).fileName()));
        }
        int size = 0;
        for (const ParadoxField& field : table.fields)
            size += field.length;
        m_record.resize(size);
    }

    char* fill(sqlite3_stmt* stmt) {
        std::memset(m_record.data(), 0, size_t(m_record.size()));
        int offset = 0;
        for (size_t i = 0; i < m_table.fields.size(); ++i) {
            const ParadoxField& field = m_table.fields[i];
            if (sqlite3_column_type(stmt, int(i)) != SQLITE_NULL)
                put(field, m_record.data() + offset, stmt, int(i));
            offset += field.length;
        }
        return m_record.data();
    }

private:
    [[noreturn]] void refuse(const ParadoxField& field, const QString& value,
                             const QString& why) const {
        throw RuntimeError(Paradox::tr("'%1' cannot be written to %2: %3")
                               .arg(value, fieldText(m_table.file, field), why));
    }

    void put(const ParadoxField& field, char* data, sqlite3_stmt* stmt, int column) {
        const int type = sqlite3_column_type(stmt, column);
        // The value as text only where it is read as text or refused: asking SQLite for the
        // text of a number writes it out.
        const char* raw = nullptr;
        int rawLength = 0;
        const auto asText = [&] {
            if (raw == nullptr) {
                raw = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
                rawLength = sqlite3_column_bytes(stmt, column);
            }
        };
        const auto text = [&] {
            asText();
            return QString::fromUtf8(raw, rawLength);
        };
        if (field.type == pxfAlpha || field.type == pxfDate || field.type == pxfTimestamp)
            asText();
        switch (field.type) {
        case pxfAlpha: {
            if (!m_toCodePage.convert(raw, size_t(rawLength), m_bytes, false)) {
                refuse(field, text(),
                       Paradox::tr("code page %1 has no place for one of its characters")
                           .arg(m_table.codePage));
            }
            if (m_bytes.size() > field.length)
                refuse(field, text(),
                       Paradox::tr("the field holds %1 characters").arg(field.length));
            std::memcpy(data, m_bytes.constData(), size_t(m_bytes.size()));
            return;
        }
        case pxfShort:
        case pxfLong:
        case pxfAutoInc: {
            const qint64 low = field.type == pxfShort ? -32767 : -2147483647;
            const qint64 high = field.type == pxfShort ? 32767 : 2147483647;
            bool ok = type == SQLITE_INTEGER;
            qint64 value = sqlite3_column_int64(stmt, column);
            if (type == SQLITE_FLOAT) {
                // Range first: converting a double beyond 64 bits to an integer is undefined.
                const double d = sqlite3_column_double(stmt, column);
                ok = std::floor(d) == d && d >= double(low) && d <= double(high);
                value = ok ? qint64(d) : 0;
            } else if (type == SQLITE_TEXT) {
                value = text().toLongLong(&ok);
            }
            if (!ok || value < low || value > high)
                refuse(field, text(),
                       Paradox::tr("it is not an integer from %1 to %2").arg(low).arg(high));
            if (field.type == pxfShort)
                PX_put_data_short(m_doc, data, field.length, short(value));
            else
                PX_put_data_long(m_doc, data, field.length, int(value));
            return;
        }
        case pxfDate:
        case pxfTimestamp: {
            // The rows of a commit mostly share their day: the last one read is kept.
            const QByteArrayView bytes(raw, rawLength);
            if (bytes != m_lastDayText || field.type != m_lastDayType) {
                QDate day;
                qint64 ms = 0;
                if (!parseDayTime(text(), &day, &ms) || (field.type == pxfDate && ms != 0) ||
                    day.year() < 1)
                    refuse(field, text(), Paradox::tr("it is not a day"));
                m_lastDayText = bytes.toByteArray();
                m_lastDayType = field.type;
                m_lastDays = day.toJulianDay() - kJulianOffset;
                m_lastMs = ms;
            }
            if (field.type == pxfDate)
                PX_put_data_long(m_doc, data, field.length, int(m_lastDays));
            else
                PX_put_data_double(m_doc, data, field.length,
                                   double(m_lastDays * kMsPerDay + m_lastMs));
            return;
        }
        case pxfTime: {
            const QTime time = QTime::fromString(text(), Qt::ISODateWithMs);
            if (!time.isValid())
                refuse(field, text(), Paradox::tr("it is not a time of day"));
            PX_put_data_long(m_doc, data, field.length, time.msecsSinceStartOfDay());
            return;
        }
        case pxfNumber:
        case pxfCurrency: {
            bool ok = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
            double value = sqlite3_column_double(stmt, column);
            if (type == SQLITE_TEXT)
                value = text().toDouble(&ok);
            if (!ok || !std::isfinite(value))
                refuse(field, text(), Paradox::tr("it is not a number"));
            PX_put_data_double(m_doc, data, field.length, value);
            return;
        }
        case pxfLogical:
            PX_put_data_byte(m_doc, data, field.length,
                             sqlite3_column_int(stmt, column) != 0 ? 1 : 0);
            return;
        default:
            refuse(field, text(),
                   Paradox::tr("the tool writes no %1 field").arg(paradoxKindName(field.type)));
        }
    }

    pxdoc_t* m_doc;
    const ParadoxTableInfo& m_table;
    Converter m_toCodePage;
    QByteArray m_record;
    QByteArray m_bytes;
    QByteArray m_lastDayText;
    int m_lastDayType = 0;
    qint64 m_lastDays = 0;
    qint64 m_lastMs = 0;
};

// pxlib writes the whole header again after each record it adds, the table name's place one
// zero byte at a time after the name. While the records go in, pxlib holds a name that fills
// that place; the table's own name is back before the last record, so the header pxlib writes
// last, the one that reaches the file, is the table's own.
class NameFiller {
public:
    explicit NameFiller(pxdoc_t* doc) : m_head(doc->px_head), m_name(m_head->px_tablename) {
        // The length of the name's place in the two versions pxlib writes.
        const int place = m_head->px_fileversion == 70   ? 261
                          : m_head->px_fileversion == 50 ? 79
                                                         : 0;
        if (place > 0) {
            m_filler = QByteArray(place, 'x');
            m_head->px_tablename = m_filler.data();
        }
    }
    ~NameFiller() { restore(); }
    NameFiller(const NameFiller&) = delete;
    NameFiller& operator=(const NameFiller&) = delete;
    void restore() { m_head->px_tablename = m_name; }

private:
    pxhead_t* m_head;
    char* m_name;
    QByteArray m_filler;
};

// Appends the rows of select to the open table.
void putRows(PxDoc& doc, const ParadoxTableInfo& table, sqlite3* db, sqlite3_stmt* select) {
    RecordWriter writer(doc.get(), table);
    NameFiller name(doc.get());
    int rc = sqlite3_step(select);
    while (rc == SQLITE_ROW) {
        char* record = writer.fill(select);
        rc = sqlite3_step(select);
        if (rc != SQLITE_ROW)
            name.restore();
        if (PX_put_recordn(doc.get(), record, PX_get_num_records(doc.get())) < 0)
            throw RuntimeError(
                Paradox::tr("Cannot write %1: %2").arg(table.file, doc.writeError()));
    }
    check(db, rc);
}

void syncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

QString besideName(const QString& file) {
    return file + QStringLiteral(".orvek-new");
}

// Moves the finished copy over the table and makes the rename itself durable.
void replaceWith(const QString& copy, const QString& file) {
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) !=
        0) {
        const QString why = systemErrorText(errno);
        QFile::remove(copy);
        throw RuntimeError(Paradox::tr("Cannot replace %1: %2").arg(file, why));
    }
    syncDirectory(QFileInfo(file).absolutePath());
}

// The copy is flushed to disk once, when its new rows are in: QFile::copy would flush it on
// its own first, a wait as long as the table at every commit.
void copyFile(const QString& from, const QString& to) {
    const auto fail = [&from](int error) {
        throw RuntimeError(Paradox::tr("Cannot copy %1 beside itself to write it: %2")
                               .arg(from, systemErrorText(error)));
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        fail(errno);
    struct stat info {};
    if (::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        fail(error);
    }
    // A copy left by a killed run is replaced, never written through.
    QFile::remove(to);
    const int out = ::open(QFile::encodeName(to).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, info.st_mode & 07777);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        fail(error);
    }
    int error = ::fchmod(out, info.st_mode & 07777) == 0 ? 0 : errno;
    off_t left = info.st_size;
    bool inKernel = true;
    QByteArray buffer;
    while (error == 0 && left > 0) {
        ssize_t done = -1;
        if (inKernel) {
            done = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
            // Some file systems, network shares among them, copy only through user space.
            if (done < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                             errno == EOPNOTSUPP || errno == EBADF)) {
                inKernel = false;
                buffer.resize(1 << 20);
                continue;
            }
        } else {
            done = ::read(in, buffer.data(), size_t(std::min<off_t>(left, buffer.size())));
            for (ssize_t written = 0; done > 0 && written < done;) {
                const ssize_t n =
                    ::write(out, buffer.constData() + written, size_t(done - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    if (n == 0)
                        errno = ENOSPC;
                    done = -1;
                    break;
                }
                written += n;
            }
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            error = done < 0 ? errno : EIO; // the table ended before its size
        else
            left -= done;
    }
    ::close(in);
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        QFile::remove(to);
        fail(error);
    }
}

} // namespace

QString findFileNoCase(const QString& dir, const QString& fileName) {
    const QDir folder(dir);
    if (folder.exists(fileName))
        return folder.filePath(fileName);
    const QStringList entries = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

QString paradoxKindName(int type) {
    switch (type) {
    case pxfAlpha:
        return QStringLiteral("Alpha");
    case pxfDate:
        return QStringLiteral("Date");
    case pxfShort:
        return QStringLiteral("Short");
    case pxfLong:
        return QStringLiteral("Long Integer");
    case pxfCurrency:
        return QStringLiteral("Money");
    case pxfNumber:
        return QStringLiteral("Number");
    case pxfLogical:
        return QStringLiteral("Logical");
    case pxfMemoBLOb:
        return QStringLiteral("Memo");
    case pxfBLOb:
        return QStringLiteral("Binary");
    case pxfFmtMemoBLOb:
        return QStringLiteral("Formatted Memo");
    case pxfOLE:
        return QStringLiteral("OLE");
    case pxfGraphic:
        return QStringLiteral("Graphic");
    case pxfTime:
        return QStringLiteral("Time");
    case pxfTimestamp:
        return QStringLiteral("Timestamp");
    case pxfAutoInc:
        return QStringLiteral("Autoincrement");
    case pxfBCD:
        return QStringLiteral("BCD");
    case pxfBytes:
        return QStringLiteral("Bytes");
    default:
        return QStringLiteral("unknown (type %1)").arg(type);
    }
}

bool paradoxDeclaredKind(const QString& declared, QString* kind, QString* table) {
    static const QLatin1String prefix("PARADOX_");
    if (!declared.startsWith(prefix))
        return false;
    const qsizetype sep = declared.indexOf(QLatin1Char('_'), prefix.size());
    if (sep < 0)
        return false;
    bool ok = false;
    const int type = declared.mid(prefix.size(), sep - prefix.size()).toInt(&ok);
    if (!ok)
        return false;
    *kind = paradoxKindName(type);
    *table = declared.mid(sep + 1);
    return true;
}

QString sqliteColumns(const std::vector<ParadoxField>& fields, const QString& tableName) {
    QStringList columns;
    for (const ParadoxField& field : fields) {
        QString type;
        switch (field.type) {
        case pxfAlpha:
            type = QStringLiteral("VARCHAR(%1)").arg(field.length);
            break;
        case pxfShort:
        case pxfLong:
        case pxfAutoInc:
            type = QStringLiteral("INTEGER");
            break;
        case pxfDate:
            type = QStringLiteral("DATE");
            break;
        case pxfTime:
            type = QStringLiteral("TIME");
            break;
        case pxfTimestamp:
            type = QStringLiteral("TIMESTAMP");
            break;
        default:
            // One identifier, so SQLite keeps it whole as the declared type.
            type = QStringLiteral("PARADOX_%1_%2").arg(field.type).arg(tableName);
            break;
        }
        columns.append(quotedIdentifier(field.name) + QLatin1Char(' ') + type);
    }
    return columns.join(QStringLiteral(", "));
}

ParadoxTableInfo readParadoxHeader(const QString& file) {
    PxDoc doc;
    doc.open(file, false);
    return headerOf(doc, file);
}

ParadoxTableInfo loadParadoxTable(sqlite3* db, const QString& file, const QString& name) {
    PxDoc doc;
    doc.open(file, false);
    ParadoxTableInfo info = headerOf(doc, file);
    Converter fromCodePage("UTF-8", codePageName(info.codePage).constData());
    if (!fromCodePage.valid())
        throw RuntimeError(
            Paradox::tr("Code page %1 of %2 is not known here").arg(info.codePage).arg(file));
    check(db, sqlite3_exec(db,
                           QStringLiteral("CREATE TABLE %1 (%2)")
                               .arg(quotedIdentifier(name), sqliteColumns(info.fields, name))
                               .toUtf8()
                               .constData(),
                           nullptr, nullptr, nullptr));
    QStringList marks;
    for (size_t i = 0; i < info.fields.size(); ++i)
        marks.append(QStringLiteral("?"));
    Stmt insert(db, QStringLiteral("INSERT INTO %1 VALUES (%2)")
                        .arg(quotedIdentifier(name), marks.join(QLatin1Char(','))));
    int fieldBytes = 0;
    for (const ParadoxField& field : info.fields)
        fieldBytes += field.length;
    // checkParadoxFile makes the two equal; the larger keeps every field inside the buffer.
    QByteArray record(std::max(PX_get_recordsize(doc.get()), fieldBytes), 0);
    QByteArray text;
    struct DayText {
        bool valid = false;
        qint64 value = 0;
        QByteArray text;
    };
    std::vector<DayText> dayTexts(info.fields.size());
    BlockReader blocks(doc.get());
    for (int r = 0; r < info.records; ++r) {
        if (!blocks.next(record.data())) {
            throw RuntimeError(paradoxDamageMessage(
                file, Paradox::tr("record %1: %2")
                          .arg(r + 1)
                          .arg(doc.error().isEmpty() ? Paradox::tr("pxlib cannot read it")
                                                     : doc.error())));
        }
        sqlite3_reset(insert.stmt);
        int offset = 0;
        for (size_t i = 0; i < info.fields.size(); ++i) {
            const ParadoxField& field = info.fields[i];
            char* data = record.data() + offset;
            offset += field.length;
            const int column = int(i) + 1;
            // pxlib reads an empty Long Integer or Date as -2147483648 and calls it a value:
            // the field's bytes decide.
            if (allZero(data, field.length)) {
                sqlite3_bind_null(insert.stmt, column);
                continue;
            }
            switch (field.type) {
            case pxfAlpha: {
                const int length = int(qstrnlen(data, uint(field.length)));
                // ASCII text is the same in UTF-8: bound straight from the record, which stays
                // until the row is inserted.
                if (isAscii(data, length)) {
                    sqlite3_bind_text(insert.stmt, column, data, length, SQLITE_STATIC);
                    break;
                }
                fromCodePage.convert(data, size_t(length), text, true);
                sqlite3_bind_text(insert.stmt, column, text.constData(), int(text.size()),
                                  SQLITE_TRANSIENT);
                break;
            }
            case pxfShort: {
                short value = 0;
                PX_get_data_short(doc.get(), data, field.length, &value);
                sqlite3_bind_int(insert.stmt, column, value);
                break;
            }
            case pxfLong:
            case pxfAutoInc:
            case pxfDate:
            case pxfTime: {
                long value = 0;
                PX_get_data_long(doc.get(), data, field.length, &value);
                if (field.type == pxfLong || field.type == pxfAutoInc) {
                    sqlite3_bind_int64(insert.stmt, column, value);
                    break;
                }
                // Records come grouped by day: the text of the last value is kept.
                DayText& day = dayTexts[i];
                if (!day.valid || day.value != qint64(value)) {
                    day.text =
                        (field.type == pxfDate
                             ? QDate::fromJulianDay(value + kJulianOffset).toString(Qt::ISODate)
                             : msText(value))
                            .toLatin1();
                    day.value = value;
                    day.valid = true;
                }
                sqlite3_bind_text(insert.stmt, column, day.text.constData(), int(day.text.size()),
                                  SQLITE_STATIC);
                break;
            }
            case pxfTimestamp: {
                double value = 0;
                PX_get_data_double(doc.get(), data, field.length, &value);
                // Up to the last moment of year 9999: beyond that, or no number at all, the
                // bytes are damage, and the day arithmetic below would overflow.
                if (!(value >= -kMaxTimestampMs && value <= kMaxTimestampMs)) {
                    throw RuntimeError(
                        paradoxDamageMessage(file, Paradox::tr("record %1: %2 holds no timestamp")
                                                       .arg(r + 1)
                                                       .arg(fieldText(file, field))));
                }
                DayText& day = dayTexts[i];
                const qint64 ms = qint64(std::llround(value));
                if (!day.valid || day.value != ms) {
                    day.text = dayTimeText(ms).toLatin1();
                    day.value = ms;
                    day.valid = true;
                }
                sqlite3_bind_text(insert.stmt, column, day.text.constData(), int(day.text.size()),
                                  SQLITE_STATIC);
                break;
            }
            case pxfNumber:
            case pxfCurrency: {
                double value = 0;
                PX_get_data_double(doc.get(), data, field.length, &value);
                sqlite3_bind_double(insert.stmt, column, value);
                break;
            }
            case pxfLogical: {
                char value = 0;
                PX_get_data_byte(doc.get(), data, field.length, &value);
                sqlite3_bind_int(insert.stmt, column, value != 0 ? 1 : 0);
                break;
            }
            case pxfBCD: {
                char* value = nullptr;
                if (PX_get_data_bcd(doc.get(), reinterpret_cast<unsigned char*>(data),
                                    field.decimals, &value) > 0 &&
                    value != nullptr) {
                    sqlite3_bind_text(insert.stmt, column, value, -1, SQLITE_TRANSIENT);
                    doc.get()->free(doc.get(), value);
                } else {
                    sqlite3_bind_null(insert.stmt, column);
                }
                break;
            }
            default:
                // Memos, pictures and bytes stay NULL: no declared field takes them.
                sqlite3_bind_null(insert.stmt, column);
                break;
            }
        }
        check(db, sqlite3_step(insert.stmt));
    }
    return info;
}

QString writeAppendedCopy(const ParadoxTableInfo& table, sqlite3* db, const QString& source,
                          long long afterRowid) {
    Stmt select(db, QStringLiteral("SELECT * FROM %1 WHERE rowid > ? ORDER BY rowid")
                        .arg(quotedIdentifier(source)));
    sqlite3_bind_int64(select.stmt, 1, afterRowid);
    const QString copy = besideName(table.file);
    copyFile(table.file, copy);
    try {
        PxDoc doc;
        doc.open(copy, true);
        putRows(doc, table, db, select.stmt);
        doc.closeSynced(copy);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    return copy;
}

QString writeWholeCopy(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                       sqlite3* db, const QString& source) {
    const QString copy = besideName(file);
    QFile::remove(copy);
    try {
        ParadoxTableInfo table;
        table.file = file;
        table.fields = fields;
        table.codePage = codePage;
        PxDoc doc;
        doc.create(copy, fields, codePage);
        if (db != nullptr) {
            Stmt select(
                db,
                QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quotedIdentifier(source)));
            putRows(doc, table, db, select.stmt);
        }
        doc.closeSynced(copy, codePage);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    return copy;
}

void appendParadoxRows(const ParadoxTableInfo& table, sqlite3* db, const QString& source,
                       long long afterRowid) {
    replaceWith(writeAppendedCopy(table, db, source, afterRowid), table.file);
}

void writeParadoxTable(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                       sqlite3* db, const QString& source) {
    replaceWith(writeWholeCopy(file, fields, codePage, db, source), file);
}

namespace {

// Where a commit of several tables says which copies replace which files. Its name holds no
// ".DB", so no program takes it for a table.
const char* const kCommitMarker = "Orvek.orvek-commit";

QString markerPath(const QString& folder) {
    return QDir(folder).filePath(QLatin1String(kCommitMarker));
}

// Only for the tests of a crash between two renames: ORVEK_TEST_KILL_AT names the moment at
// which the process kills itself. Never set in use.
void testKillPoint(const char* moment) {
    if (qgetenv("ORVEK_TEST_KILL_AT") == moment)
        ::raise(SIGKILL);
}

// Writes text to file, flushed to disk, through a name beside it and a rename, so that the file
// is either absent or whole.
void writeDurably(const QString& file, const QByteArray& text) {
    const QString temporary = file + QStringLiteral(".tmp");
    const auto fail = [&file](int error) {
        throw RuntimeError(Paradox::tr("Cannot write %1: %2")
                               .arg(file, QString::fromLocal8Bit(std::strerror(error))));
    };
    const int fd = ::open(QFile::encodeName(temporary).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        fail(errno);
    qsizetype written = 0;
    int error = 0;
    while (error == 0 && written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno != EINTR)
            error = errno;
        else if (n > 0)
            written += n;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(QFile::encodeName(temporary).constData(),
                                  QFile::encodeName(file).constData()) != 0)
        error = errno;
    if (error != 0) {
        QFile::remove(temporary);
        fail(error);
    }
    syncDirectory(QFileInfo(file).absolutePath());
}

// The renames a marker lists, copy then table file, both in the marker's folder. Throws
// RuntimeError for a marker that does not read as one.
std::vector<std::pair<QString, QString>> markerRenames(const QString& folder) {
    QFile marker(markerPath(folder));
    if (!marker.open(QIODevice::ReadOnly))
        throw RuntimeError(
            Paradox::tr("Cannot read %1: %2").arg(marker.fileName(), marker.errorString()));
    std::vector<std::pair<QString, QString>> renames;
    const QDir dir(folder);
    for (const QByteArray& line : marker.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> names = line.split('\t');
        if (names.size() != 2 || names[0].contains('/') || names[1].contains('/'))
            throw RuntimeError(Paradox::tr("%1 is damaged: the line '%2' names no copy and table")
                                   .arg(marker.fileName(), QString::fromUtf8(line)));
        renames.emplace_back(dir.filePath(QFile::decodeName(names[0])),
                             dir.filePath(QFile::decodeName(names[1])));
    }
    return renames;
}

// Renames each copy that is still there over its table, then removes the marker.
void finishRenames(const QString& folder) {
    bool first = true;
    for (const auto& [copy, file] : markerRenames(folder)) {
        if (!QFileInfo::exists(copy))
            continue; // renamed before the crash
        if (!first)
            testKillPoint("between-renames");
        first = false;
        if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) !=
            0)
            throw RuntimeError(Paradox::tr("Cannot replace %1: %2")
                                   .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    }
    syncDirectory(folder);
    testKillPoint("after-renames");
    if (!QFile::remove(markerPath(folder)) && QFileInfo::exists(markerPath(folder)))
        throw RuntimeError(Paradox::tr("Cannot remove %1").arg(markerPath(folder)));
    syncDirectory(folder);
}

} // namespace

void replaceTableFiles(const QString& folder,
                       const std::vector<std::pair<QString, QString>>& copies) {
    if (copies.empty())
        return;
    if (copies.size() == 1) {
        replaceWith(copies.front().first, copies.front().second);
        return;
    }
    // The copies are on disk already: once the marker is, the commit is decided, and whoever
    // finds the marker renames whatever is left.
    QByteArray text;
    for (const auto& [copy, file] : copies)
        text += QFile::encodeName(QFileInfo(copy).fileName()) + '\t' +
                QFile::encodeName(QFileInfo(file).fileName()) + '\n';
    try {
        writeDurably(markerPath(folder), text);
    } catch (...) {
        for (const auto& copy : copies)
            QFile::remove(copy.first);
        throw;
    }
    testKillPoint("after-marker");
    finishRenames(folder);
}

bool pendingTableReplacement(const QString& folder) {
    return QFileInfo::exists(markerPath(folder));
}

void completeTableReplacement(const QString& folder) {
    if (pendingTableReplacement(folder))
        finishRenames(folder);
}
