#!/usr/bin/env bash
# The window program started where there is no display, as from a scheduler or a remote shell:
# one sentence on standard error and status 1, in the messages' language, whatever display
# variable is missing or names nothing that answers.
# Usage: window_without_display.sh ORVEK_PROGRAM
set -uo pipefail
program=$(realpath "$1")
failed=0
english="Orvek: there is no graphical display to open the window on (DISPLAY or WAYLAND_DISPLAY); orvek-cli runs the same export without one."

# environment (besides the removed display and locale variables), then the expected text
check() {
    local expected=$2 out err status
    out=$(mktemp) err=$(mktemp)
    (cd "$(mktemp -d)" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LC_ALL \
        -u LC_MESSAGES -u LANG -u LANGUAGE $1 "$program" >"$out" 2>"$err")
    status=$?
    if [ "$status" -ne 1 ] || [ "$(cat "$err")" != "$expected" ] || [ -s "$out" ]; then
        echo "FAIL under '$1': status $status, standard error:"
        cat "$err"
        failed=1
    fi
    rm -f "$out" "$err"
}

check "LC_ALL=C.UTF-8" "$english"
check "LANG=en_US.UTF-8 DISPLAY=:9431" "$english"
check "LANG=en_US.UTF-8 WAYLAND_DISPLAY=orvek-no-such-display" "$english"
check "LANG=pt_BR.UTF-8" "Orvek: não há tela gráfica em que abrir a janela (DISPLAY ou WAYLAND_DISPLAY); o orvek-cli faz a mesma exportação sem tela."

[ $failed -eq 0 ] && echo "one sentence and status 1 without a display"
exit $failed
