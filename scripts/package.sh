#!/usr/bin/env bash
# Builds the packages from the release presets and lists what they hold: the
# Debian package (cpack -G DEB), checked with lintian when it is installed,
# the ZIP of riruride.exe (MinGW-w64) and the Windows installer of the same
# files (scripts/build_msi.sh, wixl). Fails when a package lacks a file
# it must ship or lintian reports an error or a warning; a package whose
# tools are missing is skipped with the reason. Reports in the tests' form:
# "PASS <package>", "FAIL <package>: <why>", "SKIP <package>: <why>", then
# "N passed, M failed, K skipped".
set -uo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
listing=$(mktemp)
unpacked=$(mktemp -d)
trap 'rm -rf "$listing" "$unpacked"' EXIT
passed=0 failed=0 skipped=0

# Fails unless the listing has a line ending in each argument.
require_entries() {
  local entry
  for entry in "$@"; do
    if ! grep -q -- "$entry\$" "$listing"; then
      echo "the package lacks $entry"
      return 1
    fi
  done
}

debian_package() {
  cmake --preset release &&
    cmake --build --preset release --parallel "$jobs" &&
    rm -f build-release/riruride_*.deb &&
    cpack --preset release || return 1
  local deb
  deb=$(echo build-release/riruride_*.deb)
  dpkg-deb --info "$deb" && dpkg-deb --contents "$deb" | tee "$listing" &&
    require_entries ./usr/bin/riruride ./usr/share/man/man1/riruride.1.gz \
      ./usr/share/doc/riruride/README.md ./usr/share/doc/riruride/examples/sample.svg \
      ./usr/share/doc/riruride/changelog.gz ./usr/share/doc/riruride/copyright &&
    require_doc_links usr/share/doc/riruride dpkg-deb -x "$deb" "$unpacked" &&
    deb_built=$deb
}

# Unpacks the package (the command that does it, then the package) into a
# folder of its own and fails unless every link of the documents in the
# folder DOCS of it leads to a file there.
require_doc_links() {
  local docs=$1
  shift
  rm -rf "${unpacked:?}"/* && "$@" && python3 tests/install/doc_links.py "$unpacked/$docs"
}

# lintian's errors and warnings fail the package; its notes (I:) are shown.
debian_lintian() {
  local report
  report=$(lintian --display-info "$deb_built" 2>&1)
  printf '%s\n' "$report"
  ! printf '%s\n' "$report" | grep -q '^[EW]: '
}

windows_zip() {
  cmake --preset windows-release &&
    cmake --build --preset windows-release --parallel "$jobs" &&
    rm -f build-win-release/riruride-*.zip &&
    cpack --preset windows-release || return 1
  local zip
  zip=$(echo build-win-release/riruride-*.zip)
  unzip -l "$zip" | tee "$listing" &&
    require_entries /riruride.exe /README.md /LICENSE /CHANGELOG.md /examples/sample.svg &&
    require_doc_links "$(basename "$zip" .zip)" unzip -q "$zip" -d "$unpacked"
}

# The MSI of the ZIP's build folder, which windows_zip has built.
windows_installer() {
  rm -f build-win-release/riruride-*-x64.msi
  local msi
  msi=$(bash scripts/build_msi.sh build-win-release build-win-release) &&
    msiinfo suminfo "$msi" &&
    msiextract --list "$msi" | tee "$listing" &&
    require_entries Programs/riruride/riruride.exe Programs/riruride/README.md \
      Programs/riruride/LICENSE Programs/riruride/CHANGELOG.md \
      Programs/riruride/examples/sample.svg Programs/riruride/settings_changed.exe
}

# check NAME MISSING FUNCTION: runs FUNCTION, or skips NAME when MISSING (the
# tool it lacks) is not empty.
check() {
  if [ -n "$2" ]; then
    echo "SKIP $1: $2"
    skipped=$((skipped + 1))
  elif echo "== $1" && "$3"; then
    echo "PASS $1"
    passed=$((passed + 1))
  else
    echo "FAIL $1: see the output above"
    failed=$((failed + 1))
  fi
}

# Prints what the first tool of the arguments that is missing lacks, each as
# COMMAND DEBIAN-PACKAGE.
missing() {
  while [ $# -gt 0 ]; do
    command -v "$1" >/dev/null || { echo "$1 not found (Debian: $2)"; return; }
    shift 2
  done
}

deb_built=""
check "Debian package" "$(missing dpkg-shlibdeps dpkg-dev)" debian_package
lintian_missing=$(missing lintian lintian)
[ -n "$lintian_missing" ] || [ -n "$deb_built" ] || lintian_missing="no Debian package was built"
check "lintian on the Debian package" "$lintian_missing" debian_lintian
zip_missing=$(missing x86_64-w64-mingw32-g++-posix g++-mingw-w64-x86-64 unzip unzip)
check "Windows ZIP" "$zip_missing" windows_zip
msi_missing=$(missing wixl wixl msiextract msitools)
[ -n "$msi_missing" ] || [ -z "$zip_missing" ] || msi_missing="no Windows ZIP was built"
check "Windows installer" "$msi_missing" windows_installer

echo "$passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
