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
write_gpx_track "$TRACK"
# The map's tiles come from the program itself: nothing leaves the machine.
export ORVINTA_MAPS_OFFLINE=1

on_display 120 '
  start_program_under_window_manager "$PROG" "$PHOTOS" 3

  sleep 1
  open_gpx_track "$TRACK"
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
