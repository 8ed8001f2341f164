#!/usr/bin/env bash
# The test suite again, built with AddressSanitizer and UBSan in build-sanitize/: every test
# program runs with reads past a buffer, use after free, leaks, signed overflow, bad casts of
# floats and the like ending it with a report. scripts/test.sh runs this after the normal run,
# with its servers; alone, it starts and stops servers of its own (scripts/test-servers.sh).
#   test-sanitized.sh [CTEST ARGS...]
# Reports that come from libraries we only call (Qt, the database clients) and not from our
# code are suppressed in scripts/sanitizers/*.supp, one entry a reason.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# RelWithDebInfo, like the normal build, so that the optimiser's view of undefined behaviour is
# the one the programs ship with; the benchmarks are left out.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_SANITIZE=ON \
    -DORVEK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-sanitize

if [ -z "${ORVEK_TEST_FIREBIRD_DIR:-}" ]; then
    servers=$(mktemp -d /tmp/orvek-test-XXXXXX)
    trap 'scripts/test-servers.sh stop "$servers"; rm -rf "$servers"' EXIT
    scripts/test-servers.sh start "$servers"
    # shellcheck disable=SC1091
    source "$servers/env"
fi

supp=$root/scripts/sanitizers
export ASAN_OPTIONS="detect_leaks=1:suppressions=$supp/asan.supp${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export UBSAN_OPTIONS="suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
ctest --test-dir build-sanitize --output-on-failure "$@"
