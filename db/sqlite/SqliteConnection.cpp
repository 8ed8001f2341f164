#include "db/sqlite/SqliteConnection.h"

#include "db/RuntimeError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// How long a statement waits for another connection's lock before SQLite reports it busy; the
// value the tool has always waited.
constexpr int kBusyTimeoutMs = 5000;

} // namespace

SqliteConnection::SqliteConnection(const QString& name, const QString& file, Mode mode)
    : m_name(name) {
    // Without SQLITE_OPEN_CREATE a missing file is refused by SQLite itself at the moment of
    // opening, so no check made earlier can be overtaken by the file going away in between. A
    // connection is only ever used by the thread of its run, so SQLite's per-call mutex is left
    // out, as Qt's driver left it out.
    const int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
    // An absolute path, which SQLite never takes for a URI.
    const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    const int rc = sqlite3_open_v2(path.constData(), &m_handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle))
                                        : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw RuntimeError(
            QCoreApplication::translate("SqliteConnection", "Cannot open the database file %1: %2")
                .arg(file, reason));
    }
    sqlite3_busy_timeout(m_handle, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_handle, 1);
}

SqliteConnection::~SqliteConnection() {
    sqlite3_close_v2(m_handle);
}
