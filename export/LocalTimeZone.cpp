/*
 * Sets TZ to the system zone once, unless the environment already names one.
 */
#include "export/LocalTimeZone.h"

#include <cstdlib>
#include <ctime>

void settleLocalTimeZone() {
    if (std::getenv("TZ") == nullptr) {
        ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    }
}
