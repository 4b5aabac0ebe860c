#!/usr/bin/env bash
# Draws the splash window's background picture (resources/images/splash.png).
set -euo pipefail
cd "$(dirname "$0")/.."
convert -size 363x103 gradient:'#3a3a3a-#141414' \
  -fill '#6a8fbf' -draw 'rectangle 0,0 6,103' \
  -font DejaVu-Sans-Bold -pointsize 30 -fill white -annotate +128+42 'Orvinta' \
  -font DejaVu-Sans -pointsize 10 -fill '#bbbbbb' -annotate +130+56 'Culling for photographers' \
  -fill '#6a8fbf' -draw 'circle 64,51 64,21' -fill '#141414' -draw 'circle 64,51 64,33' \
  -fill '#6a8fbf' -draw 'circle 64,51 64,44' \
  resources/images/splash.png
