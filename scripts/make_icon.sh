#!/usr/bin/env bash
# Draws riruride's icon, three pages one behind the other with lines of text
# on the front one, and writes it as app/riruride.ico in the sizes Windows
# shows (16, 32, 48 and 256 pixels). The .ico is committed; run this again
# only after changing the drawing. Needs ImageMagick's convert.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# draw_size SIZE: the drawing at 256 pixels, scaled to SIZE, as a PNG.
draw_size() {
  convert -size 256x256 xc:none \
    -stroke '#2b4a7a' -strokewidth 8 \
    -fill '#dfe7f2' -draw 'roundrectangle 96,24 232,196 10,10' \
    -fill '#eef3f9' -draw 'roundrectangle 60,44 196,216 10,10' \
    -fill '#ffffff' -draw 'roundrectangle 24,64 160,236 10,10' \
    -stroke none -fill '#2f7fd0' -draw 'rectangle 44,92 140,108' \
    -fill '#9bb7d9' -draw 'rectangle 44,128 140,140' \
    -draw 'rectangle 44,156 120,168' -draw 'rectangle 44,184 132,196' \
    -resize "$1x$1" -define png:exclude-chunks=date,time "png32:$scratch/icon-$1.png"
}

images=()
for size in 16 32 48 256; do
  draw_size "$size"
  images+=("$scratch/icon-$size.png")
done
convert "${images[@]}" app/riruride.ico
echo "wrote app/riruride.ico"
