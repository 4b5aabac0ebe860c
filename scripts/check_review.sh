#!/usr/bin/env bash
# The review window in the real program on a virtual X display, in a folder
# named with an apostrophe ("O'Brien boda", three real JPEGs): Enter in the
# grid opens "Orvinta - Vision"; keypad 5 labels the photo shown COLOR1;
# keypad + and then keypad 2 label the next photo COLOR4; the main window's
# title gets no " *"; Esc closes the review window. Bounded in time; exits 77
# (skipped) when xvfb-run, xdotool, sqlite3 or ImageMagick's convert is missing.
#
#   scripts/check_review.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run xdotool sqlite3 timeout convert

export PHOTOS="$work/O'Brien boda" PROG="$prog"
make_gradient_photos "$PHOTOS"
# The folder as an SQL text: the apostrophe doubled.
export PHOTOS_SQL="${PHOTOS//\'/\'\'}"

on_display 100 '
  "$PROG" "$PHOTOS" >"$TMPDIR/orvinta.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  fail() { echo "$1"; cat "$TMPDIR/orvinta.log"; exit 1; }

  # Up to 20 s each: the main window, then the catalogue with its three rows.
  main="$(wait_main_window)" || fail "the main window did not appear"
  db="$(wait_catalogue 3)" || fail "the folder was not catalogued"

  color() {
    sqlite3 "$db" "SELECT Color FROM IndiceFicheros WHERE Path_Imagen = '"'"'$PHOTOS_SQL/$1.jpg'"'"'" 2>/dev/null
  }
  wait_color() { # name code
    for _ in $(seq 50); do
      [ "$(color "$1")" = "$2" ] && return 0
      sleep 0.2
    done
    fail "$1.jpg is labelled [$(color "$1")], not $2"
  }
  [ "$(color a)" = NEGRO ] || fail "unexpected label before the keys: $(color a)"

  # Enter in the grid (which has the focus and the first photo selected after
  # the folder change), pressed again until the review window is there.
  press_until "$main" Return review_open || fail "Enter did not open the review window"
  echo "Enter opened [$(xdotool getwindowname "$review")]"
  timeout 2 xdotool windowfocus --sync "$review" 2>/dev/null || true
  sleep 0.5

  xdotool key KP_5
  wait_color a COLOR1
  xdotool key KP_Add
  sleep 0.3
  xdotool key KP_2
  wait_color b COLOR4
  [ "$(color c)" = NEGRO ] || fail "c.jpg changed too: $(color c)"
  [ "$(color a)" = COLOR1 ] || fail "a.jpg changed again: $(color a)"
  echo "keypad 5 labelled a.jpg COLOR1; keypad + and keypad 2 labelled b.jpg COLOR4"

  name="$(xdotool getwindowname "$main")"
  [ "$name" = "Orvinta 64 Bits - Beta" ] || fail "the main window is named [$name] after the labels"
  [ "$(sqlite3 "$db" "SELECT Modificacion FROM InfoIndexado")" = 1 ] || fail "the catalogue is not marked unsaved"

  xdotool key Escape
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name "^Orvinta - Vision\$" 2>/dev/null)" ] && {
      echo "Esc closed the review window; the main window is still [$name]"
      exit 0
    }
    sleep 0.2
  done
  fail "Esc did not close the review window"
'
exit_status $?
