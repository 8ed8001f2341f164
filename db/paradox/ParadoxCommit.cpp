// The commit of new table files: a copy renamed over its table durably, and several renamed
// together through a commit marker.
#include "db/paradox/ParadoxCommit.h"

#include "db/RuntimeError.h"
#include "db/paradox/ParadoxTr.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

void syncDirectory(const QString& dir) {
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

void replaceTableFile(const QString& copy, const QString& file) {
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()) !=
        0) {
        const QString why = systemErrorText(errno);
        QFile::remove(copy);
        throw RuntimeError(Paradox::tr("Cannot replace %1: %2").arg(file, why));
    }
    syncDirectory(QFileInfo(file).absolutePath());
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
        replaceTableFile(copies.front().first, copies.front().second);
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
