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

prog="${1:-$(cd "$(dirname "$0")/.." && pwd)/build/bin/orvinta}"
for tool in xvfb-run xdotool sqlite3 timeout convert cmp; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
qxcam="$(dirname "$prog")/qxcam"
if [ ! -x "$prog" ] || [ ! -x "$qxcam" ] || [ ! -f "$(dirname "$prog")/QXConfig.db" ]; then
  echo "no program, qxcam or QXConfig.db at $(dirname "$prog")"
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/QX64" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$(dirname "$prog")/QXConfig.db" "$XDG_CONFIG_HOME/QX64/QXConfig.db"
sqlite3 "$XDG_CONFIG_HOME/QX64/QXConfig.db" "UPDATE configuracion SET primera_ejecucion='1'"

# D holds one photo already; the camera's folder holds the bytes of its shots.
export D="$work/Sesión D" CAM="$work/camara" PROG="$prog" QXCAM="$qxcam"
mkdir -p "$D" "$CAM"
convert -size 64x48 xc:steelblue "$D/a.jpg"
convert -size 640x480 gradient:orange-navy "$CAM/fixture.jpg"
echo "clock 2018 1 2 14 5 3" >"$CAM/commands"

timeout -k 5 100 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  export QT_QPA_PLATFORM=xcb
  "$PROG" "$D" >"$TMPDIR/orvinta.log" 2>&1 &
  orvinta=$!
  qx=""
  trap "kill \$orvinta \$qx 2>/dev/null; wait 2>/dev/null" EXIT
  say() { echo "$1"; echo "--- orvinta:"; cat "$TMPDIR/orvinta.log"; echo "--- qxcam:"; cat "$TMPDIR/qxcam.log" 2>/dev/null; exit 1; }

  db=""
  for _ in $(seq 150); do
    db="$(find "$TMPDIR" -name "QXFileList-*" -type f 2>/dev/null | head -n 1)"
    if [ -n "$db" ] && [ "$(sqlite3 "$db" "SELECT COUNT(*) FROM IndiceFicheros" 2>/dev/null)" = 1 ]; then break; fi
    db=""
    sleep 0.2
  done
  [ -n "$db" ] || say "Orvinta did not catalogue D"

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
  [ -z "$(find "$D" -name ".qxcam-*")" ] || say "a temporary file was left in D"
  [ -n "${ORV_SCREENSHOT:-}" ] && command -v import >/dev/null && import -window root "$ORV_SCREENSHOT"
  echo "the shot reached the catalogue as [$(row)]: $(basename "$shot")"
  exit 0
'
rc=$?
[ $rc -eq 124 ] && echo "timed out"
exit $rc
