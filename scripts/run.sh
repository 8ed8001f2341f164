#!/usr/bin/env bash
# The run command: installs what building and running the two programs needs (no database
# server, no test tools), builds Orvek and orvek-cli alone in build-release/, makes a
# demonstration folder (./demo) on first use and opens the window there. Without a display it
# summarises the demo's days with orvek-cli instead and prints the summary. It prints one line
# per step and keeps what the tools said in build-release/run.log; it ends with the commands to
# run next.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# A tree of its own, so that it and the test command's build/ never rebuild each other.
build=build-release
mkdir -p "$build"
log=$root/$build/run.log
: >"$log"

# Runs a step with its output in the log; on failure, the log's end and where the rest is.
step() {
    local what=$1
    shift
    printf '%s... ' "$what"
    echo "== $what: $*" >>"$log"
    if "$@" >>"$log" 2>&1 </dev/null; then
        echo done
    else
        echo failed
        echo "The last lines of the log, $log:"
        tail -n 15 "$log" | sed 's/^/  /'
        exit 1
    fi
}

# sudo may ask for a password: the installation keeps the terminal.
printf 'Installing the packages that are missing... '
echo "== install-deps.sh run" >>"$log"
if scripts/install-deps.sh run >>"$log" 2>&1; then
    echo done
else
    echo failed
    echo "The last lines of the log, $log:"
    tail -n 15 "$log" | sed 's/^/  /'
    exit 1
fi
step "Configuring the build in $build/" cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DORVEK_BUILD_BENCH=OFF
step "Building Orvek and orvek-cli" cmake --build "$build" --target Orvek orvek-cli

# The demo's amounts and rates are written as Brazilian printers write them (1.234,56, 18,00),
# which only regional settings with a decimal comma read: the demo runs under Brazil's numbers
# and dates, whatever this machine's are, with the programs' messages in English like these
# lines. env, so that the shell itself does not try the locale.
brazil=(env -u LC_ALL LANG=pt_BR.UTF-8 LC_NUMERIC=pt_BR.UTF-8 LC_TIME=pt_BR.UTF-8
    LC_MESSAGES=C.UTF-8)
cli=$root/$build/cli/orvek-cli
demo=$root/demo
if [ ! -e "$demo/Confeccao.db" ]; then
    step "Making the demonstration folder ./demo" "${brazil[@]}" "$cli" demo "$demo"
fi
# Both programs read ./Vendrake.ini from their working folder.
cd "$demo"
read -r inicio final < <(sqlite3 Confeccao.db \
    "SELECT min(DATA_MOVIMENTO) || ' ' || max(DATA_MOVIMENTO) FROM BR_REDUCAOZ")

next_steps() {
    echo
    echo "Next, from $demo (the window and orvek-cli read ./Vendrake.ini there):"
    echo "  cd $demo"
    echo "  env LC_ALL=pt_BR.UTF-8 $root/$build/app/Orvek"
    echo "  env LC_ALL=pt_BR.UTF-8 $cli export --inicio $inicio --final $final"
    echo "  $cli demo DIR    # another demonstration folder; 'orvek-cli --help' for the rest"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: summarising the demo's days, $inicio to $final, with orvek-cli instead."
    # The summary here; the progress lines go to the log with the rest.
    echo "== orvek-cli export --inicio $inicio --final $final" >>"$log"
    if ! "${brazil[@]}" "$cli" export --inicio "$inicio" --final "$final" 2>>"$log"; then
        echo "The export failed. The last lines of the log, $log:"
        tail -n 15 "$log" | sed 's/^/  /'
        exit 1
    fi
    next_steps
    exit 0
fi
echo "Opening the window in $demo: set the days $inicio to $final and press the button."
next_steps
exec "${brazil[@]}" "$root/$build/app/Orvek"
