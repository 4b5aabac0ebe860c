#!/usr/bin/env bash
# Draws the pictures of the about and update windows into resources/images/:
# the about window's logo (137 x 137, the splash's ring) and the update
# window's three panel pictures (33 x 33): a new version to fetch, up to date,
# no connection. Each is drawn larger and scaled down for smooth edges.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/images

convert -size 548x548 xc:none \
  -fill '#2a2a2a' -draw 'roundrectangle 8,8 540,540 60,60' \
  -fill '#6a8fbf' -draw 'circle 274,274 274,64' -fill '#2a2a2a' -draw 'circle 274,274 274,148' \
  -fill '#6a8fbf' -draw 'circle 274,274 274,222' \
  -resize 137x137 -depth 8 -strip "$out/acercade_logo.png"

# New version: a blue disc with a white arrow pointing down.
convert -size 132x132 xc:none \
  -fill '#1e88e5' -draw 'circle 66,66 66,4' \
  -fill white -draw 'rectangle 56,28 76,70' -draw 'polygon 36,64 96,64 66,102' \
  -resize 33x33 -depth 8 -strip "$out/actualizador_nueva.png"

# Up to date: a green disc with a white tick.
convert -size 132x132 xc:none \
  -fill '#43a047' -draw 'circle 66,66 66,4' \
  -stroke white -strokewidth 14 -draw 'line 34,68 58,92' -draw 'line 58,92 100,42' \
  -resize 33x33 -depth 8 -strip "$out/actualizador_ok.png"

# No connection: a red disc with a white cross.
convert -size 132x132 xc:none \
  -fill '#e53935' -draw 'circle 66,66 66,4' \
  -stroke white -strokewidth 14 -draw 'line 40,40 92,92' -draw 'line 92,40 40,92' \
  -resize 33x33 -depth 8 -strip "$out/actualizador_sinred.png"
