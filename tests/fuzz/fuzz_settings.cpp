// The settings file reader (Vendrake.ini) over any bytes: any text, encoding or line length
// gives settings or the defaults, never a crash.
#include "FuzzFile.h"
#include "db/ConnectionSettings.h"
#include "db/RuntimeError.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzFile file(data, size);
    if (file.path().isEmpty())
        return 0;
    try {
        const ConnectionSettings settings = readConnectionSettings(file.path());
        (void)settings;
    } catch (const RuntimeError&) {
    }
    return 0;
}
