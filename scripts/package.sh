#!/usr/bin/env bash
# Builds the packages from the release presets and lists what they hold: the
# Debian package (cpack -G DEB), the ZIP of riruride.exe (MinGW-w64) and the
# Windows installer of the same files (scripts/build_msi.sh, wixl). Fails
# when a package lacks a file it must ship; a package whose tools are missing
# is skipped with the reason.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
listing=$(mktemp)
trap 'rm -f "$listing"' EXIT

# Fails unless the listing has a line ending in each argument.
require_entries() {
  local entry
  for entry in "$@"; do
    if ! grep -q -- "$entry\$" "$listing"; then
      echo "the package lacks $entry" >&2
      exit 1
    fi
  done
}

debian_package() {
  echo "== Debian package"
  cmake --preset release
  cmake --build --preset release --parallel "$jobs"
  rm -f build-release/riruride_*.deb
  cpack --preset release
  local deb
  deb=$(echo build-release/riruride_*.deb)
  dpkg-deb --info "$deb"
  dpkg-deb --contents "$deb" | tee "$listing"
  require_entries ./usr/bin/riruride ./usr/share/man/man1/riruride.1.gz \
    ./usr/share/doc/riruride/README.md ./usr/share/doc/riruride/examples/sample.svg
}

windows_zip() {
  echo "== Windows ZIP"
  cmake --preset windows-release
  cmake --build --preset windows-release --parallel "$jobs"
  rm -f build-win-release/riruride-*.zip
  cpack --preset windows-release
  local zip
  zip=$(echo build-win-release/riruride-*.zip)
  unzip -l "$zip" | tee "$listing"
  require_entries /riruride.exe /README.md /examples/sample.svg
}

# The MSI of the ZIP's build folder, which windows_zip has built.
windows_installer() {
  echo "== Windows installer"
  rm -f build-win-release/riruride-*-x64.msi
  local msi
  msi=$(bash scripts/build_msi.sh build-win-release build-win-release)
  msiinfo suminfo "$msi"
  msiextract --list "$msi" | tee "$listing"
  require_entries Programs/riruride/riruride.exe Programs/riruride/README.md \
    Programs/riruride/examples/sample.svg Programs/riruride/settings_changed.exe
}

if ! command -v dpkg-shlibdeps >/dev/null; then
  echo "== Debian package skipped: dpkg-shlibdeps not found (Debian: dpkg-dev)"
else
  debian_package
fi

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  echo "== Windows ZIP skipped: x86_64-w64-mingw32-g++-posix not found (Debian: g++-mingw-w64-x86-64)"
elif ! command -v unzip >/dev/null; then
  echo "== Windows ZIP skipped: unzip not found (Debian: unzip)"
else
  windows_zip
  if ! command -v wixl >/dev/null; then
    echo "== Windows installer skipped: wixl not found (Debian: wixl)"
  elif ! command -v msiextract >/dev/null; then
    echo "== Windows installer skipped: msiextract not found (Debian: msitools)"
  else
    windows_installer
  fi
fi
