#!/usr/bin/env bash
# The files a desktop and a packager read: the menu entry, the software centre's description and
# the manual pages pass their validators, and each one that states the version states this one.
# Usage: desktop_files_test.sh SOURCE_DIR VERSION
set -euo pipefail
src=$1 version=$2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

desktop-file-validate "$src/app/orvek.desktop" || fail "orvek.desktop is not a valid desktop entry"
appstreamcli validate --no-net "$src/app/br.com.vendrake.Orvek.metainfo.xml" ||
    fail "the AppStream metainfo is refused"
# A Brazilian desktop shows the entry in Portuguese.
for key in 'Name\[pt_BR\]' 'Comment\[pt_BR\]'; do
    grep -q "^$key=." "$src/app/orvek.desktop" || fail "orvek.desktop has no $key"
done
# The package's description names every kind of data the tool reads.
for kind in Paradox SQLite Firebird ODBC; do
    grep -q "$kind" <(sed -n '/CPACK_DEBIAN_PACKAGE_DESCRIPTION/,/")/p' "$src/packaging/Packaging.cmake") ||
        fail "the package description does not name $kind"
done

for page in "$src"/docs/man/*.1; do
    # man prints groff's complaints (an unknown macro, a line it cannot fit) on standard error.
    complaints=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l -Tutf8 "$page" 2>&1 >/dev/null)
    [ -z "$complaints" ] || fail "$(basename "$page") renders with complaints: $complaints"
    grep -q "^\.TH .* \"Orvek $version\"" "$page" || fail "$(basename "$page") is not of Orvek $version"
done

grep -q "<release version=\"$version\"" "$src/app/br.com.vendrake.Orvek.metainfo.xml" ||
    fail "the metainfo's releases do not list $version"
head -n 1 "$src/packaging/changelog" | grep -q "^orvek ($version) " ||
    fail "the changelog's last entry is not $version: $(head -n 1 "$src/packaging/changelog")"

[ $failed -eq 0 ] && echo "desktop entry, metainfo, manual pages and changelog agree on $version"
exit $failed
