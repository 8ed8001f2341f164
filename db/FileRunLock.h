// A run lock kept by the operating system on a file beside a file database, for back-ends
// whose database is a file or a folder of files.
#pragma once

#include "db/Backend.h"

#include <QString>
#include <memory>

// Takes an exclusive lock on lockFile (created, empty, when missing, and left in place: removing
// it could let two runs lock two different files of that name), waiting as RunLockWait says.
// The lock belongs to this open file, not to the process, so two connections of one process
// exclude each other too; the system drops it when the process ends, however it ends. Throws
// RuntimeError naming the folder when the file cannot be created there, or the file when it
// cannot be opened or locked, and saying that another run is writing when the wait runs out.
// `where` names the database in that last message.
std::unique_ptr<RunLock> lockRunFile(const QString& lockFile, const QString& where,
                                     const RunLockWait& wait);
