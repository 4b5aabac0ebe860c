#!/usr/bin/env bash
# A window the review window opens while its GPS panel is up comes above
# everything of the review window, the panel included: the real program
# under a window manager (openbox) on a virtual X display of SCREEN
# (1024x600 unless given). Enter in the grid opens "Orvinta - Vision"; its
# "GPS" button opens the GPS panel and the map (Return answers the notice
# that the photo has no position); then "EXIF" opens the EXIF viewer, which
# must be above the panel in the window manager's stacking order, with the
# panel still above the review window (also after a click on the map,
# after which keypad 5 still labels the photo shown); Escape closes the
# viewer; the same for "IPTC" and its editor. The buttons are found on screen by their texts
# (tesseract). Bounded in time; exits 77 (skipped) when xvfb-run, openbox,
# xdotool, xprop, xwininfo, sqlite3, ImageMagick or tesseract is missing, or
# when the program finds no network connection for the map.
#
#   scripts/check_review_modal_on_top.sh [path/to/orvinta] [SCREEN]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xdotool xprop xwininfo sqlite3 timeout convert import tesseract

export PHOTOS="$work/photos" PROG="$prog"
export ORV_SCREEN="${2:-1024x600}x24"
make_gradient_photos "$PHOTOS"
# The map's tiles come from the program itself: nothing leaves the machine.
export ORVINTA_MAPS_OFFLINE=1

on_display 150 '
  start_program_under_window_manager "$PROG" "$PHOTOS" 3

  # The buttons are read before the panel can cover any of them.
  press_until "$main" Return review_open || fail "Enter did not open the review window"
  sleep 1
  declare -A at
  for word in GPS EXIF IPTC; do
    at[$word]="$(button_at "$word")"
    [ -n "${at[$word]}" ] || fail "no button \"$word\" on screen"
  done

  xdotool mousemove ${at[GPS]} click 1
  gps_panel_after_notice
  [ "$(level "$panel")" -gt "$(level "$review")" ] || fail "the GPS panel is below the review window: $(stacking)"
  # A click on the map raises the review window: the panel stays over it.
  xdotool mousemove "$(( ${ORV_SCREEN%%x*} / 2 ))" 80 click 1
  sleep 1
  [ "$(level "$panel")" -gt "$(level "$review")" ] || fail "after a click on the map the GPS panel is below the review window: $(stacking)"
  echo "GPS: the panel is over the review window, also after a click on the map"
  # The click gave the map the keyboard: the review window still takes its keys.
  db="$(wait_catalogue 3)" || fail "no catalogue"
  colour() { sqlite3 "$db" "SELECT Color FROM IndiceFicheros WHERE Path_Imagen = '"'"'$PHOTOS/a.jpg'"'"'" 2>/dev/null; }
  xdotool key KP_5
  for _ in $(seq 25); do [ "$(colour)" = COLOR1 ] && break; sleep 0.2; done
  [ "$(colour)" = COLOR1 ] || fail "keypad 5 with the map clicked did not label the photo shown: [$(colour)]"
  echo "keypad 5 with the map clicked labelled the photo shown"

  # TITLE of the window BUTTON opens: above the panel, the panel above the review window.
  opens_on_top() {
    local win
    xdotool mousemove ${at[$1]} click 1
    win="$(wait_window "^$2\$")" || fail "$1 did not open \"$2\""
    sleep 1
    [ "$(level "$win")" -gt "$(level "$panel")" ] ||
      fail "\"$2\" ($(hex "$win")) is below the GPS panel ($(hex "$panel")): $(stacking)"
    [ "$(level "$win")" -gt "$(level "$review")" ] || fail "\"$2\" is below the review window: $(stacking)"
    echo "$1: its window is above the GPS panel and the review window"
    timeout 2 xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key Escape
    wait_gone "^$2\$" || fail "Escape did not close \"$2\""
    sleep 0.5
    xdotool search --all --onlyvisible --pid "$pid" --name "^GPS Info\$" >/dev/null 2>&1 ||
      fail "the GPS panel went away with \"$2\""
    [ "$(level "$panel")" -gt "$(level "$review")" ] || fail "after \"$2\" the GPS panel is below the review window: $(stacking)"
  }
  opens_on_top EXIF EXIF
  opens_on_top IPTC "(Edición de metadatos|Metadata editing)"
'
exit_status $?
