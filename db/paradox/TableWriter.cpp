// Writing table files: new rows appended, a table written whole or created, always into a copy
// beside the file that then replaces it.
#include "db/paradox/TableWriter.h"

#include "db/RuntimeError.h"
#include "db/SqlText.h"
#include "db/paradox/FieldCodec.h"
#include "db/paradox/ParadoxCommit.h"
#include "db/paradox/ParadoxTr.h"
#include "db/paradox/PrivateCopy.h"
#include "db/paradox/Pxlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Appends the rows of select to the open table.
void putRows(PxDoc& doc, const ParadoxTableInfo& table, sqlite3* db, sqlite3_stmt* select) {
    // One encoder and one name filler serve the whole run of rows.
    RecordEncoder writer(doc, table);
    PxTableNameFiller name(doc);
    int rc = sqlite3_step(select);
    while (rc == SQLITE_ROW) {
        char* record = writer.fill(select);
        // The next row is fetched before this one is appended. That tells whether this record is
        // the last, so the table's own name is back before the header pxlib writes last; with no
        // rows at all, the filler's destructor restores the name.
        rc = sqlite3_step(select);
        if (rc != SQLITE_ROW)
            name.restore();
        if (!doc.appendRecord(record))
            throw RuntimeError(
                Paradox::tr("Cannot write %1: %2").arg(table.file, doc.writeError()));
    }
    // SQLITE_DONE passes here, but a step that failed ends the loop with its error code, and that
    // error is thrown.
    checkSqlite(db, rc);
}

QString besideName(const QString& file) {
    // "ORDERS.DB" becomes "ORDERS.DB.orvek-new", in the same folder.
    return file + QStringLiteral(".orvek-new");
}

// The copy is flushed to disk once, when its new rows are in: QFile::copy would flush it on
// its own first, a wait as long as the table at every commit.
void copyFile(const QString& from, const QString& to) {
    // fail always throws; each path closes the descriptors it opened before calling it.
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
            // With null offsets, both descriptors' own positions advance, so a switch to read and
            // write carries on where the kernel copy stopped.
            done = ::copy_file_range(in, nullptr, out, nullptr, size_t(left), 0);
            // Some file systems, network shares among them, copy only through user space.
            if (done < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                             errno == EOPNOTSUPP || errno == EBADF)) {
                // left is unchanged at this point, and the user-space copy restarts the loop with
                // a 1 MiB buffer.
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
                    // A write that takes no bytes counts as a full disk.
                    if (n == 0)
                        errno = ENOSPC;
                    done = -1;
                    break;
                }
                written += n;
            }
        }
        // A read or kernel copy interrupted by a signal is tried again.
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            error = done < 0 ? errno : EIO; // the table ended before its size
        else
            left -= done;
    }
    ::close(in);
    // An error that only shows up when the copy is closed still fails the copy, unless an earlier
    // error is already kept.
    if (::close(out) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        // A partial copy is removed before the error is thrown.
        QFile::remove(to);
        fail(error);
    }
}

} // namespace

QString writeAppendedCopy(const ParadoxTableInfo& table, sqlite3* db, const QString& source,
                          long long afterRowid) {
    // The statement is prepared before the file is copied, so bad SQL leaves no copy behind. The
    // rows appended are those after afterRowid, in rowid order: with afterRowid 120, rows 121
    // onward.
    CopyStatement select(db, QStringLiteral("SELECT * FROM %1 WHERE rowid > ? ORDER BY rowid")
                                 .arg(quotedIdentifier(source)));
    sqlite3_bind_int64(select.stmt, 1, afterRowid);
    const QString copy = besideName(table.file);
    copyFile(table.file, copy);
    // On any failure the copy is removed and the table file is left as it was.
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
    // A copy left by an earlier run is removed first, so create starts from nothing.
    QFile::remove(copy);
    try {
        ParadoxTableInfo table;
        table.file = file;
        table.fields = fields;
        table.codePage = codePage;
        PxDoc doc;
        doc.create(copy, fields, codePage);
        // Without a database, the table is created with its fields and no rows, as
        // createParadoxTable needs.
        if (db != nullptr) {
            CopyStatement select(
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
    // The copy, complete and synced, then takes the table file's place through replaceTableFile.
    replaceTableFile(writeAppendedCopy(table, db, source, afterRowid), table.file);
}

void writeParadoxTable(const QString& file, const std::vector<ParadoxField>& fields, int codePage,
                       sqlite3* db, const QString& source) {
    replaceTableFile(writeWholeCopy(file, fields, codePage, db, source), file);
}

bool createParadoxTable(const QString& folder, const QString& sql) {
    QString name;
    std::vector<ParadoxField> fields;
    // A statement that parseParadoxCreate does not accept returns false, so the caller can handle
    // it in another way.
    if (!parseParadoxCreate(sql, &name, &fields))
        return false;
    // Any existing file with this name, in any letter case, blocks the create.
    const QString existing = findFileNoCase(folder, name + QStringLiteral(".DB"));
    if (!existing.isEmpty())
        throw RuntimeError(Paradox::tr("The table %1 already exists").arg(existing));
    writeParadoxTable(QDir(folder).filePath(name + QStringLiteral(".DB")), fields, 1252, nullptr,
                      {});
    return true;
}
