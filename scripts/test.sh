#!/usr/bin/env bash
# The test command: installs what is missing, builds everything, starts the database servers
# the tests use, runs every test (the Debian package among them: built, unpacked into a scratch
# root and checked with lintian) and stops the servers again.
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
