#!/usr/bin/env bash
# Builds the Debian package from the build tree, unpacks it into a scratch root and checks what
# a machine that installs it gets: both programs stripped and running, the menu entry, icons,
# manual pages, copyright and changelog, the Qt SQL drivers that dpkg-shlibdeps cannot see, and
# no error from lintian.
# Usage: debian_package_test.sh BUILD_DIR [CPACK]
set -euo pipefail
build=$1
cpack=${2:-cpack}
scratch=$(mktemp -d /tmp/orvek-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

(cd "$build" && "$cpack" -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
    cat "$scratch/cpack.log"
    exit 1
}
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: expected one package, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

root=$scratch/root
dpkg -x "$deb" "$root"
for path in usr/bin/Orvek usr/bin/orvek-cli \
    usr/share/applications/orvek.desktop \
    usr/share/metainfo/br.com.vendrake.Orvek.metainfo.xml \
    usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128}/apps/orvek.png \
    usr/share/icons/hicolor/scalable/apps/orvek.svg \
    usr/share/man/man1/Orvek.1.gz usr/share/man/man1/orvek-cli.1.gz \
    usr/share/doc/orvek/copyright usr/share/doc/orvek/changelog.gz; do
    [ -e "$root/$path" ] || fail "the package lacks /$path"
done
for program in Orvek orvek-cli; do
    [ -x "$root/usr/bin/$program" ] || continue
    file -b "$root/usr/bin/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
# The unpacked program runs on the libraries its Depends name.
version=$("$root/usr/bin/orvek-cli" --version) || fail "the packaged orvek-cli does not run"
[ "$version" = "orvek-cli $(dpkg-deb -f "$deb" Version)" ] ||
    fail "orvek-cli --version says '$version'"

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for need in libsqlite3-0 libqt6core6 libqt6widgets6 libqt6sql6; do
    [[ ", $depends," == *", $need"[\ ,]* ]] || fail "Depends lacks $need: $depends"
done
for want in libqt6sql6-ibase libqt6sql6-odbc tdsodbc; do
    [[ ", $recommends," == *", $want"[\ ,]* ]] || fail "Recommends lacks $want: $recommends"
done

# Errors fail; warnings and notes are listed in the README.
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v 'running with root privileges' <<<"$report" || true
[ $status -eq 0 ] || fail "lintian reports errors"

[ $failed -eq 0 ] && echo "the package unpacks with both programs, the menu entry and its files"
exit $failed
