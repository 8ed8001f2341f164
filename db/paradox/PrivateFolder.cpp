// The private working folders of runs over Paradox tables, and removing those of killed runs.
#include "db/paradox/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder made this recently may belong to a run that has yet to lock it.
constexpr int kGraceSeconds = 10;

} // namespace

int lockPrivateFolder(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // flock, not fcntl: the lock belongs to this descriptor alone and ends with it, also when
    // the process is killed.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int removeLeftoverPrivateFolders(const QString& base) {
    const QDir dir(base);
    const QStringList names = dir.entryList(
        {QString::fromLatin1(kPrivateFolderPrefix) + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden);
    int removed = 0;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid() || ::time(nullptr) - info.st_mtime < kGraceSeconds)
            continue;
        const int fd = lockPrivateFolder(path);
        if (fd < 0)
            continue;
        if (QDir(path).removeRecursively())
            ++removed;
        ::close(fd);
    }
    return removed;
}
