#!/usr/bin/env bash
# Cross-compiles the extended-value reader (export/ExtendedDecimal.*) and its test for aarch64,
# whose long double is 128 bits wide, and runs the test under qemu-user: the values read there
# must be the x86 extended type's to the last bit. Needs g++-aarch64-linux-gnu and qemu-user
# (install-deps.sh does not install them); GoogleTest is built from Debian's sources.
# The rest of the tool needs Qt for arm64, which this does not build.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-aarch64
mkdir -p "$out"
cxx=aarch64-linux-gnu-g++
gtest=/usr/src/googletest/googletest
flags=(-std=c++20 -O2 -Wall -Wextra -I. -I"$gtest/include" -I"$gtest")
if [ ! -e "$out/gtest.o" ]; then
    "$cxx" "${flags[@]}" -c "$gtest/src/gtest-all.cc" -o "$out/gtest.o"
    "$cxx" "${flags[@]}" -c "$gtest/src/gtest_main.cc" -o "$out/gtest_main.o"
fi
"$cxx" "${flags[@]}" export/ExtendedDecimal.cpp tests/extended_decimal_test.cpp \
    "$out/gtest.o" "$out/gtest_main.o" -pthread -static -o "$out/extended_decimal_test"
qemu-aarch64 "$out/extended_decimal_test" "$@"
