// The Standard profile over a folder of Paradox tables (BR_REDUCAOZ.DB and the others), with
// SQLite as the engine that runs the tool's SQL.
#pragma once

#include "db/Backend.h"
#include "db/DayPattern.h"
#include "db/paradox/ParadoxLayout.h"

#include <QStringList>
#include <memory>
#include <sys/types.h>
#include <vector>

class QTemporaryDir;
class SqliteBackend;
struct sqlite3;

// The folder's tables are copied into a private SQLite database in a temporary file (TMPDIR,
// else /var/tmp) when the connection opens, and copied again whenever a file changed while no
// query is open and no transaction runs. The SQL runs there, through the SQLite back-end, with
// the indexes of the SQLite schema. Each commit then writes what it changed in OrvekMestre and
// OrvekAnalitico to their .DB files: new rows appended, or the file written whole when old rows
// were removed or changed; both files replaced together, crash-safely (a commit cut short
// between the two replacements is completed by the next opening or use of the folder). The
// source tables are never written.
//
// While a query is open or a transaction runs, the folder is locked (flock) against other runs
// of the tool. Before writing, the lock files of the legacy programs are looked for
// (PDOXUSRS.LCK, PDOXUSRS.NET, <table>.LCK): while one is there, nothing is written.
class ParadoxBackend final : public Backend {
public:
    explicit ParadoxBackend(const QStringList& params);
    ~ParadoxBackend() override;

    // The folder of the tables: PATH=, or the working directory without one.
    static QString folder(const QStringList& params);

    Engine engine() const override { return Engine::Paradox; }
    // Throws RuntimeError naming the folder or the table that cannot be read.
    void open() override;
    void close() override;
    bool isOpen() const override;
    void setDayPattern(const DayPattern& pattern) override;
    // Also takes "CREATE TABLE name (column TYPE, ...)" with the types of schema/paradox.sql,
    // which creates name.DB in the folder.
    void execute(const QString& sql, const std::vector<QDate>& params) override;
    // Inside a transaction, rows are bound on the engine's copy as there; otherwise each row
    // goes as its literal text, written back at once.
    int rowsPerBoundBatch() const override;
    BoundResult executeBound(std::span<const ShapedRow> rows) override;
    std::unique_ptr<Cursor> openCursor(const QString& sql,
                                       const std::vector<QDate>& params) override;
    void startTransaction() override;
    void commit() override;
    void rollback() override;
    bool inTransaction() const override;
    // Whether the folder holds name.DB, matched without regard to case.
    bool hasObject(const QString& name) override;
    // An flock on the folder for the whole run; the run's own queries and transactions then
    // work under it.
    std::unique_ptr<RunLock> lockRun(const RunLockWait& wait) override;

private:
    friend class ParadoxCursor;

    struct FileStamp {
        ino_t inode = 0;
        off_t size = -1;
        long long mtimeNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Table {
        QString name;
        QString file; // empty while the folder has no such table
        FileStamp stamp;
        ParadoxTableInfo info;
        bool target = false;
        long long writtenRowid = 0; // the last temporary row the file holds
    };

    static FileStamp stampOf(const QString& file);
    void loadTables(bool all);
    void releaseTempLock();
    void reloadIfIdle();
    bool idle() const;
    void lockFolder();
    void unlockIfIdle();
    void cursorClosed();
    // Throws when a table the run would write is in another program's use or keyed.
    void checkWritable(const Table& table) const;
    // Writes what the last commit changed in the summary tables to their files: the new rows
    // appended, or the file written whole when old rows were removed or changed; both files in
    // one crash-safe replacement.
    void writeBack();
    // Records in the engine's copy that table's file holds its rows up to writtenRowid.
    void markWritten(const Table& table);
    // Completes the renames of a commit that a crash cut short (replaceTableFiles' marker).
    void finishInterruptedCommit();
    // Throws when sql writes a table other than the two summary tables.
    void refuseSourceWrite(const QString& sql) const;

    QStringList m_params;
    DayPattern m_pattern;
    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_temp;
    sqlite3* m_loader = nullptr;
    std::unique_ptr<SqliteBackend> m_engine;
    std::vector<Table> m_tables;
    int m_openCursors = 0;
    int m_lockFd = -1;
    // Held on the private folder while it exists (see PrivateFolder.h).
    int m_tempLock = -1;
    bool m_stale = false;
    // The beginning, up to the table's name, of the last statement refuseSourceWrite let by.
    mutable QString m_allowedHead;
    std::shared_ptr<bool> m_runLockHeld = std::make_shared<bool>(false);
};
