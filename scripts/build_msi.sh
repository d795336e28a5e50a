#!/usr/bin/env bash
# Builds riruride's Windows installer with wixl from installer/riruride.wxs:
# the files of the ZIP (the install tree of a MinGW-w64 build folder) and the
# installer's helper settings_changed.exe of the same build folder.
#
#   build_msi.sh BUILD_DIR OUTPUT_DIR [VERSION]
#
# Writes OUTPUT_DIR/riruride-<version>-x64.msi and prints its path. VERSION
# defaults to the project's version of BUILD_DIR; the tests give a lower one
# to build an older package to upgrade from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BUILD_DIR OUTPUT_DIR [VERSION]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
output=$2
version=${3:-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")}
if [ -z "$version" ]; then
  echo "no project version in $build/CMakeCache.txt" >&2
  exit 1
fi
helper=$build/settings_changed.exe
if [ ! -f "$helper" ]; then
  echo "missing $helper: build the target riruride_settings_changed first" >&2
  exit 1
fi

# wixl takes file names relative to the folder it runs in, not absolute ones:
# the package's files are gathered in a scratch folder, the install tree in
# files/ and the other two beside it.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/files" --strip >/dev/null
cp "$helper" "$stage/settings_changed.exe"
cp "$root/app/riruride.ico" "$stage/riruride.ico"
{
  echo '<Include>'
  index=0
  for doc in "$stage"/files/docs/*; do
    name=$(basename "$doc")
    echo "  <File Id=\"Doc$index\" Name=\"$name\" Source=\"files/docs/$name\" KeyPath=\"no\"/>"
    index=$((index + 1))
  done
  echo '</Include>'
} > "$stage/docs.wxi"

mkdir -p "$output"
msi=$(cd "$output" && pwd)/riruride-$version-x64.msi
(cd "$stage" && wixl --arch x64 -I "$stage" -D Version="$version" -D SourceDir=files \
  -D Helper=settings_changed.exe -D Icon=riruride.ico -o "$msi" "$root/installer/riruride.wxs")
echo "$msi"
