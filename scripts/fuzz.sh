#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in build-fuzz/ and runs each for a
# bounded time (60 seconds unless given), starting from its seed inputs in tests/fuzz/NAME/.
#   fuzz.sh [SECONDS [TARGET...]]
# Inputs that widen the coverage collect in build-fuzz/corpus/NAME (kept between runs, never
# committed by the script). A crash, a leak, undefined behaviour or a run over 10 seconds on one
# input ends the target with its input saved as build-fuzz/crashes/NAME-*: add that file to
# tests/fuzz/NAME/ beside the fix. Prints each target's executions; fails when any target found
# something.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_paradox_table fuzz_settings fuzz_value_text)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVEK_FUZZ=ON -DBUILD_TESTING=OFF -DORVEK_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz --target "${targets[@]}"

mkdir -p build-fuzz/crashes
export ASAN_OPTIONS="detect_leaks=1:suppressions=$root/scripts/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="suppressions=$root/scripts/sanitizers/ubsan.supp:print_stacktrace=1:halt_on_error=1"
failed=0
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    corpus=build-fuzz/corpus/$name
    mkdir -p "$corpus"
    log=build-fuzz/$target.log
    status=0
    # One job, so that the bounded time is the target's alone; the seeds are read, never
    # written.
    "build-fuzz/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/crashes/$name-" \
        "$corpus" "tests/fuzz/$name" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "$target: FOUND A FAULT after ${runs:-?} executions (exit $status); see $log" >&2
        grep -m 5 -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" >&2 || true
    else
        echo "$target: ${runs:-?} executions in ${seconds}s, nothing found"
    fi
done
exit $failed
