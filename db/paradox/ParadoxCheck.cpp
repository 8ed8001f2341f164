// Checks a Paradox table file against itself before pxlib reads it.
#include "db/paradox/ParadoxCheck.h"

#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The context of this folder's messages for the translation tools.
struct Paradox {
    Q_DECLARE_TR_FUNCTIONS(Paradox)
};

// Offsets in the common header of every .DB file.
constexpr int kRecordSize = 0x00;
constexpr int kHeaderSize = 0x02;
constexpr int kFileType = 0x04;
constexpr int kMaxTableSize = 0x05;
constexpr int kNumRecords = 0x06;
constexpr int kFileBlocks = 0x0C;
constexpr int kFirstBlock = 0x0E;
constexpr int kNumFields = 0x21;
constexpr int kEncryption1 = 0x25;
constexpr int kFileVersion = 0x39;
// Files of version 4 and later carry a second header here, before the field descriptions.
constexpr int kEncryption2 = 0x5C;
constexpr int kCommonHeaderEnd = 0x58;
constexpr int kDataHeaderEnd = 0x78;
// A data block starts with the next and previous block numbers and the offset of its last
// record.
constexpr int kBlockHead = 6;

int u8(const std::vector<unsigned char>& b, int at) {
    return b[size_t(at)];
}
int u16(const std::vector<unsigned char>& b, int at) {
    return b[size_t(at)] | (b[size_t(at) + 1] << 8);
}
std::uint32_t u32(const std::vector<unsigned char>& b, int at) {
    return std::uint32_t(u16(b, at)) | (std::uint32_t(u16(b, at + 2)) << 16);
}

// The record bytes a field of `type` takes for the size byte of its description, or 0 when
// pxlib and the table's programs know no such field.
int fieldBytes(int type, int size) {
    switch (type) {
    case 0x01: // Alpha
    case 0x18: // Bytes
        return size >= 1 ? size : 0;
    case 0x09: // Logical
        return size == 1 ? 1 : 0;
    case 0x03: // Short
        return size == 2 ? 2 : 0;
    case 0x02: // Date
    case 0x04: // Long Integer
    case 0x14: // Time
    case 0x16: // Autoincrement
        return size == 4 ? 4 : 0;
    case 0x05: // Money
    case 0x06: // Number
    case 0x15: // Timestamp
        return size == 8 ? 8 : 0;
    case 0x0C: // Memo, Binary, Formatted Memo, OLE, Graphic: a leader and a 10-byte reference
    case 0x0D:
    case 0x0E:
    case 0x0F:
    case 0x10:
        return size >= 10 && size <= 250 ? size : 0;
    case 0x17: // BCD: the size byte is the number of decimals; the record holds 17 bytes
        return size <= 32 ? 17 : 0;
    default:
        return 0;
    }
}

// The first check that fails, as a reason for the user; `encrypted` tells whether the table is
// encrypted, whose blocks cannot be walked unread.
QString damage(long long fileSize, const ParadoxReadAt& readAt, bool* encrypted) {
    *encrypted = false;
    if (fileSize < kCommonHeaderEnd)
        return Paradox::tr("the file has %1 bytes, fewer than a table's header").arg(fileSize);
    std::vector<unsigned char> head(kCommonHeaderEnd);
    if (!readAt(0, head.data(), head.size()))
        return Paradox::tr("its header cannot be read");
    const int headerSize = u16(head, kHeaderSize);
    const int fileType = u8(head, kFileType);
    const int version = u8(head, kFileVersion);
    // Type 0 is a keyed table, 2 one without a key; the other types are index files.
    if (fileType != 0 && fileType != 2)
        return Paradox::tr("its header gives the file type %1, which is no table").arg(fileType);
    if (version < 3 || version > 12)
        return Paradox::tr("its header gives the unknown file version %1").arg(version);
    if (headerSize > fileSize)
        return Paradox::tr("its header claims %1 bytes, more than the file's %2")
            .arg(headerSize)
            .arg(fileSize);
    const int fieldsAt = version >= 5 ? kDataHeaderEnd : kCommonHeaderEnd;
    if (headerSize < fieldsAt)
        return Paradox::tr("its header claims %1 bytes, too few for a table").arg(headerSize);
    head.resize(size_t(headerSize));
    if (!readAt(0, head.data(), head.size()))
        return Paradox::tr("its header cannot be read");

    std::uint32_t encryption = u32(head, kEncryption1);
    if (encryption == 0xFF00FF00u)
        encryption = version >= 5 ? u32(head, kEncryption2) : 0;
    if (encryption != 0) {
        *encrypted = true;
        return {};
    }

    const int blockKb = u8(head, kMaxTableSize);
    if (blockKb != 1 && blockKb != 2 && blockKb != 3 && blockKb != 4 && blockKb != 8 &&
        blockKb != 16 && blockKb != 32)
        return Paradox::tr("its header gives the unknown block size of %1 KB").arg(blockKb);
    const int blockSize = blockKb * 1024;

    // The field descriptions, the table name's pointer, one pointer a field, the table name's
    // place and the field names, in this order.
    const int fieldCount = u16(head, kNumFields);
    if (fieldCount < 1 || fieldCount > 255)
        return Paradox::tr("its header gives %1 fields").arg(fieldCount);
    const int nameLength = version >= 12 ? 261 : 79;
    int at = fieldsAt + fieldCount * 2 + 4 + fieldCount * 4;
    if (at + nameLength > headerSize)
        return Paradox::tr("its header of %1 bytes cannot hold the description of %2 fields")
            .arg(headerSize)
            .arg(fieldCount);
    if (std::memchr(head.data() + at, 0, size_t(nameLength)) == nullptr)
        return Paradox::tr("the table's name in its header has no end");
    at += nameLength;
    long long fieldsBytes = 0;
    QSet<QString> names;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = u8(head, fieldsAt + 2 * i);
        const int size = u8(head, fieldsAt + 2 * i + 1);
        const auto* name = head.data() + at;
        const auto* end = static_cast<const unsigned char*>(
            std::memchr(name, 0, size_t(std::min(headerSize - at, 256))));
        if (end == nullptr)
            return Paradox::tr("the name of field %1 has no end in its header").arg(i + 1);
        const QString fieldName =
            QString::fromLatin1(reinterpret_cast<const char*>(name), end - name);
        at += int(end - name) + 1;
        if (fieldName.isEmpty())
            return Paradox::tr("field %1 has no name").arg(i + 1);
        // The engine over the tables, like Paradox, takes names without regard to case.
        if (names.contains(fieldName.toUpper()))
            return Paradox::tr("two fields are called %1").arg(fieldName);
        names.insert(fieldName.toUpper());
        const int bytes = fieldBytes(type, size);
        if (bytes == 0)
            return Paradox::tr("field %1 has the unknown type %2 or length %3")
                .arg(fieldName)
                .arg(type)
                .arg(size);
        fieldsBytes += bytes;
    }
    const int recordSize = u16(head, kRecordSize);
    if (recordSize != fieldsBytes)
        return Paradox::tr("its header gives records of %1 bytes, but its fields take %2")
            .arg(recordSize)
            .arg(fieldsBytes);
    if (recordSize > blockSize - kBlockHead)
        return Paradox::tr("a record of %1 bytes does not fit in a block of %2")
            .arg(recordSize)
            .arg(blockSize);

    const long long blocks = u16(head, kFileBlocks);
    if (headerSize + blocks * blockSize > fileSize)
        return Paradox::tr("its header counts %1 blocks of %2 bytes, more than the file's %3 "
                           "bytes hold")
            .arg(blocks)
            .arg(blockSize)
            .arg(fileSize);
    const long long records = qint32(u32(head, kNumRecords));
    const long long perBlock = (blockSize - kBlockHead) / recordSize;
    if (records < 0 || records > blocks * perBlock)
        return Paradox::tr("its header counts %1 records, more than its %2 blocks hold")
            .arg(records)
            .arg(blocks);

    // The chain of data blocks from the first: each inside the file and met once.
    long long inChain = 0;
    long long block = u16(head, kFirstBlock);
    std::vector<bool> visited(size_t(blocks) + 1, false);
    while (block != 0) {
        if (block > blocks)
            return Paradox::tr("the chain of blocks leads to block %1 of %2")
                .arg(block)
                .arg(blocks);
        if (visited[size_t(block)])
            return Paradox::tr("block %1 comes twice in the chain of blocks").arg(block);
        visited[size_t(block)] = true;
        unsigned char blockHead[kBlockHead];
        if (!readAt(headerSize + (block - 1) * blockSize, blockHead, sizeof blockHead))
            return Paradox::tr("block %1 cannot be read").arg(block);
        const int lastRecordAt = std::int16_t(blockHead[4] | (blockHead[5] << 8));
        if (lastRecordAt < 0 || lastRecordAt % recordSize != 0 ||
            lastRecordAt / recordSize + 1 > perBlock)
            return Paradox::tr("block %1 gives its last record at byte %2, which is no record")
                .arg(block)
                .arg(lastRecordAt);
        inChain += lastRecordAt / recordSize + 1;
        block = blockHead[0] | (blockHead[1] << 8);
    }
    if (inChain != records)
        return Paradox::tr("its blocks hold %1 records, but its header counts %2")
            .arg(inChain)
            .arg(records);
    return {};
}

} // namespace

QString paradoxFileDamage(long long fileSize, const ParadoxReadAt& readAt) {
    bool encrypted = false;
    return damage(fileSize, readAt, &encrypted);
}

QString paradoxDamageMessage(const QString& file, const QString& reason) {
    return Paradox::tr("Cannot read %1: %2; the table is damaged or not a Paradox table")
        .arg(file, reason.isEmpty() ? Paradox::tr("no reason given") : reason);
}

void checkParadoxFile(const QString& file, int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw RuntimeError(Paradox::tr("Cannot read %1: %2")
                               .arg(file, QString::fromLocal8Bit(std::strerror(errno))));
    }
    int readError = 0;
    const ParadoxReadAt readAt = [fd, &readError](long long offset, void* out, std::size_t size) {
        auto* bytes = static_cast<char*>(out);
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, bytes + done, size - done, off_t(offset) + off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                readError = n < 0 ? errno : 0;
                return false;
            }
            done += size_t(n);
        }
        return true;
    };
    bool encrypted = false;
    const QString reason = damage(info.st_size, readAt, &encrypted);
    if (readError != 0) {
        throw RuntimeError(Paradox::tr("Cannot read %1: %2")
                               .arg(file, QString::fromLocal8Bit(std::strerror(readError))));
    }
    if (encrypted) {
        throw RuntimeError(
            Paradox::tr("%1 is encrypted; the tool reads no password-protected table").arg(file));
    }
    if (!reason.isEmpty())
        throw RuntimeError(paradoxDamageMessage(file, reason));
}
