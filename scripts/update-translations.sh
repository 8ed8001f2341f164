#!/usr/bin/env bash
# Gathers every translatable message of both programs into translations/*.ts, keeping the
# translations already written; new texts are left unfinished (shown in English) until
# translated, e.g. with Qt Linguist (linguist translations/orvek_pt_BR.ts).
# Same as: cmake --build build --target update_translations
set -euo pipefail
cd "$(dirname "$0")/.."
# Qt 6's own lupdate: Debian keeps it off PATH, beside the other Qt 6 host tools.
lupdate="$(qtpaths6 --query QT_HOST_BINS)/lupdate"
"$lupdate" -no-obsolete -locations none -no-ui-lines -extensions cpp,h advice app cli components db export report \
    -ts translations/*.ts
