#!/usr/bin/env bash
# A fault campaign on a folder of Paradox tables, with the built orvek-cli:
#   kill     kill -9 at random moments of a run (40 times); after each the folder must hold
#            whole tables, and a run then completes it to the same rows as a run never killed
#   diskfull the folder on a small tmpfs, filled to leave less and less room (root only); a
#            failed run must say "no space left on the disk", leave whole tables and no copy
#   damage   source tables with a looping or broken block chain, cut at each block boundary:
#            each run must be refused as damage, within seconds, and change nothing
# After every case: every table passes an independent check (in Python below, not the tool's
# own reader), no NAME.DB.orvek-new and no private copy in $TMPDIR is left.
#   paradox-campaign.sh [kill|diskfull|damage|all] [KILLS]
# ORVEK_CLI names the program (default build/cli/orvek-cli). Prints a line per part with its
# figures; exits non-zero on the first case that breaks a rule.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cli=${ORVEK_CLI:-$root/build/cli/orvek-cli}
part=${1:-all}
kills=${2:-40}
work=$(mktemp -d /tmp/orvek-campaign-XXXXXX)
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
mounted=()
cleanup() {
    for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
# The demonstration's printers write rates with a decimal comma: the runs read them under
# Brazilian settings (Qt takes them from the name; the system need not have the locale).
brazil=(env LC_ALL=pt_BR.UTF-8)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Independent check of every .DB in a folder: the header's sizes, the block chain (each block
# inside the file, met once) and the record count; no .orvek-new or commit marker left (unless
# the second argument is "killed": a killed commit leaves them for the next run to finish).
# Prints "rows NAME=N".
check() {
    python3 - "$1" "${2:-}" <<'PY'
import os, struct, sys
folder, killed = sys.argv[1], sys.argv[2] == 'killed'
bad = []
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    if name.endswith('.orvek-new') or name.endswith('.orvek-commit'):
        if not killed:
            bad.append(f'{name} left behind')
        continue
    if not name.upper().endswith('.DB'):
        continue
    data = open(path, 'rb').read()
    if len(data) < 0x78:
        bad.append(f'{name}: {len(data)} bytes'); continue
    record, header = struct.unpack_from('<HH', data, 0)
    block_size = data[5] * 1024
    records = struct.unpack_from('<i', data, 6)[0]
    blocks, first = struct.unpack_from('<HH', data, 0x0C)
    fields = struct.unpack_from('<H', data, 0x21)[0]
    lengths = [data[0x78 + 2 * i + 1] if data[0x78 + 2 * i] != 0x17 else 17 for i in range(fields)]
    if sum(lengths) != record:
        bad.append(f'{name}: record {record} != fields {sum(lengths)}')
    if header + blocks * block_size > len(data):
        bad.append(f'{name}: {blocks} blocks beyond {len(data)} bytes')
        continue
    seen, count, b = set(), 0, first
    while b:
        if b in seen or b > blocks:
            bad.append(f'{name}: chain reaches block {b} again or past {blocks}'); break
        seen.add(b)
        nxt, _, last = struct.unpack_from('<HHh', data, header + (b - 1) * block_size)
        count += last // record + 1
        b = nxt
    if count != records:
        bad.append(f'{name}: blocks hold {count} records, header {records}')
    print(f'rows {name}={records}')
if bad:
    print('\n'.join(bad), file=sys.stderr)
    sys.exit(1)
PY
}

leftovers() {
    local left
    left=$(find "$TMPDIR" -maxdepth 1 -name 'orvek-paradox-*' | wc -l)
    echo "$left"
}

fresh() { # DIR: a copy of the demonstration folder
    rm -rf "$1"
    cp -a "$work/base" "$1"
    sed -i "s|^Caminho=.*|Caminho=$1|" "$1/Vendrake.ini"
}

run() { # DIR [timeout]: runs the export there; prints the status
    local status=0
    (cd "$1" && timeout -k 5 "${2:-600}" "${brazil[@]}" "$cli" export --inicio "$from" --final "$to" --quiet \
        >"$work/out" 2>"$work/err") || status=$?
    echo "$status"
}

made=$(cd "$work" && LC_ALL=C "$cli" demo --paradox "$work/base" 2>&1)
range=$(sed -n 's/.*from \([0-9-]*\) to \([0-9-]*\)\..*/\1 \2/p' <<<"$made")
from=${range% *}
to=${range#* }
[ -n "$from" ] || fail "the demonstration's days"

# A run never killed: its rows are what every other case must end with.
fresh "$work/reference"
start=$(date +%s%N)
status=$(run "$work/reference")
took=$((($(date +%s%N) - start) / 1000000))
[ "$status" -eq 0 ] || [ "$status" -eq 3 ] || fail "the reference run ended with $status: $(cat "$work/err")"
reference=$(check "$work/reference")

if [ "$part" = kill ] || [ "$part" = all ]; then
    whole=0
    for i in $(seq 1 "$kills"); do
        dir=$work/kill
        fresh "$dir"
        (cd "$dir" && exec "${brazil[@]}" "$cli" export --inicio "$from" --final "$to" --quiet >/dev/null 2>&1) &
        pid=$!
        sleep "$(awk -v ms="$((RANDOM * took / 32768))" 'BEGIN { printf "%.3f", ms / 1000 }')"
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        check "$dir" killed >/dev/null || fail "kill $i: a table is not whole"
        status=$(run "$dir")
        [ "$status" -eq 0 ] || [ "$status" -eq 3 ] || fail "kill $i: the next run ended with $status: $(cat "$work/err")"
        [ "$(check "$dir")" = "$reference" ] || fail "kill $i: the rerun's rows differ"
        whole=$((whole + 1))
    done
    # The killed runs' private copies: a run removes those older than ten seconds.
    left=$(leftovers)
    sleep 11
    status=$(run "$dir")
    [ "$(leftovers)" -eq 0 ] || fail "kill: $(leftovers) private copies outlived the next run"
    echo "kill: $whole of $kills runs killed with -9 (up to ${took} ms in) left whole tables; each rerun completed them; the $left private copies they left were removed by the next run"
fi

if [ "$part" = diskfull ] || [ "$part" = all ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "diskfull: skipped (mounting a tmpfs needs root)"
    else
        size=$(du -sb "$work/base" | cut -f1)
        refused=0
        succeeded=0
        for step in $(seq 0 16384 $((768 * 1024))); do
            dir=$work/full-$step
            mkdir -p "$dir"
            mount -t tmpfs -o size=$((size + 1024 * 1024)) tmpfs "$dir"
            mounted+=("$dir")
            cp -a "$work/base/." "$dir/"
            sed -i "s|^Caminho=.*|Caminho=$dir|" "$dir/Vendrake.ini"
            # Fill all but `step` bytes.
            dd if=/dev/zero of="$dir/filler" bs=4096 2>/dev/null || true
            truncate -s "-$step" "$dir/filler" 2>/dev/null || rm -f "$dir/filler"
            status=$(run "$dir")
            if [ "$status" -eq 0 ] || [ "$status" -eq 3 ]; then
                succeeded=$((succeeded + 1))
            else
                grep -q "no space left on the disk\|sem espaço" "$work/err" ||
                    fail "disk full with $step bytes left: $(cat "$work/err")"
                refused=$((refused + 1))
            fi
            rm -f "$dir/filler"
            check "$dir" >/dev/null || fail "disk full with $step bytes left: a table is not whole"
            [ "$(leftovers)" -eq 0 ] || fail "disk full with $step bytes left: a private copy is left"
            umount "$dir"
            unset 'mounted[-1]'
        done
        echo "diskfull: $refused runs stopped by a full disk said so and left whole tables; $succeeded had room"
    fi
fi

if [ "$part" = damage ] || [ "$part" = all ]; then
    cases=0
    damage() { # NAME PYTHON: damages BR_ITENS_RZ.DB or BR_REDUCAOZ.DB in a fresh folder, runs
        local dir=$work/damage
        fresh "$dir"
        python3 -c "$2" "$dir"
        local before
        before=$(cd "$dir" && sha256sum ./*)
        local start status
        start=$(date +%s)
        status=$(run "$dir" 30)
        [ "$status" -eq 1 ] || fail "$1: the run ended with $status"
        grep -q "the table is damaged or not a Paradox table" "$work/err" || fail "$1: $(cat "$work/err")"
        [ $(($(date +%s) - start)) -lt 10 ] || fail "$1: the refusal took too long"
        [ "$(cd "$dir" && sha256sum ./*)" = "$before" ] || fail "$1: the folder changed"
        [ "$(leftovers)" -eq 0 ] || fail "$1: a private copy is left"
        cases=$((cases + 1))
    }
    lib='import struct, sys, os
p = os.path.join(sys.argv[1], "BR_ITENS_RZ.DB")
d = bytearray(open(p, "rb").read())
header = struct.unpack_from("<H", d, 2)[0]; size = d[5] * 1024
blocks = struct.unpack_from("<H", d, 0x0C)[0]
def at(b): return header + (b - 1) * size
'
    damage "a block pointing to itself" "$lib
struct.pack_into('<H', d, at(1), 1); open(p, 'wb').write(d)"
    damage "the last block pointing back to the first" "$lib
struct.pack_into('<H', d, at(blocks), 1); open(p, 'wb').write(d)"
    damage "a block unlinked from the chain" "$lib
struct.pack_into('<H', d, at(2), 0); open(p, 'wb').write(d)"
    blocks=$(python3 -c "import struct; d=open('$work/base/BR_REDUCAOZ.DB','rb').read(); print(struct.unpack_from('<H', d, 0x0C)[0])")
    for cut in $(seq 1 "$blocks"); do
        damage "BR_REDUCAOZ.DB cut $cut blocks short" "import struct, sys, os
p = os.path.join(sys.argv[1], 'BR_REDUCAOZ.DB'); d = open(p, 'rb').read()
open(p, 'wb').write(d[:len(d) - $cut * d[5] * 1024])"
    done
    echo "damage: $cases damaged tables refused as damage within seconds, the folder unchanged"
fi
