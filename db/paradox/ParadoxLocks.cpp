// The locks around a folder of Paradox tables: the folder's flock, and the legacy programs' lock
// files.
#include "db/paradox/ParadoxLocks.h"

#include "db/RuntimeError.h"
#include "db/paradox/ParadoxLayout.h"
#include "db/paradox/ParadoxTr.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Holds the flock through its descriptor. The shared flag lets another owner see whether this lock
// still lives.
class FolderRunLock final : public RunLock {
public:
    FolderRunLock(int fd, std::shared_ptr<bool> held) : m_fd(fd), m_held(std::move(held)) {
        *m_held = true;
    }
    // Clears the flag before closing, since closing the descriptor releases the flock.
    ~FolderRunLock() override {
        *m_held = false;
        ::close(m_fd);
    }

private:
    int m_fd;
    std::shared_ptr<bool> m_held;
};

} // namespace

// LOCK_NB makes a held lock return -1 at once. *openError stays 0 on any flock failure, which
// tells a busy folder from one that cannot be opened.
int tryLockFolder(const QString& folder, int* openError) {
    *openError = 0;
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *openError = errno;
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString folderOpenMessage(const QString& folder, int error) {
    return Paradox::tr("Cannot open the folder %1: %2")
        .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
}

std::unique_ptr<RunLock> folderRunLock(int fd, std::shared_ptr<bool> held) {
    return std::make_unique<FolderRunLock>(fd, std::move(held));
}

// Folder-wide lock files are checked first, then the table's own lock file, then whether it is
// keyed. Each match is by name without regard to case.
void checkTableWritable(const QString& folder, const QString& file, int primaryKeyFields) {
    for (const char* name : {"PDOXUSRS.LCK", "PDOXUSRS.NET"}) {
        const QString lock = findFileNoCase(folder, QString::fromLatin1(name));
        if (!lock.isEmpty()) {
            throw RuntimeError(
                Paradox::tr(
                    "%1 shows that a Paradox program is using the tables of this folder; nothing "
                    "is written while it is there (remove it only when no such program has the "
                    "folder open)")
                    .arg(lock));
        }
    }
    if (file.isEmpty())
        return;
    // For "ORDERS.DB" the base is "ORDERS", so ORDERS.LCK, orders.lck and ORDERS.PX are the names
    // looked for.
    const QString base = QFileInfo(file).completeBaseName();
    const QString lock = findFileNoCase(folder, base + QStringLiteral(".LCK"));
    if (!lock.isEmpty()) {
        throw RuntimeError(
            Paradox::tr("%1 shows that another program has %2 open; nothing is written to "
                        "it while the lock file is there")
                .arg(lock, QFileInfo(file).fileName()));
    }
    const QString index = findFileNoCase(folder, base + QStringLiteral(".PX"));
    // A .PX file beside the table counts as keyed even when the header reports no key fields. The
    // message names the index found, or base.PX when only the header shows a key.
    if (primaryKeyFields > 0 || !index.isEmpty()) {
        throw RuntimeError(
            Paradox::tr("%1 is a keyed table (primary index %2); the tool cannot keep that "
                        "index exact, so it writes nothing to it")
                .arg(QFileInfo(file).fileName(),
                     index.isEmpty() ? base + QStringLiteral(".PX") : QFileInfo(index).fileName()));
    }
}
