#!/usr/bin/env bash
# Draws the message box pictures (49 x 49 PNG, transparent background) into
# resources/images/msgbox_*.png. Each is drawn at four times the size and scaled
# down, which gives smooth edges.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/images
big=196

draw() { # name, then ImageMagick drawing arguments
  local name=$1; shift
  convert -size ${big}x${big} xc:none "$@" -resize 49x49 -strip "$out/msgbox_$name.png"
  echo "wrote $out/msgbox_$name.png"
}

# Information: a blue disc with a white "i".
draw informacion \
  -fill '#1f5fa8' -draw 'circle 98,98 98,6' \
  -fill '#3d86d8' -draw 'circle 98,98 98,16' \
  -fill white -draw 'circle 98,52 98,38' \
  -draw 'roundrectangle 84,76 112,160 8,8'

# Question: a green disc with a white "?".
draw question \
  -fill '#2e7d32' -draw 'circle 98,98 98,6' \
  -fill '#43a047' -draw 'circle 98,98 98,16' \
  -fill white -font DejaVu-Sans-Bold -pointsize 130 -gravity center -annotate +0+4 '?'

# Search: a magnifying glass.
draw busqueda \
  -stroke '#5d4037' -strokewidth 26 -draw 'line 120,120 176,176' \
  -stroke '#d0d0d0' -strokewidth 16 -fill '#bfe0ff80' -draw 'circle 82,82 82,22' \
  -stroke none -fill '#ffffffb0' -draw 'ellipse 64,62 16,10 200,320'

# Error: a round black bomb with a lit fuse (a light rim keeps it visible on dark windows).
draw bomba \
  -fill '#b0b0b0' -draw 'circle 88,118 88,36' -draw 'polygon 114,49 147,30 166,61 133,81' \
  -fill '#303030' -draw 'polygon 118,52 146,36 160,60 132,76' \
  -fill '#202020' -draw 'circle 88,118 88,42' \
  -fill '#505050' -draw 'ellipse 66,94 16,10 0,360' \
  -stroke '#8d6e63' -strokewidth 8 -fill none -draw 'bezier 152,46 164,26 176,30 180,14' \
  -stroke none -fill '#ff9800' -draw 'circle 181,13 181,1' \
  -fill '#ffeb3b' -draw 'circle 181,13 181,6'

# Compass: a face with a red north and a white south needle.
draw brujula \
  -fill '#8d6e63' -draw 'circle 98,98 98,4' \
  -fill '#f5f1e6' -draw 'circle 98,98 98,20' \
  -stroke '#9e9e9e' -strokewidth 4 -draw 'line 98,26 98,40' -draw 'line 98,156 98,170' \
  -draw 'line 26,98 40,98' -draw 'line 156,98 170,98' \
  -stroke none -fill '#d32f2f' -draw 'polygon 98,34 114,98 82,98' \
  -fill '#37474f' -draw 'polygon 98,162 114,98 82,98' \
  -fill '#fafafa' -draw 'polygon 98,150 106,98 90,98' \
  -fill '#424242' -draw 'circle 98,98 98,90'
