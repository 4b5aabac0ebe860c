#!/usr/bin/env bash
# The real program under the openbox window manager on a folder whose photos
# sit beside files no reader may freeze or crash on: x.jpg, a link to a named
# pipe that no program ever writes; zzz.jpg, a sparse file of 30 GB; and
# empty.jpg, empty. The folder opens, the arrow keys step through every photo
# (each one read by the grid, the information panel and the badge probes),
# keypad 5 still labels the first photo (the window answers), and SIGTERM
# ends the program within 3 s with the status of SIGTERM. With SCREENSHOT=
# file.png set, the screen after the steps is kept there. Bounded in time;
# exits 77 (skipped) when xvfb-run, openbox, xdotool, sqlite3 or ImageMagick
# is missing.
#
#   scripts/check_hostile_folder.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xdotool xprop sqlite3 timeout convert import mkfifo truncate

export PHOTOS="$work/photos" PROG="$prog" SHOT="${SCREENSHOT:-}"
make_gradient_photos "$PHOTOS" 600x400
mkfifo "$work/pipe" || { echo "mkfifo failed"; exit 1; }
ln -s "$work/pipe" "$PHOTOS/x.jpg"
truncate -s 30G "$PHOTOS/zzz.jpg" || { echo "no sparse file"; exit 1; }
: >"$PHOTOS/empty.jpg"

on_display 100 '
  fail() { echo "$1"; cat "$TMPDIR/orvinta.log" 2>/dev/null; exit 1; }
  start_program_under_window_manager "$PROG" "$PHOTOS" 6
  db="$(wait_catalogue 6)" || fail "the folder was not catalogued"
  alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended: $1"; }

  # The grid has the keyboard focus after the folder change: every photo is
  # stepped onto, there and back, a key at a time as a user would.
  # A photo that cannot be read is told in the information panel, and in one
  # message box at most for the whole folder: it is answered with Enter.
  boxes=0
  answer_box() {
    local box
    box="$(xdotool search --all --onlyvisible --pid "$pid" --name "^Error\$" 2>/dev/null | head -n 1)"
    [ -z "$box" ] && return 0
    boxes=$((boxes + 1))
    timeout 2 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key Return
    for _ in $(seq 25); do
      xdotool search --all --onlyvisible --pid "$pid" --name "^Error\$" >/dev/null 2>&1 || break
      sleep 0.2
    done
    timeout 2 xdotool windowfocus --sync "$main" 2>/dev/null || true
  }
  timeout 2 xdotool windowfocus --sync "$main" 2>/dev/null || true
  for key in Home Right Right Right Right Right Left Left Left Left Left End Home; do
    xdotool key "$key"
    sleep 0.5
    alive "after $key"
    answer_box
  done
  [ "$boxes" -le 1 ] || fail "$boxes message boxes for one folder"
  # The window still answers: keypad 5 labels the first photo.
  first="$PHOTOS/a.jpg"
  labelled() { [ "$(sqlite3 "$db" "SELECT Color FROM IndiceFicheros WHERE Path_Imagen = '"'"'$first'"'"'" 2>/dev/null)" = COLOR1 ]; }
  press_until "$main" KP_5 labelled || fail "keypad 5 did not label the first photo: the window does not answer"
  echo "stepped through a.jpg, b.jpg, c.jpg, empty.jpg, x.jpg (a pipe) and zzz.jpg (30 GB); keypad 5 still labels"
  if [ -n "$SHOT" ]; then
    xdotool key End
    sleep 1
    import -window root "$SHOT" || fail "no screenshot"
  fi

  # Ended as the close button would end it (unsaved marks dropped), at once.
  kill -TERM "$pid"
  for _ in $(seq 30); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -9 "$pid"
    fail "still running 3 s after SIGTERM"
  fi
  wait "$pid"
  status=$?
  trap - EXIT
  [ "$status" -eq 143 ] || fail "ended with status $status, not that of SIGTERM (143)"
  echo "SIGTERM ended the program within 3 s"
'
status=$?
rm -f "$work/pipe"
exit_status $status
