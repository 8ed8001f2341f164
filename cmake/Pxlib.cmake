# pxlib, the library that reads and writes the Paradox tables. The engine goes further than
# pxlib's documented calls: it replaces the document's input and output, shows pxlib one block
# of its block list at a time and lends it a table name while records go in.
# db/paradox/PxlibInternals.h names each internal it relies on and why. The assumptions behind
# them (how pxlib writes a header, how long the table name's place is) were verified with the
# versions listed below only, so another version stops the build here rather than producing a
# program that writes damaged tables. To take a new version: read what PxlibInternals.h and
# Pxlib.cpp assume against its sources, run the Paradox tests, and add it to the list.
set(ORVEK_PXLIB_VERIFIED_VERSIONS 0.6.8)

pkg_check_modules(PXLIB QUIET IMPORTED_TARGET pxlib>=0.6.8)
if(NOT PXLIB_FOUND)
    pkg_check_modules(PXLIB_ANY QUIET pxlib)
    if(PXLIB_ANY_FOUND)
        message(FATAL_ERROR "pxlib ${PXLIB_ANY_VERSION} was found; the Paradox engine needs "
                            "pxlib ${ORVEK_PXLIB_VERIFIED_VERSIONS} (libpxlib-dev).")
    endif()
    message(FATAL_ERROR "pxlib was not found through pkg-config; the Paradox engine needs "
                        "pxlib ${ORVEK_PXLIB_VERIFIED_VERSIONS} (libpxlib-dev).")
endif()
if(NOT PXLIB_VERSION IN_LIST ORVEK_PXLIB_VERIFIED_VERSIONS)
    message(FATAL_ERROR "pxlib ${PXLIB_VERSION} was found; the Paradox engine relies on pxlib "
                        "internals verified with pxlib ${ORVEK_PXLIB_VERIFIED_VERSIONS} only "
                        "(see cmake/Pxlib.cmake and db/paradox/PxlibInternals.h).")
endif()

# The internals' names and types, checked against the header that will be compiled with: the
# same assertions Pxlib.cpp compiles, run now so that a mismatch says what it is before the
# build starts.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_INCLUDES ${PROJECT_SOURCE_DIR} ${PXLIB_INCLUDE_DIRS})
set(CMAKE_REQUIRED_QUIET ON)
string(REPLACE "." "_" _orvek_pxlib_version "${PXLIB_VERSION}")
check_cxx_source_compiles("#include \"db/paradox/PxlibInternals.h\"
int main() { return 0; }" ORVEK_PXLIB_INTERNALS_${_orvek_pxlib_version})
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_QUIET)
if(NOT ORVEK_PXLIB_INTERNALS_${_orvek_pxlib_version})
    message(FATAL_ERROR "pxlib ${PXLIB_VERSION}'s header (paradox.h) lacks an internal the "
                        "Paradox engine relies on, or has it with another type: "
                        "db/paradox/PxlibInternals.h names them; CMakeFiles/CMakeError.log "
                        "(CMakeConfigureLog.yaml from CMake 3.26) shows which assertion "
                        "failed.")
endif()
message(STATUS "pxlib ${PXLIB_VERSION}: the internals the Paradox engine relies on are as assumed")
