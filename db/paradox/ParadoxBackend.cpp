// The Backend over a folder of Paradox tables: the private copy opened and reloaded, the
// statements and transactions run on it, and what a commit writes back to the files.
#include "db/paradox/ParadoxBackend.h"

#include "db/RuntimeError.h"
#include "db/SqlText.h"
#include "db/TableNames.h"
#include "db/paradox/ParadoxCommit.h"
#include "db/paradox/ParadoxLayout.h"
#include "db/paradox/ParadoxLocks.h"
#include "db/paradox/ParadoxTr.h"
#include "db/paradox/PrivateCopy.h"
#include "db/paradox/PrivateFolder.h"
#include "db/paradox/TableWriter.h"
#include "db/sqlite/SqliteBackend.h"
#include "db/sqlite/SqliteStatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tables the tool reads and writes, and which of them it writes.
struct KnownTable {
    const char* name;
    bool target;
};
const KnownTable kTables[] = {
    {kReductionTable.data(), false},
    {kItemTable.data(), false},
    {kMasterTable.data(), true},
    {kAnalyticTable.data(), true},
};

bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QStringView skipBlanks(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.mid(i);
}

} // namespace

// The rows of one source query, read from the engine's cursor, with the Paradox kind and file
// named in the column types that declared fields refuse.
class ParadoxCursor final : public Cursor {
public:
    ParadoxCursor(ParadoxBackend& owner, std::unique_ptr<Cursor> inner)
        : Cursor(owner), m_inner(std::move(inner)), m_columns(m_inner->columns()) {
        ++owner.m_openCursors;
        for (ColumnInfo& column : m_columns) {
            QString kind;
            QString table;
            if (paradoxDeclaredKind(column.typeName, &kind, &table)) {
                QString file = table + QStringLiteral(".DB");
                for (const auto& known : owner.m_tables)
                    if (known.name == table && !known.file.isEmpty())
                        file = QFileInfo(known.file).fileName();
                column.typeName = Paradox::tr("a %1 field of %2").arg(kind, file);
            }
        }
    }
    ~ParadoxCursor() override { release(); }

    const std::vector<ColumnInfo>& columns() const override { return m_columns; }
    bool eof() const override { return !attached() || !m_inner || m_inner->eof(); }
    void next() override {
        if (!eof())
            m_inner->next();
    }
    bool isNull(int column) const override { return m_inner->isNull(column); }
    QString text(int column) const override { return m_inner->text(column); }
    qint32 integer(int column) const override { return m_inner->integer(column); }
    QDateTime dateTime(int column) const override { return m_inner->dateTime(column); }

protected:
    void releaseResources() override {
        m_inner.reset();
        static_cast<ParadoxBackend*>(owner())->cursorClosed();
    }

private:
    std::unique_ptr<Cursor> m_inner;
    std::vector<ColumnInfo> m_columns;
};

ParadoxBackend::ParadoxBackend(const QStringList& params) : m_params(params) {
    for (const KnownTable& known : kTables) {
        Table table;
        table.name = QString::fromLatin1(known.name);
        table.target = known.target;
        m_tables.push_back(table);
    }
}

ParadoxBackend::~ParadoxBackend() {
    close();
}

QString ParadoxBackend::folder(const QStringList& params) {
    return standardFolder(params);
}

bool ParadoxBackend::isOpen() const {
    return m_engine != nullptr && m_engine->isOpen();
}

ParadoxBackend::FileStamp ParadoxBackend::stampOf(const QString& file) {
    FileStamp stamp;
    struct stat info {};
    if (!file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &info) == 0) {
        stamp.inode = info.st_ino;
        stamp.size = info.st_size;
        stamp.mtimeNs = (long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    }
    return stamp;
}

void ParadoxBackend::open() {
    if (isOpen())
        return;
    m_folder = folder(m_params);
    if (!QFileInfo(m_folder).isDir())
        throw RuntimeError(Paradox::tr("The database directory %1 does not exist").arg(m_folder));
    // The engine's copy lives in a file, so the page cache and not the data bounds memory.
    QString base = qEnvironmentVariable("TMPDIR");
    if (base.isEmpty() || !QFileInfo(base).isDir())
        base = QStringLiteral("/var/tmp");
    // A killed run could not remove its copy; the next one does.
    removeLeftoverPrivateFolders(base);
    m_temp = std::make_unique<QTemporaryDir>(
        base + QLatin1Char('/') + QLatin1String(kPrivateFolderPrefix) + QStringLiteral("XXXXXX"));
    if (!m_temp->isValid()) {
        const QString why = m_temp->errorString();
        m_temp.reset();
        throw RuntimeError(Paradox::tr("Cannot make a temporary folder in %1: %2").arg(base, why));
    }
    m_tempLock = lockPrivateFolder(m_temp->path());
    const QString engineFile = m_temp->filePath(kDatabaseFileName);
    try {
        if (sqlite3_open_v2(QFile::encodeName(engineFile).constData(), &m_loader,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw RuntimeError(Paradox::tr("Cannot create %1").arg(engineFile));
        sqlite3_busy_timeout(m_loader, 5000);
        // A copy made again on every opening: a crash loses nothing worth a flush, and the
        // tables are loaded into new pages, which a journal in memory does not copy.
        execOnCopy(m_loader, QStringLiteral("PRAGMA journal_mode=MEMORY"));
        execOnCopy(m_loader, QStringLiteral("PRAGMA synchronous=OFF"));
        createWrittenRecord(m_loader);
        for (Table& table : m_tables)
            table.file.clear();
        loadTables(true);
        m_engine =
            std::make_unique<SqliteBackend>(QStringList{QStringLiteral("PATH=") + m_temp->path()});
        m_engine->setDayPattern(m_pattern);
        // Syncing the copy would only write the loaded tables to disk, for nothing.
        m_engine->setThrowaway(true);
        m_engine->open();
    } catch (...) {
        m_engine.reset();
        if (m_loader != nullptr) {
            sqlite3_close(m_loader);
            m_loader = nullptr;
        }
        m_temp.reset();
        releaseTempLock();
        throw;
    }
}

void ParadoxBackend::releaseTempLock() {
    if (m_tempLock >= 0) {
        ::close(m_tempLock);
        m_tempLock = -1;
    }
}

void ParadoxBackend::close() {
    releaseCursors();
    if (m_engine) {
        m_engine->close();
        m_engine.reset();
    }
    if (m_loader != nullptr) {
        sqlite3_close(m_loader);
        m_loader = nullptr;
    }
    m_temp.reset();
    releaseTempLock();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
    m_openCursors = 0;
}

void ParadoxBackend::finishInterruptedCommit() {
    if (!pendingTableReplacement(m_folder))
        return;
    // Under the folder's lock, so that a commit another run is making is never finished twice;
    // while another run holds it, that run finishes its own, or the next locked use does.
    if (m_lockFd >= 0 || *m_runLockHeld) {
        completeTableReplacement(m_folder);
        return;
    }
    int openError = 0;
    const int fd = tryLockFolder(m_folder, &openError);
    if (fd < 0)
        return;
    try {
        completeTableReplacement(m_folder);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

void ParadoxBackend::loadTables(bool all) {
    // A commit cut short between its renames is finished before any table is read.
    finishInterruptedCommit();
    bool changed = false;
    for (Table& table : m_tables) {
        const QString file = findFileNoCase(m_folder, table.name + QStringLiteral(".DB"));
        const FileStamp stamp = stampOf(file);
        if (!all && !m_stale && file == table.file && stamp == table.stamp)
            continue;
        changed = true;
        execOnCopy(m_loader,
                   QStringLiteral("DROP TABLE IF EXISTS %1").arg(quotedIdentifier(table.name)));
        table.file = file;
        table.stamp = stamp;
        table.info = {};
        table.writtenRowid = 0;
        if (file.isEmpty())
            continue;
        execOnCopy(m_loader, QStringLiteral("BEGIN"));
        try {
            table.info = loadParadoxTable(m_loader, file, table.name);
            execOnCopy(m_loader, QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_exec(m_loader, "ROLLBACK", nullptr, nullptr, nullptr);
            table.file.clear();
            throw;
        }
        table.writtenRowid = singleInteger(
            m_loader,
            QStringLiteral("SELECT max(rowid) FROM %1").arg(quotedIdentifier(table.name)));
        if (table.target)
            markWritten(table);
    }
    m_stale = false;
    if (!changed)
        return;
    addSchemaIndexes(m_loader);
    for (const Table& table : m_tables)
        if (table.target && !table.file.isEmpty())
            guardWrittenTable(m_loader, table.name, table.info.fields);
    execOnCopy(m_loader, QStringLiteral("ANALYZE"));
}

void ParadoxBackend::refuseSourceWrite(const QString& sql) const {
    // Every insert of a run passes here, mostly of one beginning: the last one let through is
    // known again at a glance, and the rest is read by hand rather than by a regular expression.
    if (!m_allowedHead.isEmpty() && sql.startsWith(m_allowedHead) &&
        (sql.size() == m_allowedHead.size() || !isNameChar(sql[m_allowedHead.size()])))
        return;
    const QStringView start = skipBlanks(sql);
    QStringView rest = start;
    const auto keyword = [&rest](QLatin1String word) {
        rest = skipBlanks(rest);
        if (!rest.startsWith(word, Qt::CaseInsensitive) || rest.size() == word.size() ||
            !rest[word.size()].isSpace())
            return false;
        rest = rest.mid(word.size());
        return true;
    };
    const auto statement = [&](QLatin1String first, QLatin1String second) {
        rest = start;
        return keyword(first) && (second.isEmpty() || keyword(second));
    };
    if (!statement(QLatin1String("INSERT"), QLatin1String("INTO")) &&
        !statement(QLatin1String("UPDATE"), QLatin1String()) &&
        !statement(QLatin1String("DELETE"), QLatin1String("FROM")))
        return;
    rest = skipBlanks(rest);
    if (rest.startsWith(QLatin1Char('"')))
        rest = rest.mid(1);
    qsizetype length = 0;
    while (length < rest.size() && isNameChar(rest[length]))
        ++length;
    if (length == 0)
        return;
    const QStringView name = rest.left(length);
    for (const Table& table : m_tables) {
        if (table.target && name.compare(table.name, Qt::CaseInsensitive) == 0) {
            m_allowedHead = QStringView(sql).left(name.data() - sql.data() + length).toString();
            return;
        }
    }
    // The engine's copy would take the change and the file never would: say so instead.
    throw RuntimeError(
        Paradox::tr("The tool writes only OrvekMestre and OrvekAnalitico in a folder of "
                    "Paradox tables; %1 is not written")
            .arg(name));
}

bool ParadoxBackend::idle() const {
    return m_openCursors == 0 && !(m_engine && m_engine->inTransaction());
}

void ParadoxBackend::reloadIfIdle() {
    if (!idle())
        return;
    bool changed = m_stale || pendingTableReplacement(m_folder);
    for (const Table& table : m_tables) {
        const QString file = findFileNoCase(m_folder, table.name + QStringLiteral(".DB"));
        changed = changed || file != table.file || stampOf(file) != table.stamp;
    }
    if (!changed)
        return;
    // The engine's connections hold statements and triggers on the tables about to be made
    // again: they are closed around it.
    m_engine->close();
    try {
        loadTables(false);
    } catch (...) {
        m_stale = true;
        m_engine->open();
        throw;
    }
    m_engine->open();
}

void ParadoxBackend::lockFolder() {
    if (m_lockFd >= 0 || *m_runLockHeld)
        return;
    int openError = 0;
    const int fd = tryLockFolder(m_folder, &openError);
    if (fd < 0 && openError != 0)
        throw RuntimeError(folderOpenMessage(m_folder, openError));
    if (fd < 0) {
        throw RuntimeError(
            Paradox::tr("Another run of the tool is working on the tables of %1; try again "
                        "when it has finished")
                .arg(m_folder));
    }
    m_lockFd = fd;
}

void ParadoxBackend::unlockIfIdle() {
    if (m_lockFd >= 0 && idle()) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

void ParadoxBackend::cursorClosed() {
    --m_openCursors;
    unlockIfIdle();
}

void ParadoxBackend::checkWritable(const Table& table) const {
    checkTableWritable(m_folder, table.file, table.info.primaryKeyFields);
}

void ParadoxBackend::writeBack() {
    struct Change {
        Table* table;
        bool whole;      // rewritten from the engine's rows rather than appended to
        long long total; // rows the table holds now
        QString copy;    // the new version, beside the file
    };
    std::vector<Change> changes;
    for (Table& table : m_tables) {
        if (!table.target || table.file.isEmpty())
            continue;
        const QString name = quotedIdentifier(table.name);
        // The new rows take rowids after the last one written; a row added and removed again in
        // the same transaction leaves a gap there, so they are counted, not inferred from the
        // last rowid. The old rows are all rows less the new ones, counted without reading
        // them. When an old row was removed or changed (the triggers of loadTables say so), or
        // the count shows it anyway, the file is written again whole.
        const long long total =
            singleInteger(m_loader, QStringLiteral("SELECT count(*) FROM %1").arg(name));
        const long long added =
            singleInteger(m_loader, QStringLiteral("SELECT count(*) FROM %1 WHERE rowid > %2")
                                        .arg(name)
                                        .arg(table.writtenRowid));
        const bool touched = touchedSinceWritten(m_loader, table.name);
        const bool whole = touched || total - added != table.info.records;
        if (whole || added > 0)
            changes.push_back({&table, whole, total, QString()});
    }
    if (changes.empty())
        return;
    std::vector<std::pair<QString, QString>> copies;
    try {
        for (const Change& change : changes) {
            const Table& table = *change.table;
            checkWritable(table);
            if (stampOf(table.file) != table.stamp) {
                throw RuntimeError(Paradox::tr("%1 was changed by another program during the run; "
                                               "nothing was written to it")
                                       .arg(table.file));
            }
        }
        for (Change& change : changes) {
            const Table& table = *change.table;
            change.copy = change.whole ? writeWholeCopy(table.file, table.info.fields,
                                                        table.info.codePage, m_loader, table.name)
                                       : writeAppendedCopy(table.info, m_loader, table.name,
                                                           table.writtenRowid);
            copies.emplace_back(change.copy, table.file);
        }
        // Both summary tables of one commit are replaced together, or neither is.
        replaceTableFiles(m_folder, copies);
    } catch (...) {
        // Copies whose renames were decided are the marker's to finish; others are dropped.
        if (!pendingTableReplacement(m_folder))
            for (const auto& copy : copies)
                QFile::remove(copy.first);
        // The engine holds rows the files do not: they are copied again before the next use.
        m_stale = true;
        throw;
    }
    for (const Change& change : changes) {
        Table& table = *change.table;
        table.info.records = int(change.total);
        table.writtenRowid =
            singleInteger(m_loader, QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1")
                                        .arg(quotedIdentifier(table.name)));
        table.stamp = stampOf(table.file);
        markWritten(table);
    }
}

void ParadoxBackend::markWritten(const Table& table) {
    recordWritten(m_loader, table.name, table.writtenRowid);
}

void ParadoxBackend::setDayPattern(const DayPattern& pattern) {
    m_pattern = pattern;
    if (m_engine)
        m_engine->setDayPattern(pattern);
}

void ParadoxBackend::execute(const QString& sql, const std::vector<QDate>& params) {
    if (!isOpen())
        throw RuntimeError(Paradox::tr("The database %1 is not open").arg(m_folder));
    if (createParadoxTable(m_folder, sql)) {
        m_stale = true;
        reloadIfIdle();
        return;
    }
    refuseSourceWrite(sql);
    lockFolder();
    const bool autoCommit = !m_engine->inTransaction();
    try {
        reloadIfIdle();
        if (autoCommit) {
            for (const Table& table : m_tables)
                if (table.target)
                    checkWritable(table);
        }
        m_engine->execute(sql, params);
        if (autoCommit)
            writeBack();
    } catch (...) {
        unlockIfIdle();
        throw;
    }
    unlockIfIdle();
}

int ParadoxBackend::rowsPerBoundBatch() const {
    return m_engine != nullptr ? m_engine->rowsPerBoundBatch() : 1;
}

Backend::BoundResult ParadoxBackend::executeBound(std::span<const ShapedRow> rows) {
    if (!isOpen() || !m_engine->inTransaction())
        return Backend::executeBound(rows);
    // The rows up to the first whose shape writes where a run may not: that row's literal
    // text, sent alone, meets the refusal.
    std::size_t allowed = 0;
    for (const StatementShape* checked = nullptr; allowed < rows.size(); ++allowed) {
        if (rows[allowed].shape == checked)
            continue;
        try {
            refuseSourceWrite(rows[allowed].shape->parameterised());
        } catch (const RuntimeError&) {
            break;
        }
        checked = rows[allowed].shape;
    }
    BoundResult result;
    if (allowed > 0) {
        lockFolder();
        try {
            reloadIfIdle();
            result = m_engine->executeBound(rows.first(allowed));
        } catch (...) {
            unlockIfIdle();
            throw;
        }
        unlockIfIdle();
    }
    if (allowed < rows.size() && result.executed == qsizetype(allowed))
        result.rejectionFound = true;
    return result;
}

std::unique_ptr<Cursor> ParadoxBackend::openCursor(const QString& sql,
                                                   const std::vector<QDate>& params) {
    if (!isOpen())
        throw RuntimeError(Paradox::tr("The database %1 is not open").arg(m_folder));
    lockFolder();
    try {
        reloadIfIdle();
        return std::make_unique<ParadoxCursor>(*this, m_engine->openCursor(sql, params));
    } catch (...) {
        unlockIfIdle();
        throw;
    }
}

void ParadoxBackend::startTransaction() {
    if (!isOpen())
        throw RuntimeError(Paradox::tr("The database %1 is not open").arg(m_folder));
    lockFolder();
    try {
        reloadIfIdle();
        // Refused before any row is written, not at the first commit.
        for (const Table& table : m_tables)
            if (table.target)
                checkWritable(table);
        m_engine->startTransaction();
    } catch (...) {
        unlockIfIdle();
        throw;
    }
}

void ParadoxBackend::commit() {
    m_engine->commit();
    try {
        writeBack();
    } catch (...) {
        unlockIfIdle();
        throw;
    }
    unlockIfIdle();
}

void ParadoxBackend::rollback() {
    m_engine->rollback();
    unlockIfIdle();
}

bool ParadoxBackend::inTransaction() const {
    return m_engine && m_engine->inTransaction();
}

bool ParadoxBackend::hasObject(const QString& name) {
    return !findFileNoCase(folder(m_params), name + QStringLiteral(".DB")).isEmpty();
}

std::unique_ptr<RunLock> ParadoxBackend::lockRun(const RunLockWait& wait) {
    const QString dir = m_folder.isEmpty() ? folder(m_params) : m_folder;
    return waitForRunLock(wait, dir, [this, dir]() -> std::unique_ptr<RunLock> {
        int openError = 0;
        const int fd = tryLockFolder(dir, &openError);
        if (fd < 0 && openError != 0)
            throw RuntimeError(folderOpenMessage(dir, openError));
        if (fd < 0)
            return nullptr;
        return folderRunLock(fd, m_runLockHeld);
    });
}
