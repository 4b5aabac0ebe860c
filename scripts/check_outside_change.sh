#!/usr/bin/env bash
# Another program rewriting photos of the folder on screen, in the real
# program under a window manager (openbox) on a virtual X display. The grid
# starts with its first photo a.jpg selected; exiftool rewrites c.jpg (through
# a temporary file renamed over it) and the file is caught up in the
# catalogue; keypad 5 then labels a.jpg, not c.jpg. A photo new to the folder
# (copied in, as a shot from the camera arrives) takes the selection: keypad 2
# then labels it, and a.jpg keeps its label. A photo deleted and written
# again a moment later (d.jpg) leaves the selection there: keypad 6 labels
# the shot, not d.jpg. Bounded in time; exits 77
# (skipped) when xvfb-run, openbox, xdotool, sqlite3, ImageMagick's convert
# or exiftool is missing.
#
#   scripts/check_outside_change.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xdotool xprop sqlite3 timeout convert exiftool

export PHOTOS="$work/photos" PROG="$prog" SHOT="$work/shot.jpg"
make_gradient_photos "$PHOTOS" 320x240
convert -size 320x240 gradient:gold-white -quality 85 "$PHOTOS/d.jpg" || { echo "convert failed"; exit 1; }
convert -size 320x240 gradient:orchid-white -quality 85 "$SHOT" || { echo "convert failed"; exit 1; }

on_display 120 '
  fail() { echo "$1"; cat "$TMPDIR/orvinta.log"; exit 1; }
  start_program_under_window_manager "$PROG" "$PHOTOS" 4
  db="$(wait_catalogue 4)" || fail "the folder was not catalogued"

  column() { # NAME COLUMN
    sqlite3 "$db" "SELECT $2 FROM IndiceFicheros WHERE Path_Imagen = '"'"'$PHOTOS/$1'"'"'" 2>/dev/null
  }
  wait_column() { # NAME COLUMN VALUE
    for _ in $(seq 100); do
      [ "$(column "$1" "$2")" = "$3" ] && return 0
      sleep 0.2
    done
    return 1
  }

  # exiftool writes c.jpg_exiftool_tmp and renames it over c.jpg.
  before="$(column c.jpg Size)"
  exiftool -q -overwrite_original -Artist="Otro programa" "$PHOTOS/c.jpg" || fail "exiftool could not rewrite c.jpg"
  after="$(stat -c %s "$PHOTOS/c.jpg")"
  [ "$after" != "$before" ] || fail "exiftool left c.jpg at its size"
  wait_column c.jpg Size "$after" || fail "the rewritten c.jpg did not reach the catalogue (Size $(column c.jpg Size), file $after)"
  sleep 0.5

  labelled() { [ "$(column a.jpg Color)" = COLOR1 ]; }
  press_until "$main" KP_5 labelled || fail "keypad 5 did not label a.jpg (a.jpg [$(column a.jpg Color)], c.jpg [$(column c.jpg Color)])"
  [ "$(column c.jpg Color)" = NEGRO ] || fail "the label went to c.jpg, rewritten by another program: [$(column c.jpg Color)]"
  echo "after exiftool rewrote c.jpg, keypad 5 labelled the selected a.jpg"

  cp "$SHOT" "$PHOTOS/shot.jpg"
  wait_column shot.jpg Color NEGRO || fail "the new photo did not reach the catalogue"
  sleep 1
  shot_labelled() { [ "$(column shot.jpg Color)" = COLOR4 ]; }
  press_until "$main" KP_2 shot_labelled || fail "keypad 2 did not label the new photo ([$(column shot.jpg Color)])"
  [ "$(column a.jpg Color)" = COLOR1 ] || fail "a.jpg lost its label to keypad 2: [$(column a.jpg Color)]"
  echo "a photo new to the folder took the selection: keypad 2 labelled it"

  # A program that saves d.jpg by deleting it and writing it again a moment
  # later: the photo comes back under its name and leaves the selection on shot.jpg.
  rm "$PHOTOS/d.jpg"
  for _ in $(seq 100); do [ -z "$(column d.jpg Color)" ] && break; sleep 0.1; done
  [ -z "$(column d.jpg Color)" ] || fail "the deleted d.jpg kept its row"
  convert -size 320x240 gradient:khaki-white -quality 85 "$PHOTOS/d.jpg" || fail "convert failed"
  wait_column d.jpg Color NEGRO || fail "d.jpg, written again, did not reach the catalogue"
  sleep 1
  again_labelled() { [ "$(column shot.jpg Color)" = COLOR5 ]; }
  press_until "$main" KP_6 again_labelled || fail "keypad 6 did not label the selected shot.jpg (shot.jpg [$(column shot.jpg Color)], d.jpg [$(column d.jpg Color)])"
  [ "$(column d.jpg Color)" = NEGRO ] || fail "the label went to d.jpg, deleted and written again: [$(column d.jpg Color)]"
  echo "after d.jpg was deleted and written again, keypad 6 labelled the selected shot.jpg"
'
exit_status $?
