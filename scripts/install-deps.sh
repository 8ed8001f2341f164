#!/usr/bin/env bash
# Installs the Debian packages the tool needs. Non-interactive and idempotent: packages already
# present are left alone.
#   install-deps.sh run    building Orvek and orvek-cli and running them on every back-end's
#                          client side: compilers, Qt, SQLite, pxlib, the Firebird client and the
#                          Qt SQL drivers
#   install-deps.sh test   (the default) the above, and what the tests and the package check
#                          use: the database servers, GoogleTest, Xvfb, clang-format, clang
#                          with libFuzzer (scripts/fuzz.sh), lintian, the validators of the
#                          desktop files and manual pages, and poppler-utils, whose pdftotext
#                          reads the Mapa Resumo back
set -euo pipefail

mode=${1:-test}
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-l10n-tools
  libqt6sql6-ibase libqt6sql6-odbc tdsodbc
  libsqlite3-dev sqlite3 firebird-dev pxlib-dev unixodbc-dev
)
test_packages=(
  clang-format libgtest-dev qt6-base-private-dev
  libqt6sql6-sqlite
  clang libclang-rt-dev
  unixodbc odbc-postgresql postgresql
  firebird3.0-server firebird3.0-utils
  xvfb xauth poppler-utils
  file lintian desktop-file-utils appstream man-db
)
case $mode in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ "$mode" = test ]; then
  # Firebird asks for its SYSDBA password through debconf; answer it up front.
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password plumtrove" |
    $sudo debconf-set-selections
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
