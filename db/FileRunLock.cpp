#include "db/FileRunLock.h"

#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

class FileRunLock final : public RunLock {
public:
    explicit FileRunLock(int fd) : m_fd(fd) {}
    // Closing the only descriptor of the open file releases its lock.
    ~FileRunLock() override { ::close(m_fd); }

private:
    int m_fd;
};

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// True when the lock was taken, false while another open file holds it.
bool tryLock(int fd, const QString& file) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // An open file description lock, which two descriptors of one process do not share; a system
    // without them gets the process-wide kind, which still keeps other processes out.
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0)
        return true;
    if (errno == EINVAL && ::fcntl(fd, F_SETLK, &whole) == 0)
        return true;
    if (errno == EACCES || errno == EAGAIN)
        return false;
    throw RuntimeError(QCoreApplication::translate("RunLock", "Cannot lock the file %1: %2")
                           .arg(QDir::toNativeSeparators(file), systemError(errno)));
}

} // namespace

std::unique_ptr<RunLock> lockRunFile(const QString& lockFile, const QString& where,
                                     const RunLockWait& wait) {
    const QByteArray path = QFile::encodeName(lockFile);
    // Readable and writable by everyone the umask allows: any user who may write the database
    // must be able to lock it.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        const QString folder = QFileInfo(lockFile).absolutePath();
        if (error == EROFS || (error == EACCES && !QFileInfo::exists(lockFile)))
            throw RuntimeError(
                QCoreApplication::translate("RunLock",
                                            "The folder %1 is read-only: the export needs to "
                                            "create the file %2 there")
                    .arg(QDir::toNativeSeparators(folder), QFileInfo(lockFile).fileName()));
        throw RuntimeError(QCoreApplication::translate("RunLock", "Cannot open the file %1: %2")
                               .arg(QDir::toNativeSeparators(lockFile), systemError(error)));
    }
    auto guard = std::make_unique<FileRunLock>(fd);
    return waitForRunLock(wait, where, [&]() -> std::unique_ptr<RunLock> {
        if (tryLock(fd, lockFile))
            return std::move(guard);
        return nullptr;
    });
}
