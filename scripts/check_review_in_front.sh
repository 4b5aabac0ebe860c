#!/usr/bin/env bash
# The review window stays modal and in front of the main window through what
# it opens, in the real program under a real window manager (openbox) on a
# virtual X display. Enter in the grid opens "Orvinta - Vision"; its "GPS"
# button opens the GPS panel and the map (Return answers the notice that the
# photo has no position); a click on the panel's thumbnail closes it; "EXIF"
# opens the EXIF viewer, Escape closes it. Throughout, the review window
# keeps its X window, stays modal and above the main window in the window
# manager's stacking order; the panel and the viewer are tied to it
# (WM_TRANSIENT_FOR), so the main window stays below while they are open; at
# the end the review window is the active window, also after the window
# manager is asked to activate the main window. The buttons are found on
# screen by their texts (tesseract). Bounded in time; exits 77 (skipped) when
# xvfb-run, openbox, xdotool, xprop, xwininfo, sqlite3, ImageMagick or
# tesseract is missing, or when the program finds no network connection for
# the map.
#
#   scripts/check_review_in_front.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xdotool xprop xwininfo sqlite3 timeout convert import tesseract

export PHOTOS="$work/photos" PROG="$prog"
make_gradient_photos "$PHOTOS"
# The map's tiles come from the program itself: nothing leaves the machine.
export ORVINTA_MAPS_OFFLINE=1

on_display 150 '
  start_program_under_window_manager "$PROG" "$PHOTOS" 3

  press_until "$main" Return review_open || fail "Enter did not open the review window"
  sleep 1
  # The review window as it must stay: the same X window, modal, above the
  # main window; WHEN tells where in the walk.
  still_in_front() {
    local now
    now="$(xdotool search --onlyvisible --name "^Orvinta - Vision\$" 2>/dev/null | head -n 1)"
    [ "$now" = "$review" ] || fail "$1: the review window $(hex "$review") was replaced by [$(for w in $now; do hex "$w"; done)]"
    xprop -id "$review" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "$1: the review window is no longer modal"
    [ "$(level "$review")" -gt "$(level "$main")" ] || fail "$1: the main window is above the review window: $(stacking)"
  }
  still_in_front "opened"
  echo "Enter opened the review window $(hex "$review"), modal"

  click_button GPS
  gps_panel_after_notice
  still_in_front "with the GPS panel open"
  [ "$(transient_for "$panel")" = "$(hex "$review")" ] || fail "the GPS panel is tied to [$(transient_for "$panel")], not to the review window"
  [ "$(level "$panel")" -gt "$(level "$review")" ] || fail "the GPS panel is below the review window: $(stacking)"
  echo "GPS: the panel is over the review window, which kept its X window"

  xdotool mousemove --window "$panel" 100 80 click 1
  wait_gone "^GPS Info\$" || fail "a click on the thumbnail did not close the GPS panel"
  sleep 0.5
  still_in_front "after the GPS panel closed"
  [ "$(active)" = "$(hex "$review")" ] || fail "after the GPS panel closed the active window is $(active)"

  click_button EXIF
  viewer="$(wait_window "^EXIF\$")" || fail "EXIF did not open the EXIF viewer"
  sleep 0.5
  still_in_front "with the EXIF viewer open"
  [ "$(transient_for "$viewer")" = "$(hex "$review")" ] || fail "the EXIF viewer is tied to [$(transient_for "$viewer")], not to the review window"
  echo "EXIF: the viewer is tied to the review window; the main window stays below"

  timeout 2 xdotool windowfocus --sync "$viewer" 2>/dev/null || true
  xdotool key Escape
  wait_gone "^EXIF\$" || fail "Escape did not close the EXIF viewer"
  sleep 0.5
  still_in_front "after the EXIF viewer closed"
  [ "$(active)" = "$(hex "$review")" ] || fail "after the EXIF viewer closed the active window is $(active), not the review window"

  # Asked for the main window, the window manager keeps the modal review window active.
  xdotool windowactivate "$main" 2>/dev/null
  sleep 1
  still_in_front "after the main window was asked for"
  [ "$(active)" = "$(hex "$review")" ] || fail "the main window $(active) became active while the review window is open"
  echo "after EXIF and Escape the review window is still modal, active and in front"
'
exit_status $?
