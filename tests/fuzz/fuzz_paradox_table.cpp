// The Paradox table reader over any bytes: the header check, then pxlib and the record loop,
// into an SQLite table in memory. A damaged file must end in RuntimeError, never in a read
// past a buffer, undefined behaviour or a loop.
#include "FuzzFile.h"
#include "db/RuntimeError.h"
#include "db/paradox/PrivateCopy.h"

#include <cstddef>
#include <cstdint>
#include <sqlite3.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFile file(data, size);
    if (file.path().isEmpty())
        return 0;
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK)
        return 0;
    try {
        loadParadoxTable(db, file.path(), QStringLiteral("t"));
    } catch (const RuntimeError&) {
    }
    sqlite3_close(db);
    return 0;
}
