#!/usr/bin/env bash
# Starts the real program on a virtual X display with a project on its command
# line and, while a start-up notice waits for an answer, asks it to end with
# SIGTERM: the repair notice of a project with an impossible row, the notice
# that a project's photos have moved, and the folder picker that follows it.
# Each time the program must end within 3 s with the status of SIGTERM,
# leave no catalogue behind and leave the project file as it was. Bounded in
# time; exits 77 (skipped) when xvfb-run, xdotool, sqlite3 or ImageMagick is
# missing.
#
#   scripts/check_termination_notice.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run xdotool sqlite3 timeout convert md5sum

export PHOTOS="$work/photos" PROG="$prog"
mkdir -p "$PHOTOS"
for name in a b c; do convert -size 64x48 xc:steelblue "$PHOTOS/$name.jpg"; done

# A project of the three photos as they would be in FOLDER, with STARS for the
# first (anything but 0 to 5 makes the program mend it and say so).
#   make_project FILE FOLDER STARS
make_project() {
  sqlite3 "$1" "CREATE TABLE IndiceFicheros (Id INTEGER PRIMARY KEY, Path_Imagen TEXT, Size TEXT, Color TEXT, Orden INT, Puntos INT);
    CREATE TABLE InfoIndexado (Modificacion INT); INSERT INTO InfoIndexado VALUES ('0');
    CREATE TABLE InfoPrograma (Version INT); INSERT INTO InfoPrograma VALUES ('120');
    INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES
      ('$2/a.jpg', '0', 'COLOR1', '0', '$3'), ('$2/b.jpg', '0', 'NEGRO', '1', '0'), ('$2/c.jpg', '0', 'NEGRO', '2', '0');"
}
export REPAIRED="$work/repaired.qxp" MOVED="$work/moved.qxp"
make_project "$REPAIRED" "$PHOTOS" 9
make_project "$MOVED" "$work/gone" 2

on_display 100 '
  pid=""
  trap "[ -n \"\$pid\" ] && kill -9 \$pid 2>/dev/null" EXIT
  fail() { echo "$1"; cat "$TMPDIR/orvinta.log"; exit 1; }

  # SIGTERM now; the program must be gone within 3 s, with its status, and
  # without its catalogue. Each case is told; the check fails at the end.
  failed=0
  end_within_3s() {
    sleep 0.5 # the notice up for a moment, as a user would see it
    kill -TERM "$pid"
    for _ in $(seq 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    local problem=""
    if kill -0 "$pid" 2>/dev/null; then
      problem="still running 3 s after SIGTERM, windows: $(xdotool search --all --onlyvisible --pid "$pid" --name "" getwindowname %@ 2>/dev/null | tr "\n" "|")"
      kill -9 "$pid"
    fi
    wait "$pid"
    local status=$?
    pid=""
    [ -z "$problem" ] && [ "$status" -ne 143 ] && problem="ended with status $status, not that of SIGTERM (143)"
    local left
    left="$(find "$TMPDIR" -maxdepth 2 -name "QXFileList-*" 2>/dev/null)"
    [ -z "$problem" ] && [ -n "$left" ] && problem="the catalogue was left behind: $left"
    rm -f $left
    if [ -n "$problem" ]; then
      echo "$1: $problem"
      failed=1
    else
      echo "$1: ended within 3 s (status 143), no catalogue left"
    fi
  }

  start() { # project
    "$PROG" "$1" >"$TMPDIR/orvinta.log" 2>&1 &
    pid=$!
  }

  # ---- The repair notice of a project with an impossible row. The splash
  # bears the same name; the notice comes once the project is the catalogue.
  before="$(md5sum < "$REPAIRED")"
  start "$REPAIRED"
  for _ in $(seq 100); do
    [ -n "$(find "$TMPDIR" -maxdepth 2 -name "QXFileList-*" 2>/dev/null)" ] && break
    sleep 0.2
  done
  wait_window "^Orvinta\$" >/dev/null || fail "repair notice: it did not appear"
  end_within_3s "repair notice"
  [ "$(md5sum < "$REPAIRED")" = "$before" ] || fail "repair notice: the project file changed"

  # ---- The notice that the photos of a project have moved.
  before="$(md5sum < "$MOVED")"
  start "$MOVED"
  wait_window "^Info\$" >/dev/null || fail "moved photos notice: it did not appear"
  end_within_3s "moved photos notice"

  # ---- The folder picker that follows that notice.
  # Answers the notice with Enter (its one button has the focus), again every
  # 2 s in case a key comes before the window takes keys, until the picker is
  # up. The key is typed as a keyboard would (a key sent to one window is seen
  # by whichever window of the program has the focus by then) and only while
  # the notice holds the focus: an Enter in the picker would choose a folder.
  open_picker() {
    local notice picker=""
    notice="$(wait_window "^Info\$")" || return 1
    timeout 2 xdotool windowfocus --sync "$notice" 2>/dev/null || true
    for i in $(seq 0 99); do
      if [ $((i % 10)) -eq 0 ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$notice" ]; then
        xdotool key Return 2>/dev/null || true
      fi
      # Qt names its own folder picker so, in English or, with its Spanish texts, in Spanish.
      picker="$(xdotool search --all --onlyvisible --pid "$pid" --name "^(Find Directory|Buscar directorio)\$" 2>/dev/null | head -n 1)"
      [ -n "$picker" ] && break
      sleep 0.2
    done
    [ -n "$picker" ] && echo "$picker"
  }
  start "$MOVED"
  picker="$(open_picker)" || fail "folder picker: it did not appear"
  echo "folder picker: [$(xdotool getwindowname "$picker")] is up"
  end_within_3s "folder picker"
  [ "$(md5sum < "$MOVED")" = "$before" ] || fail "folder picker: the project file changed"

  [ $failed -eq 0 ] || { cat "$TMPDIR/orvinta.log"; exit 1; }
'
exit_status $?
