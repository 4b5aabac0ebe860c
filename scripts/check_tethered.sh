#!/usr/bin/env bash
# Tethered capture end to end on a virtual X display: Orvinta shows folder D;
# qxcam (beside it) is started on D with the simulated camera, as the capture
# dialog would start it; one shot from the camera must appear in Orvinta's
# working catalogue as a new row (label NEGRO, no stars, the file's size), and
# the file in D must hold the camera's bytes. Bounded in time; exits 77
# (skipped) when xvfb-run, xdotool, sqlite3 or ImageMagick's convert is missing.
#
#   scripts/check_tethered.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run xdotool sqlite3 timeout convert cmp
qxcam="$(dirname "$prog")/qxcam"
[ -x "$qxcam" ] || { echo "no qxcam beside $prog"; exit 1; }

# D holds one photo already; the camera's folder holds the bytes of its shots.
export D="$work/Sesión D" CAM="$work/camara" PROG="$prog" QXCAM="$qxcam"
mkdir -p "$D" "$CAM"
convert -size 64x48 xc:steelblue "$D/a.jpg"
convert -size 640x480 gradient:orange-navy "$CAM/fixture.jpg"
echo "clock 2018 1 2 14 5 3" >"$CAM/commands"

on_display 100 '
  "$PROG" "$D" >"$TMPDIR/orvinta.log" 2>&1 &
  orvinta=$!
  qx=""
  trap "kill \$orvinta \$qx 2>/dev/null; wait 2>/dev/null" EXIT
  say() { echo "$1"; echo "--- orvinta:"; cat "$TMPDIR/orvinta.log"; echo "--- qxcam:"; cat "$TMPDIR/qxcam.log" 2>/dev/null; exit 1; }

  db="$(wait_catalogue 1 150)" || say "Orvinta did not catalogue D"

  # As the capture dialog starts it: the folder with its final "/", the storage and the naming mode.
  QXCAM_CAMERA="sim:$CAM" QXCAM_LOG=1 "$QXCAM" "$D/" Camara_PC FileTime-FileDate-FileName >"$TMPDIR/qxcam.log" 2>&1 &
  qx=$!
  for _ in $(seq 100); do
    grep -q "^openSession .* -> 0x0$" "$CAM/calls.log" 2>/dev/null && break
    sleep 0.2
  done
  grep -q "^openSession .* -> 0x0$" "$CAM/calls.log" 2>/dev/null || say "qxcam did not open a session with the camera"
  xdotool search --onlyvisible --name "^QX Camera Control$" >/dev/null 2>&1 || say "the qxcam window is not on screen"

  echo "shoot IMG_0001.JPG" >>"$CAM/commands"
  shot="$D/14.5.3 2-1-2018-IMG_0001.JPG"
  size="$(stat -c %s "$CAM/fixture.jpg")"
  row() { sqlite3 -separator "|" "$db" "SELECT Color, Puntos, Size FROM IndiceFicheros WHERE Path_Imagen = '"'"'$shot'"'"'" 2>/dev/null; }
  for _ in $(seq 100); do
    [ -n "$(row)" ] && break
    sleep 0.2
  done
  [ -n "$(row)" ] || say "the shot did not reach the catalogue (files: $(ls -A "$D" | tr "\n" " "))"
  [ "$(row)" = "NEGRO|0|$size" ] || say "unexpected row for the shot: $(row) (expected NEGRO|0|$size)"
  cmp -s "$shot" "$CAM/fixture.jpg" || say "the shot does not hold the camera bytes"
  [ -z "$(find "$D" -name ".*.orvpart-*")" ] || say "a temporary file was left in D"
  [ -n "${ORV_SCREENSHOT:-}" ] && command -v import >/dev/null && import -window root "$ORV_SCREENSHOT"
  echo "the shot reached the catalogue as [$(row)]: $(basename "$shot")"
  exit 0
'
exit_status $?
