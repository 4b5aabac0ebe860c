#!/usr/bin/env bash
# The GPX window stays in front of the main window, in the real program under
# a real window manager (openbox) on a virtual X display. "Archivo ›
# Importar fichero GPX ..." (worked with the keyboard) opens a track through
# the file dialog; the GPX window must be tied to the main window
# (WM_TRANSIENT_FOR) and stay above it in the window manager's stacking order
# after a click on the main window and after the window manager is asked to
# activate the main window, while the main window takes the clicks (it is no
# modal window). Bounded in time; exits 77 (skipped) when xvfb-run, openbox,
# xdotool, xprop, xwininfo, sqlite3 or ImageMagick is missing.
#
#   scripts/check_gpx_in_front.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xdotool xprop xwininfo sqlite3 timeout convert

export PHOTOS="$work/photos" PROG="$prog" TRACK="$work/track.gpx"
make_gradient_photos "$PHOTOS"
cat >"$TRACK" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="check" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>paseo</name><trkseg>
<trkpt lat="40.4168" lon="-3.7038"><ele>650</ele><time>2024-05-17T09:01:00Z</time></trkpt>
<trkpt lat="40.4176" lon="-3.7046"><ele>654</ele><time>2024-05-17T09:02:00Z</time></trkpt>
</trkseg></trk></gpx>
GPX
# The map's tiles come from the program itself: nothing leaves the machine.
export ORVINTA_MAPS_OFFLINE=1

on_display 120 '
  fail() { echo "$1"; import -window root "$TMPDIR/screen.png" 2>/dev/null; cat "$TMPDIR/orvinta.log"; exit 1; }
  start_program_under_window_manager "$PROG" "$PHOTOS" 3

  # A visible window of the program whose title matches PATTERN, up to 20 s.
  wait_window() {
    local win
    for _ in $(seq 100); do
      win="$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1)"
      [ -n "$win" ] && { echo "$win"; return 0; }
      sleep 0.2
    done
    return 1
  }
  hex() { printf "0x%x" "$1"; }
  stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed "s/.*# //; s/,//g"; }
  # Position of window WIN in the stacking order (0 at the bottom; -1: not there).
  level() {
    local i=0 w
    for w in $(stacking); do
      [ "$w" = "$(hex "$1")" ] && { echo "$i"; return; }
      i=$((i + 1))
    done
    echo -1
  }
  active() { xprop -root _NET_ACTIVE_WINDOW | sed "s/.*# //"; }
  transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n "s/.*# //p"; }
  # The frame of window WIN: x y width height (borders and title bar included).
  frame() {
    local x y w h l r t b
    read -r x y w h < <(xwininfo -id "$1" | awk "/Absolute upper-left X:/{x=\$NF} /Absolute upper-left Y:/{y=\$NF}
                                              /^  Width:/{w=\$2} /^  Height:/{h=\$2} END{print x, y, w, h}")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed "s/.*= //; s/,//g")
    echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
  }

  # Archivo (the first menu), its fifth entry: "Importar fichero GPX ...".
  sleep 1
  xdotool mousemove --window "$main" 20 8 click 1
  sleep 0.5
  for _ in $(seq 5); do xdotool key Down; done
  xdotool key Return
  picker="$(wait_window "^Abrir\$")" || fail "Importar fichero GPX did not open the file dialog"
  timeout 2 xdotool windowfocus --sync "$picker" 2>/dev/null || true
  xdotool type --delay 10 "$TRACK"
  xdotool key Return
  gpx="$(wait_window "^GPX \\(GPS Exchange Format\\)")" || fail "the GPX window did not appear"
  sleep 2 # its map is made now
  echo "the GPX window $(hex "$gpx") is open on the track"

  [ "$(transient_for "$gpx")" = "$(hex "$main")" ] || fail "the GPX window is tied to [$(transient_for "$gpx")], not to the main window $(hex "$main")"
  above() { [ "$(level "$gpx")" -gt "$(level "$main")" ]; }
  above || fail "the GPX window opened below the main window: $(stacking)"

  # A click on the main window where the GPX window leaves it uncovered: the
  # status strip along the bottom of the screen (labels only), else the top.
  read -r gx gy gw gh < <(frame "$gpx")
  read -r mx my mw mh < <(frame "$main")
  if [ $((gy + gh)) -lt $((my + mh - 12)) ]; then click_y=$((my + mh - 6)); else click_y=$((my + 2)); fi
  [ "$click_y" -ge "$gy" ] && [ "$click_y" -lt $((gy + gh)) ] && fail "the GPX window leaves no part of the main window uncovered"
  xdotool mousemove $((mx + 8)) "$click_y" click 1
  sleep 1
  [ "$(active)" = "$(hex "$main")" ] || fail "a click on the main window did not make it active (active: $(active)): is the GPX window modal?"
  above || fail "after a click on the main window the GPX window is below it: $(stacking)"
  echo "a click on the main window: it is active, the GPX window stays above it"

  xdotool windowactivate "$main" 2>/dev/null
  sleep 1
  above || fail "after the main window was activated the GPX window is below it: $(stacking)"
  echo "the GPX window stays in front of the main window"
'
exit_status $?
