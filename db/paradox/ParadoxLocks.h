// The locks around a folder of Paradox tables: the folder's flock, which keeps other runs of the
// tool out, and the legacy programs' lock files, which keep the tool from writing.
#pragma once

#include "db/Backend.h"

#include <QString>
#include <memory>

// Takes the flock on folder without waiting: the descriptor that holds it (close it to
// release), or -1 when another process holds it. When the folder cannot be opened, -1 with
// *openError set to the system's error (0 otherwise).
int tryLockFolder(const QString& folder, int* openError);

// The message for a folder that cannot be opened to lock it, errno `error`.
QString folderOpenMessage(const QString& folder, int error);

// A RunLock over the flock that fd holds; *held is true while the lock lives.
std::unique_ptr<RunLock> folderRunLock(int fd, std::shared_ptr<bool> held);

// Throws RuntimeError naming the lock file when a legacy Paradox program shows that it uses the
// folder (PDOXUSRS.LCK, PDOXUSRS.NET) or the table file (<table>.LCK), and naming the table
// when it is keyed (a primary index the tool cannot keep exact). file may be empty: only the
// folder is checked then.
void checkTableWritable(const QString& folder, const QString& file, int primaryKeyFields);
