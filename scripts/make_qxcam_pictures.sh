#!/usr/bin/env bash
# Draws qxcam's pictures into resources/qxcam/: the two storage-mode icons
# (computer only; camera card and computer, 33 x 33), the shutter button
# (67 x 54), the battery (18 x 10), the icons of the advanced-settings and
# synchronise buttons (16 x 16) and the program's icon (32 x 32). Each is
# drawn at four times its size and scaled down for smooth edges.
set -euo pipefail
cd "$(dirname "$0")/.."
out=resources/qxcam

# A computer screen on its stand.
screen() { # x0 y0 (top-left of a 88x64 screen, in a 132x132 canvas)
  local x=$1 y=$2
  echo "-fill '#2b3a4a' -stroke '#d8dde3' -strokewidth 6 -draw 'roundrectangle $x,$y $((x + 88)),$((y + 64)) 8,8'" \
       "-fill '#d8dde3' -stroke none -draw 'rectangle $((x + 36)),$((y + 64)) $((x + 52)),$((y + 80))'" \
       "-draw 'roundrectangle $((x + 20)),$((y + 78)) $((x + 68)),$((y + 86)) 4,4'"
}
# A small camera body with its lens.
camera() { # x0 y0 (top-left of a 72x48 body)
  local x=$1 y=$2
  echo "-fill '#3c3f44' -stroke '#f0a020' -strokewidth 5 -draw 'roundrectangle $x,$((y + 8)) $((x + 72)),$((y + 52)) 8,8'" \
       "-draw 'rectangle $((x + 24)),$y $((x + 48)),$((y + 10))'" \
       "-fill '#1a1c1f' -draw 'circle $((x + 36)),$((y + 30)) $((x + 36)),$((y + 44))'"
}

eval convert -size 132x132 xc:none $(screen 22 14) -resize 33x33 -depth 8 -strip "$out/qxcam_pc_solo.png"
eval convert -size 132x132 xc:none $(screen 34 8) $(camera 4 70) -resize 33x33 -depth 8 -strip "$out/qxcam_camara_pc.png"

# The shutter button: a round silver button in a dark ring.
convert -size 268x216 xc:none \
  -fill '#24272b' -stroke '#6b7078' -strokewidth 6 -draw 'circle 134,108 134,12' \
  -fill '#c9ced6' -stroke '#f4f6f8' -strokewidth 4 -draw 'circle 134,108 134,40' \
  -fill '#e8ebef' -stroke none -draw 'circle 124,96 124,66' \
  -resize 67x54 -depth 8 -strip "$out/qxcam_disparador.png"

# The battery.
convert -size 72x40 xc:none \
  -fill none -stroke '#d8dde3' -strokewidth 4 -draw 'roundrectangle 2,2 62,37 5,5' \
  -fill '#d8dde3' -stroke none -draw 'rectangle 64,12 70,27' \
  -fill '#4caf50' -draw 'rectangle 9,9 55,30' \
  -resize 18x10 -depth 8 -strip "$out/qxcam_bateria.png"

# Advanced settings: three sliders.
convert -size 64x64 xc:none -stroke '#d8dde3' -strokewidth 5 \
  -draw 'line 8,14 56,14' -draw 'line 8,32 56,32' -draw 'line 8,50 56,50' \
  -fill '#f0a020' -stroke '#1a1c1f' -strokewidth 3 \
  -draw 'circle 22,14 22,22' -draw 'circle 42,32 42,40' -draw 'circle 28,50 28,58' \
  -resize 16x16 -depth 8 -strip "$out/qxcam_config.png"

# Synchronise: a clock face.
convert -size 64x64 xc:none -fill '#2b3a4a' -stroke '#d8dde3' -strokewidth 5 -draw 'circle 32,32 32,4' \
  -stroke '#f0a020' -strokewidth 5 -draw 'line 32,32 32,14' -draw 'line 32,32 46,38' \
  -resize 16x16 -depth 8 -strip "$out/qxcam_sincronizar.png"

# The program's icon (window and tray).
eval convert -size 128x128 xc:none $(camera 28 36) -resize 32x32 -depth 8 -strip "$out/qxcam_icono.png"
