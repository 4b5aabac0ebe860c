#!/usr/bin/env bash
# Draws the pictures painted over the grid's thumbnails into resources/images/:
# the rating star (18 x 18), the file-type badges RAW, PSD and TIF (28 x 14),
# the sidecar badge XMP and the location badge GPS (18 x 14). Each is drawn at
# four times its size and scaled down, which gives smooth edges; every one has
# a dark rim so that it reads on light and dark photos alike.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/images
font=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf

# One five-pointed star, gold with a dark rim.
convert -size 72x72 xc:none -fill '#ffc400' -stroke '#3a2a00' -strokewidth 5 \
  -draw 'polygon 36,4 45,26 69,27 50,42 57,66 36,52 15,66 22,42 3,27 27,26' \
  -resize 18x18 -depth 8 -strip "$out/ESTRELLA.png"

# A rounded label with white capitals: badge NAME COLOUR WIDTH HEIGHT TEXT_PERCENT
# (the letters' size as a share of the label's height).
badge() {
  local name=$1 colour=$2 w=$3 h=$4 text=$5
  local W=$((w * 4)) H=$((h * 4))
  convert -size ${W}x${H} xc:none \
    -fill "$colour" -stroke '#111111' -strokewidth 4 -draw "roundrectangle 2,2 $((W - 3)),$((H - 3)) 10,10" \
    -font "$font" -pointsize $((H * text / 100)) -fill white -stroke none -gravity center -annotate +0+1 "$name" \
    -resize ${w}x${h} -depth 8 -strip "$out/$name.png"
}

badge RAW '#d35400' 28 14 62
badge PSD '#1f6fb2' 28 14 62
badge TIF '#2e8b57' 28 14 62
badge XMP '#7d3c98' 18 14 44
badge GPS '#c0392b' 18 14 44

ls -l "$out"/ESTRELLA.png "$out"/RAW.png "$out"/PSD.png "$out"/TIF.png "$out"/XMP.png "$out"/GPS.png
