#!/usr/bin/env bash
# Ctrl+drag out of the thumbnail grid onto another program: the real program
# on a virtual X display shows a folder of three photos; a and c are selected
# (click, Ctrl+click) and c is dragged with Ctrl held onto a receiver window of
# another process, which writes down the files the drop brought. The check
# passes when it got exactly a and c (as local files), and the photos and the
# grid order are as before. Bounded in time; exits 77 (skipped) when xvfb-run,
# xdotool, sqlite3 or ImageMagick is missing.
#
#   scripts/check_drag_out.sh path/to/orvinta path/to/orv_drop_receiver
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run xdotool sqlite3 timeout convert import
export RECEIVER="${2:-$(dirname "$prog")/orv_drop_receiver}"
[ -x "$RECEIVER" ] || { echo "no drop receiver at $RECEIVER"; exit 1; }

# Flat colours that nothing else on the screen shows: each photo is found on
# a screenshot by its colour.
export PHOTOS="$work/O'Brien boda" PROG="$prog"
mkdir -p "$PHOTOS"
for pair in a:#ff00ff b:#80ff00 c:#00ffff; do
  convert -size 64x48 "xc:${pair#*:}" -quality 95 "$PHOTOS/${pair%%:*}.jpg" || { echo "convert failed"; exit 1; }
done
(cd "$PHOTOS" && md5sum ./*.jpg) >"$work/sums"

on_display 100 '
  "$PROG" "$PHOTOS" >"$TMPDIR/orvinta.log" 2>&1 &
  pid=$!
  received="$TMPDIR/received.txt"
  # Below the main window (1280 x 800 at the top left of the screen).
  "$RECEIVER" "$received" 340 850 600 150 >"$TMPDIR/receiver.log" 2>&1 &
  rpid=$!
  trap "kill $pid $rpid 2>/dev/null; wait $pid $rpid 2>/dev/null" EXIT
  fail() { echo "$1"; cat "$TMPDIR/orvinta.log" "$TMPDIR/receiver.log"; exit 1; }

  main="$(wait_main_window)" || fail "the main window did not appear"
  db="$(wait_catalogue 3)" || fail "the folder was not catalogued"
  order() { sqlite3 "$db" "SELECT Path_Imagen FROM IndiceFicheros ORDER BY Orden" 2>/dev/null | sed "s|.*/||" | tr "\n" " "; }
  before="$(order)"

  # The centre of a photo on screen, found by its colour ("X Y"). A screen
  # without the colour gives an empty box (at the far corner), not a photo.
  centre() {
    local box
    box="$(convert "$TMPDIR/screen.png" -fuzz 12% -fill black +opaque "$1" -format "%@" info: 2>/dev/null)"
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    [ "${BASH_REMATCH[1]}" -ge 16 ] && [ "${BASH_REMATCH[2]}" -ge 16 ] || return 1
    [ "${BASH_REMATCH[1]}" -lt 200 ] && [ "${BASH_REMATCH[2]}" -lt 200 ] || return 1
    echo "$((BASH_REMATCH[3] + BASH_REMATCH[1] / 2)) $((BASH_REMATCH[4] + BASH_REMATCH[2] / 2))"
  }
  # Up to 20 s for the thumbnails to be drawn.
  for _ in $(seq 40); do
    import -window root "$TMPDIR/screen.png" 2>/dev/null
    a="$(centre "#ff00ff")" && c="$(centre "#00ffff")" && break
    sleep 0.5
  done
  [ -n "${a:-}" ] && [ -n "${c:-}" ] || fail "the thumbnails of a and c are not on the screen"
  recv="$(xdotool search --onlyvisible --name "^orv drop receiver\$" 2>/dev/null | head -n 1)"
  [ -n "$recv" ] || fail "the receiver window did not appear"
  read -r ax ay <<<"$a"
  read -r cx cy <<<"$c"

  # Select a, then add c.
  xdotool mousemove "$ax" "$ay" click 1
  sleep 0.5
  xdotool mousemove "$cx" "$cy" keydown ctrl click 1 keyup ctrl
  sleep 0.5

  # Ctrl+drag c, in small steps, onto the receiver (centre 640, 925).
  xdotool mousemove "$cx" "$cy" keydown ctrl mousedown 1
  sleep 0.2
  for step in 4 8 16 32 48; do
    xdotool mousemove "$((cx + step))" "$((cy + step))"
    sleep 0.1
  done
  for i in $(seq 1 10); do
    xdotool mousemove "$((cx + 48 + (640 - cx - 48) * i / 10))" "$((cy + 48 + (925 - cy - 48) * i / 10))"
    sleep 0.1
  done
  # A busy machine may answer the drag late: hover a moment before the drop.
  for dx in 2 4 6 8 10; do
    xdotool mousemove "$((640 + dx))" 927
    sleep 0.2
  done
  xdotool mouseup 1 keyup ctrl

  for _ in $(seq 50); do
    [ -f "$received" ] && break
    sleep 0.2
  done
  [ -f "$received" ] || fail "the receiver got no drop"
  got="$(sort "$received" | tr "\n" " ")"
  want="$PHOTOS/a.jpg $PHOTOS/c.jpg "
  [ "$got" = "$want" ] || fail "the receiver got [$got], not [$want]"
  after="$(order)"
  [ "$after" = "$before" ] || fail "the grid order changed: [$before] -> [$after]"
  echo "the receiver got the two selected photos: $got"
'
status=$?
if [ "$status" -eq 0 ]; then
  (cd "$PHOTOS" && md5sum -c --quiet "$work/sums") || { echo "the photos changed"; exit 1; }
fi
exit_status "$status"
