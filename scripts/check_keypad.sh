#!/usr/bin/env bash
# Starts the real program on a virtual X display, on a folder of three photos
# and with private settings, presses keypad 5 in the thumbnail grid and checks
# that the selected photo (the first) got the label COLOR1 in the working
# catalogue, and that the X window name is exactly the window's caption before
# and after (no application name appended by the toolkit). Bounded in time; exits 77 (skipped) when xvfb-run, xdotool or
# sqlite3 is missing.
#
#   scripts/check_keypad.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run xdotool sqlite3 timeout convert

export PHOTOS="$work/photos" PROG="$prog"
mkdir -p "$PHOTOS"
for name in a b c; do convert -size 64x48 xc:steelblue "$PHOTOS/$name.jpg"; done

on_display 90 '
  "$PROG" "$PHOTOS" >"$TMPDIR/orvinta.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT

  # Up to 20 s each: the window, then the catalogue with its three rows.
  win="$(wait_main_window)" || { echo "the main window did not appear"; cat "$TMPDIR/orvinta.log"; exit 1; }
  db="$(wait_catalogue 3)" || { echo "the folder was not catalogued"; cat "$TMPDIR/orvinta.log"; exit 1; }

  first="$PHOTOS/a.jpg"
  color() { sqlite3 "$db" "SELECT Color FROM IndiceFicheros WHERE Path_Imagen = '"'"'$first'"'"'" 2>/dev/null; }
  [ "$(color)" = NEGRO ] || { echo "unexpected label before the key: $(color)"; exit 1; }

  name="$(xdotool getwindowname "$win")"
  [ "$name" = "Orvinta 64 Bits - Beta" ] || { echo "window name before the label: [$name]"; exit 1; }
  labelled_name() {
    for _ in $(seq 25); do
      name="$(xdotool getwindowname "$win")"
      [ "$name" = "Orvinta 64 Bits - Beta -  *" ] && return 0
      sleep 0.2
    done
    echo "window name after the label: [$name]"
    return 1
  }

  # The grid has the keyboard focus after the folder change; keypad 5 is the
  # fifth label (pressed again until it lands, the same label each time).
  labelled() { [ "$(color)" = COLOR1 ]; }
  if press_until "$win" KP_5 labelled; then
    labelled_name || exit 1
    echo "keypad 5 labelled the selected photo COLOR1; the window is named [$name]"
    exit 0
  fi
  echo "keypad 5 did not label the selected photo (label: $(color))"
  cat "$TMPDIR/orvinta.log"
  exit 1
'
exit_status $?
