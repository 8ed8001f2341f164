// Damaged Paradox table files: each is refused by name before pxlib reads it, with what is
// wrong, and the folder stays as it was; values a field cannot hold are refused before any
// conversion that would be undefined.
#include "components/ContarRegistro.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/RuntimeError.h"
#include "db/paradox/ParadoxCheck.h"
#include "db/paradox/PrivateCopy.h"
#include "db/paradox/PrivateFolder.h"
#include "db/paradox/TableWriter.h"
#include "export/AnalyticPass.h"
#include "export/ExportRun.h"
#include "export/MasterPass.h"
#include "export/RegionalSettings.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

extern "C" {
#include <paradox.h>
}

namespace {

// The regional settings passed to each runExport call in this file; the date format and separators
// are Brazilian.
const RegionalSettings kBrazil{QStringLiteral("dd/mm/yyyy"), u'/', u','};

// Reads an unsigned 16-bit value stored low byte first: bytes 0x5A 0x00 at `at` give 90. The
// caller must keep at + 1 inside the array.
int get16(const QByteArray& b, int at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}
// The inverse of get16: writes the low byte at `at` and the next byte after it. Bits above 0xFFFF
// are dropped, so 91 becomes 0x5B 0x00.
void put16(QByteArray& b, int at, int value) {
    b[at] = char(value & 0xFF);
    b[at + 1] = char((value >> 8) & 0xFF);
}

// The layout of a table file, from its header.
struct Layout {
    // The header fields are read once from the sound file, and the damage cases work out their
    // byte offsets and expected messages from them.
    int recordSize;
    int headerSize;
    int blockSize;
    int blocks;
    int records;
    // Set equal to recordSize. The first damage case relies on this: it expects the sound file's
    // record size to be what its fields take.
    int fieldsBytes; // what the fields take, from their descriptions
    // The byte offset of 1-based block n, with blocks placed right after the header. With a
    // 2048-byte header and 2048-byte blocks, block(1) is 2048 and block(3) is 6144.
    int block(int n) const { return headerSize + (n - 1) * blockSize; }
};

// The offsets here are the same ones the damage lambdas write to: 0 is the record size, 6 the
// record count, 0x0C the block count. Byte 5 counts block size in KiB.
Layout layoutOf(const QByteArray& file) {
    Layout l{};
    l.recordSize = get16(file, 0);
    l.headerSize = get16(file, 2);
    l.blockSize = static_cast<unsigned char>(file[5]) * 1024;
    l.blocks = get16(file, 0x0C);
    l.records = get16(file, 6);
    l.fieldsBytes = l.recordSize;
    return l;
}

// Returns an empty array when the file cannot be opened, so snapshot records an unreadable file
// rather than failing.
QByteArray readAll(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes shorter bytes, such as a chopped block or an empty file, replace the whole file
// instead of leaving the old tail. A failed open ends only this helper; the calling test goes on.
void writeAll(const QString& file, const QByteArray& bytes) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// With ORVEK_FUZZ_SEEDS naming a folder, the tables these tests make and damage are also
// written there, as seed inputs of the Paradox table reader's fuzz target (tests/fuzz).
void keepAsSeed(const QString& name, const QByteArray& bytes) {
    // With the variable unset or empty, nothing is written. Seed names must differ from one
    // another, or a later seed overwrites an earlier one.
    const QString folder = qEnvironmentVariable("ORVEK_FUZZ_SEEDS");
    if (!folder.isEmpty())
        writeAll(QDir(folder).filePath(name), bytes);
}

// Every file of a folder with its bytes.
std::map<QString, QByteArray> snapshot(const QString& folder) {
    // Hidden files are listed too, so a hidden file left by a run also shows as a change.
    // Comparing two of these maps with == catches added, removed and altered files.
    std::map<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        files[name] = readAll(QDir(folder).filePath(name));
    return files;
}

// What the process writes to its standard error while `work` runs.
template <class Work>
QByteArray standardErrorOf(Work&& work) {
    // Flushed first so that text buffered before the capture goes to the real standard error, not
    // into the capture.
    std::fflush(stderr);
    QTemporaryFile capture;
    if (!capture.open())
        return "cannot capture standard error";
    // Descriptor 2 is saved, then pointed at the temporary file. Anything written through
    // descriptor 2, including a C library's own messages, lands in the capture.
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    work();
    // Flushed again so stdio output buffered during `work` reaches the capture before descriptor 2
    // is restored.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Writes through descriptor 2 share the capture's file offset and leave it at the end, so it
    // is rewound before reading.
    capture.seek(0);
    return capture.readAll();
}

// Holds the two queries and the record counter that runExport takes. SetUp names and configures
// them; run only binds them to a database.
class DamagedTable : public testing::Test {
protected:
    void SetUp() override {
        mestre.setObjectName(QStringLiteral("QOrvekMestre"));
        analitico.setObjectName(QStringLiteral("QOrvekAnalitico"));
        configureQOrvekMestre(mestre);
        configureQOrvekAnalitico(analitico);
    }

    // Returns the RuntimeError message, or an empty string when the export went through, so each
    // outcome is checked as one string. Other exceptions propagate.
    QString run(TestDatabase& db) {
        // Both queries are rebound on every call, because a test runs again after closing and
        // reopening its database.
        for (TQuery* query : {&mestre, &analitico})
            query->setDatabase(&db.database());
        try {
            runExport({db.database(), mestre, analitico, contarRegistro}, QDate(2024, 3, 1),
                      QDate(2024, 3, 31), kBrazil);
        } catch (const RuntimeError& error) {
            return error.message();
        }
        return {};
    }

    TQuery mestre;
    TQuery analitico;
    TContarRegistro contarRegistro;
};

TEST_F(DamagedTable, IsRefusedByNameWithWhatIsWrongAndTheFolderStaysAsItWas) {
    TestDatabase db(TestBackend::Paradox);
    // Enough reductions for three blocks of the source table.
    QStringList reductions;
    // 30 days times 3 printers gives the 90 rows checked below. Day 5, printer 2 gives
    // ('2024-03-05', 'S2', '2', 500, 550, 'MP-20 FI').
    for (int d = 1; d <= 30; ++d)
        for (int p = 1; p <= 3; ++p)
            reductions << QStringLiteral("('2024-03-%1', 'S%2', '%2', %3, %4, 'MP-20 FI')")
                              .arg(d, 2, 10, QLatin1Char('0'))
                              .arg(p)
                              .arg(d * 100)
                              .arg(d * 100 + 50);
    ASSERT_TRUE(db.exec("INSERT INTO BR_REDUCAOZ VALUES " + reductions.join(',')));
    // Both connections are closed so that nothing holds the table file while its bytes are read
    // and then replaced.
    db.closeSetupConnection();
    db.database().close();
    const QString folder = db.settings().caminho;
    const QString file = findFileNoCase(folder, QStringLiteral("BR_REDUCAOZ.DB"));
    // The undamaged bytes. Each case damages a fresh copy of them, and the test writes them back
    // at the end.
    const QByteArray sound = readAll(file);
    const Layout l = layoutOf(sound);
    // At least three blocks, so that the cases on block 2 and on the last block touch a block
    // other than block 1.
    ASSERT_GE(l.blocks, 3);
    ASSERT_EQ(l.records, 90);

    struct Case {
        const char* what;
        std::function<void(QByteArray&)> damage;
        QString reason;
    };
    // The cut-file case keeps the header's block count. Its expected size is the sound size less
    // one block, so with 3 blocks of 2048 bytes the message counts 3 blocks against a file 2048
    // bytes shorter.
    const Case cases[] = {
        {"a record size below what the fields take",
         [&](QByteArray& b) { put16(b, 0, l.recordSize - 4); },
         QStringLiteral("its header gives records of %1 bytes, but its fields take %2")
             .arg(l.recordSize - 4)
             .arg(l.recordSize)},
        {"blocks counted beyond the end of the file",
         [&](QByteArray& b) { put16(b, 0x0C, l.blocks + 3); },
         QStringLiteral("its header counts %1 blocks of %2 bytes, more than the file's %3 bytes "
                        "hold")
             .arg(l.blocks + 3)
             .arg(l.blockSize)
             .arg(sound.size())},
        {"the file cut at a block boundary", [&](QByteArray& b) { b.chop(l.blockSize); },
         QStringLiteral("its header counts %1 blocks of %2 bytes, more than the file's %3 bytes "
                        "hold")
             .arg(l.blocks)
             .arg(l.blockSize)
             .arg(sound.size() - l.blockSize)},
        {"a field count of 200", [&](QByteArray& b) { put16(b, 0x21, 200); },
         QStringLiteral("field 1 has no name")},
        {"an unknown field type", [&](QByteArray& b) { b[0x78] = char(0x30); },
         QStringLiteral("field DATA_MOVIMENTO has the unknown type 48 or length 4")},
        {"a block that points to itself", [&](QByteArray& b) { put16(b, l.block(1), 1); },
         QStringLiteral("block 1 comes twice in the chain of blocks")},
        {"the last block pointing back to the first",
         [&](QByteArray& b) { put16(b, l.block(l.blocks), 1); },
         QStringLiteral("block 1 comes twice in the chain of blocks")},
        {"a block pointing past the file",
         [&](QByteArray& b) { put16(b, l.block(1), l.blocks + 5); },
         QStringLiteral("the chain of blocks leads to block %1 of %2")
             .arg(l.blocks + 5)
             .arg(l.blocks)},
        {"a block whose last record lies between records",
         [&](QByteArray& b) { put16(b, l.block(2) + 4, 5); },
         QStringLiteral("block 2 gives its last record at byte 5, which is no record")},
        {"more records in the header than in the blocks", [&](QByteArray& b) { put16(b, 6, 91); },
         QStringLiteral("its blocks hold 90 records, but its header counts 91")},
        {"a table name without an end",
         [&](QByteArray& b) { b.replace(0x78 + 6 * 2 + 4 + 6 * 4, 261, QByteArray(261, 'N')); },
         QStringLiteral("the table's name in its header has no end")},
        {"a text file", [&](QByteArray& b) { b = QByteArray(300, 'x'); },
         QStringLiteral("its header gives the file type 120, which is no table")},
        {"an empty file", [&](QByteArray& b) { b.clear(); },
         QStringLiteral("the file has 0 bytes, fewer than a table's header")},
    };
    // The sound table becomes a seed too. The damaged ones are numbered 01, 02 and so on in case
    // order.
    keepAsSeed(QStringLiteral("reducoes.DB"), sound);
    int seed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy each time, so one case's damage never adds to the next case's.
        QByteArray damaged = sound;
        c.damage(damaged);
        writeAll(file, damaged);
        keepAsSeed(QStringLiteral("reducoes-damaged-%1.DB").arg(++seed, 2, 10, QLatin1Char('0')),
                   damaged);
        // The snapshot is taken after the damaged file is written, so the comparison below covers
        // only what the run itself does.
        const auto before = snapshot(folder);
        QString error;
        // pxlib's own complaints become the message, never a line of their own.
        EXPECT_EQ(standardErrorOf([&] { error = run(db); }), QByteArray());
        EXPECT_EQ(error, QStringLiteral("Cannot read %1: %2; the table is damaged or not a "
                                        "Paradox table")
                             .arg(file, c.reason));
        // Closes whatever connection the failed run opened, before the folder is compared and
        // before the next case overwrites the file.
        db.database().close();
        EXPECT_TRUE(snapshot(folder) == before) << "the folder changed";
    }
    // The sound table again: the folder is usable as before.
    writeAll(file, sound);
    // After the sound bytes are restored, the same folder exports all 90 source rows into
    // OrvekMestre.
    EXPECT_EQ(run(db), QString());
    EXPECT_EQ(db.rows("SELECT COUNT(*) FROM OrvekMestre"), (Rows{{"90"}}));
}

// A disk of `bytes` bytes of its own (a tmpfs), where the mount is allowed (as root).
class SmallDisk {
public:
    // Mounts a tmpfs of the given size over the temporary directory. If the directory is invalid
    // or the mount is refused, for example without root, mounted() is false.
    explicit SmallDisk(qint64 bytes) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = m_dir.isValid() && ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(),
                                               "tmpfs", 0, options.constData()) == 0;
    }
    // A detached unmount goes through even if a file there is still held. The QTemporaryDir member
    // is destroyed after this body, so it then removes the empty mount point.
    ~SmallDisk() {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    // Not copyable: two copies would unmount the same path twice.
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

    // Fills the disk but for about `left` bytes.
    void leave(qint64 left) {
        QFile filler(QDir(path()).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray chunk(4096, 'f');
        qint64 written = 0;
        while (filler.write(chunk) == chunk.size() && filler.flush())
            written += chunk.size();
        filler.close();
        // std::max keeps the size at zero when `left` exceeds what was written.
        ASSERT_TRUE(filler.resize(std::max<qint64>(0, written - left)));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

// The summary tables' commit on a full disk: the message says so in words and names the file;
// the tables stay as they were and no copy is left behind.
TEST_F(DamagedTable, AFullDiskIsSaidWithTheFileAndTheTablesStayWhole) {
    // Each amount of free room makes the commit run out of space at a different point. Each pass
    // gets a new 512 KiB disk.
    for (const qint64 left : {0, 4096, 8192, 16384, 32768}) {
        SCOPED_TRACE(left);
        SmallDisk disk(512 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        {
            TestDatabase source(TestBackend::Paradox);
            QStringList rows;
            // 31 days times 4 printers gives 124 reduction rows.
            for (int d = 1; d <= 31; ++d)
                for (int p = 1; p <= 4; ++p)
                    rows << QStringLiteral("('2024-03-%1', 'S%2', '%2', %3, %4, 'MP-20 FI')")
                                .arg(d, 2, 10, QLatin1Char('0'))
                                .arg(p)
                                .arg(d * 100)
                                .arg(d * 100 + 50);
            ASSERT_TRUE(source.exec("INSERT INTO BR_REDUCAOZ VALUES " + rows.join(',')));
            source.closeSetupConnection();
            source.database().close();
            const QDir from(source.settings().caminho);
            for (const QString& name : from.entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(from.filePath(name), QDir(disk.path()).filePath(name)));
        }
        disk.leave(left);
        // Taken after filling, so the filler is in the snapshot; only BR_REDUCAOZ.DB is compared
        // below.
        const auto before = snapshot(disk.path());
        TDatabase database;
        database.setDatabaseName(QStringLiteral("Confeccao"));
        database.setDriverName(QStringLiteral("STANDARD"));
        // The export opens the tables straight from the small disk, through the PATH parameter.
        database.params() = {QStringLiteral("PATH=") + disk.path()};
        for (TQuery* query : {&mestre, &analitico})
            query->setDatabase(&database);
        QString error;
        try {
            runExport({database, mestre, analitico, contarRegistro}, QDate(2024, 3, 1),
                      QDate(2024, 3, 31), kBrazil);
        } catch (const RuntimeError& e) {
            error = e.message();
        }
        database.close();
        if (error.isEmpty())
            continue; // room enough
        // Regex metacharacters in the temporary path are escaped so that the path matches
        // literally inside the pattern.
        const std::string folder = std::regex_replace(
            disk.path().toStdString(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&");
        EXPECT_TRUE(
            std::regex_match(error.toStdString(),
                             std::regex("Cannot (write|copy) " + folder +
                                        "/Orvek(Mestre|Analitico)\\.DB(\\.orvek-new|"
                                        " beside itself to write it): no space left on the disk")))
            << error.toStdString();
        // Each table is whole (the master rows of a commit that went through stay), and no
        // copy is left.
        sqlite3* db = nullptr;
        // An in-memory SQLite database serves only as the target for loadParadoxTable. Every .DB
        // file left on the disk must load without error.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        for (const QString& name : QDir(disk.path()).entryList(QDir::Files)) {
            // A file ending in .orvek-new would be a copy left behind by the commit.
            EXPECT_FALSE(name.endsWith(QLatin1String(".orvek-new"))) << name.toStdString();
            if (!name.endsWith(QLatin1String(".DB")))
                continue;
            try {
                loadParadoxTable(db, QDir(disk.path()).filePath(name), name.chopped(3));
            } catch (const RuntimeError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
        }
        sqlite3_close(db);
        // The source table read by the export keeps its exact bytes.
        EXPECT_EQ(snapshot(disk.path()).at(QStringLiteral("BR_REDUCAOZ.DB")),
                  before.at(QStringLiteral("BR_REDUCAOZ.DB")));
    }
}

// A run killed with its private copy of the tables in $TMPDIR leaves it there; the next run
// removes it, and only it: not a folder another run holds, nor one just made.
TEST_F(DamagedTable, TheNextRunRemovesThePrivateCopyOfAKilledRun) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Saved so it can be restored at the end; isNull tells an unset variable from one set to
    // empty.
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    TestDatabase db(TestBackend::Paradox);
    db.closeSetupConnection();
    db.database().close();

    // The child opens the database, which makes its private copy, then kills itself with SIGKILL
    // so no cleanup runs. Exit codes 3 and 4 fail the WIFSIGNALED check.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            db.database().open();
        } catch (...) {
            ::_exit(3);
        }
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    const QDir dir(temp.path());
    // A QDir of its own each time: one QDir keeps the list it read first.
    const auto privateFolders = [&] {
        return QDir(temp.path()).entryList({QStringLiteral("orvek-paradox-*")}, QDir::Dirs);
    };
    const QStringList killed = privateFolders();
    // Exactly one private folder exists: the killed run's.
    ASSERT_EQ(killed.size(), 1);
    // Two folders the next run must keep: "held" is old but locked, and "young" is unlocked but
    // new.
    ASSERT_TRUE(dir.mkdir(QStringLiteral("orvek-paradox-held")));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("orvek-paradox-young")));
    // A mark of the killed run's folder: the next run's own may get the same name, as the
    // killed one was forked from this process with the same random state.
    const QString mark = dir.filePath(killed.first() + QStringLiteral("/left-by-the-killed-run"));
    ASSERT_TRUE(QFile(mark).open(QIODevice::WriteOnly));
    // The returned descriptor keeps the lock; a negative value is failure. It stays open until
    // after the next run has opened.
    const int held = lockPrivateFolder(dir.filePath(QStringLiteral("orvek-paradox-held")));
    ASSERT_GE(held, 0);
    // Made a minute ago.
    for (const QString& name : {killed.first(), QStringLiteral("orvek-paradox-held")}) {
        const utimbuf past{::time(nullptr) - 60, ::time(nullptr) - 60};
        ASSERT_EQ(::utime(QFile::encodeName(dir.filePath(name)).constData(), &past), 0);
    }

    // Opening runs the cleanup. The list is read while this run's own folder still exists.
    db.database().open();
    const QStringList after = privateFolders();
    db.database().close();
    ::close(held);
    // The mark's absence shows the killed folder was removed, even if this run's new folder took
    // the same name.
    EXPECT_FALSE(QFile::exists(mark));
    EXPECT_TRUE(after.contains(QStringLiteral("orvek-paradox-held")));
    EXPECT_TRUE(after.contains(QStringLiteral("orvek-paradox-young")));
    // This run's own, removed when it closes.
    EXPECT_EQ(after.size(), 3);
    // After closing, only the two kept folders remain. entryList sorts by name by default, which
    // gives this order.
    EXPECT_EQ(privateFolders(), (QStringList{QStringLiteral("orvek-paradox-held"),
                                             QStringLiteral("orvek-paradox-young")}));
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

// A Timestamp field holding a number beyond year 9999 (or no number) is damage: reading it as
// a day would overflow.
TEST(DamagedValue, ATimestampBeyondAnyDayIsRefusedByRecordAndField) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("T.DB"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t (a, s); INSERT INTO t VALUES ('x', '2024-03-15'), "
                           "('y', '2024-03-16')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Two rows, so the value damaged below belongs to record 2, and record 1 is sound and read
    // first.
    writeParadoxTable(file, {{"A", pxfAlpha, 4}, {"S", pxfTimestamp, 8}}, 1252, db,
                      QStringLiteral("t"));
    const QByteArray sound = readAll(file);
    keepAsSeed(QStringLiteral("timestamp.DB"), sound);
    const Layout l = layoutOf(sound);
    // Huge magnitudes of both signs, 4e17, and NaN, each written in turn into record 2's S field.
    for (const double value : {1e300, -1e300, 4e17, std::nan("")}) {
        SCOPED_TRACE(value);
        // Paradox keeps a number big-endian with its sign bit flipped (all bits for a negative).
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        // A non-negative value gets its sign bit set; a negative one has every bit inverted. For
        // 1e300 the top bit goes from 0 to 1.
        bits = std::signbit(value) ? ~bits : bits ^ (quint64(1) << 63);
        QByteArray damaged = sound;
        for (int i = 0; i < 8; ++i)
            damaged[l.block(1) + 6 + l.recordSize + 4 + i] = char(bits >> (56 - 8 * i));
        writeAll(file, damaged);
        try {
            loadParadoxTable(db, file, QStringLiteral("loaded"));
            ADD_FAILURE() << "the table was read";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Cannot read %1: record 2: field S of T.DB "
                                                      "holds no timestamp; the table is damaged "
                                                      "or not a Paradox table")
                                           .arg(file));
        }
        // Dropped so that each value loads into a fresh table, whatever the failed load left
        // behind.
        sqlite3_exec(db, "DROP TABLE IF EXISTS loaded", nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

// Integer fields take a real only when it is a whole number within their range; the range is
// checked on the real, as converting one beyond 64 bits to an integer is undefined.
TEST(IntegerField, ARealOutsideTheFieldsRangeIsRefusedBeforeAnyConversion) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("T.DB"));
    struct Case {
        int type;
        // A SQL literal, so SQLite stores it as a real. A null refusal means the write must
        // succeed.
        const char* value; // as SQL
        const char* refusal;
    };
    const Case cases[] = {
        {pxfShort, "1e20",
         "'1.0e+20' cannot be written to field K of T.DB: it is not an "
         "integer from -32767 to 32767"},
        {pxfLong, "-1e20",
         "'-1.0e+20' cannot be written to field K of T.DB: it is not an "
         "integer from -2147483647 to 2147483647"},
        {pxfAutoInc, "9.3e18",
         "'9.3e+18' cannot be written to field K of T.DB: it is not an "
         "integer from -2147483647 to 2147483647"},
        {pxfShort, "32768.0",
         "'32768.0' cannot be written to field K of T.DB: it is not an "
         "integer from -32767 to 32767"},
        {pxfLong, "2147483648.0",
         "'2147483648.0' cannot be written to field K of T.DB: it is "
         "not an integer from -2147483647 to 2147483647"},
        {pxfLong, "1.5",
         "'1.5' cannot be written to field K of T.DB: it is not an integer "
         "from -2147483647 to 2147483647"},
        {pxfShort, "-32767.0", nullptr},
        {pxfLong, "2147483647.0", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh in-memory database per case, holding one row.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // For example, "CREATE TABLE t (k); INSERT INTO t VALUES (1e20)".
        const QByteArray sql =
            QByteArray("CREATE TABLE t (k); INSERT INTO t VALUES (") + c.value + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        // Short fields take 2 bytes; Long and AutoInc take 4.
        const int length = c.type == pxfShort ? 2 : 4;
        try {
            // 9.3e18 lies beyond 2^63 (about 9.22e18), so only the range check on the real keeps
            // it from an out-of-range integer conversion.
            writeParadoxTable(file, {{"K", c.type, length}}, 1252, db, QStringLiteral("t"));
            // Reached only when the write went through, which the case allows only with a null
            // refusal.
            EXPECT_EQ(c.refusal, nullptr) << "written";
        } catch (const RuntimeError& error) {
            // An unexpected throw is compared with the empty string, so the test fails and shows
            // the message.
            EXPECT_EQ(error.message().toStdString(), c.refusal ? c.refusal : "");
        }
        sqlite3_close(db);
    }
}

} // namespace
