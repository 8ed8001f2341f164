#!/usr/bin/env bash
# The test command: installs what is missing, builds everything, starts the database servers
# the tests use, runs every test (the Debian package among them: built, unpacked into a scratch
# root and checked with lintian), runs them again built with the sanitizers
# (scripts/test-sanitized.sh), runs each fuzz target for 60 seconds (scripts/fuzz.sh) and stops
# the servers again.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
# Unformatted code fails the command before any test runs.
scripts/check-format.sh

servers=$(mktemp -d /tmp/orvek-test-XXXXXX)
trap 'scripts/test-servers.sh stop "$servers"; rm -rf "$servers"' EXIT
scripts/test-servers.sh start "$servers"
# shellcheck disable=SC1091
source "$servers/env"
ctest --test-dir build --output-on-failure "$@"
# The same suite again under AddressSanitizer and UBSan, on the same servers, and each fuzz
# target for a minute; each prints how long it took.
SECONDS=0
scripts/test-sanitized.sh "$@"
echo "sanitized build and tests: ${SECONDS}s"
SECONDS=0
scripts/fuzz.sh 60
echo "fuzz targets: ${SECONDS}s"
