#!/usr/bin/env bash
# Fails, naming each file, when a tracked C++ file differs from what clang-format makes of it
# under the repository's .clang-format. `scripts/check-format.sh --fix` rewrites them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [[ ${1-} == --fix ]]; then
    clang-format -i -- "${files[@]}"
    exit 0
fi
clang-format --dry-run -Werror -- "${files[@]}" 2>/dev/null || {
    # Name the files rather than repeat every line clang-format would change.
    for file in "${files[@]}"; do
        clang-format --dry-run -Werror -- "$file" >/dev/null 2>&1 || echo "not formatted: $file" >&2
    done
    echo "Run scripts/check-format.sh --fix to format them." >&2
    exit 1
}
