#!/usr/bin/env bash
# Draws the pictures of the options window into resources/images/: the two
# language flags (17 x 17), the colour page's palette logo (32 x 30) and the
# language page's globe (90 x 89). Each is drawn at a larger size and scaled
# down, which gives smooth edges.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/images

# English: the Union Flag, squared.
convert -size 136x136 xc:'#012169' \
  -stroke white -strokewidth 28 -draw 'line 0,0 136,136' -draw 'line 136,0 0,136' \
  -stroke '#c8102e' -strokewidth 9 -draw 'line 0,0 136,136' -draw 'line 136,0 0,136' \
  -stroke none -fill white -draw 'rectangle 0,50 136,86' -draw 'rectangle 50,0 86,136' \
  -fill '#c8102e' -draw 'rectangle 0,57 136,79' -draw 'rectangle 57,0 79,136' \
  -resize 17x17 -depth 8 -strip "$out/bandera_en.png"

# Spanish: red, yellow (twice as wide), red.
convert -size 136x136 xc:'#aa151b' -fill '#f1bf00' -draw 'rectangle 0,34 136,102' \
  -resize 17x17 -depth 8 -strip "$out/bandera_es.png"

# Colour page: a painter's palette with the seven label colours.
convert -size 128x120 xc:none \
  -fill '#d7b98e' -stroke '#8d6e4a' -strokewidth 4 -draw 'ellipse 64,60 60,52 0,360' \
  -stroke none -fill none -draw 'fill-opacity 0' \
  -fill '#e53935' -draw 'circle 34,44 34,32' \
  -fill '#fdd835' -draw 'circle 62,26 62,14' \
  -fill '#43a047' -draw 'circle 92,32 92,20' \
  -fill '#1e88e5' -draw 'circle 104,60 104,48' \
  -fill '#8e24aa' -draw 'circle 90,88 90,76' \
  -fill '#fb8c00' -draw 'circle 30,76 30,64' \
  -fill '#00acc1' -draw 'circle 58,96 58,84' \
  -fill '#333333' -draw 'circle 58,62 58,52' \
  -resize 32x30 -depth 8 -strip "$out/opciones_logo.png"

# Language page: a globe.
convert -size 360x356 xc:none \
  -fill '#1e88e5' -stroke '#0d47a1' -strokewidth 10 -draw 'circle 180,178 180,14' \
  -stroke '#bbdefb' -strokewidth 8 -fill none \
  -draw 'ellipse 180,178 70,164 0,360' -draw 'line 180,14 180,342' \
  -draw 'line 16,178 344,178' -draw 'ellipse 180,178 160,60 180,360' \
  -draw 'ellipse 180,178 160,60 0,180' \
  -resize 90x89 -depth 8 -strip "$out/idiomas.png"

ls -l "$out"/bandera_en.png "$out"/bandera_es.png "$out"/opciones_logo.png "$out"/idiomas.png
