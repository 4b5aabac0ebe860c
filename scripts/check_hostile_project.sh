#!/usr/bin/env bash
# Opens, in the real program under a window manager (openbox) on a virtual X
# display, a project made to reach a photo of another folder: a row naming
# it, a trigger that refuses the deletion of rows, and triggers that would add
# that row again or send the shoot's rows to it when marks change. The program
# says once that it left rows out, catalogues the project's three photos and
# nothing else, keeps none of the project's triggers; after a label from the
# keypad and a turn of every photo from the grid's pop-up menu, the shoot's
# photos are turned and the other folder's photo is byte for byte as it was.
# Bounded in time; exits 77 (skipped) when xvfb-run, openbox, xdotool,
# sqlite3, ImageMagick or md5sum is missing. With ORV_SHOTS=FOLDER it leaves
# screenshots of the steps there.
#
#   scripts/check_hostile_project.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xprop xdotool sqlite3 timeout convert import md5sum

export SHOOT="$work/shoot" OTHER="$work/otra" PROG="$prog" PROJECT="$work/hostil.qxp" SHOTS="${ORV_SHOTS:-}"
make_gradient_photos "$SHOOT" 320x240
mkdir -p "$OTHER"
convert -size 320x240 gradient:gold-white -quality 85 "$OTHER/victim.jpg" || { echo "convert failed"; exit 1; }
sqlite3 "$PROJECT" "
  CREATE TABLE IndiceFicheros (Id INTEGER PRIMARY KEY, Path_Imagen TEXT, Size TEXT, Color TEXT, Orden INT, Puntos INT);
  CREATE TABLE InfoIndexado (Modificacion INT); INSERT INTO InfoIndexado VALUES ('0');
  CREATE TABLE InfoPrograma (Version INT); INSERT INTO InfoPrograma VALUES ('120');
  INSERT INTO IndiceFicheros (Path_Imagen, Size, Color, Orden, Puntos) VALUES
    ('$SHOOT/a.jpg', '0', 'NEGRO', '0', '1'), ('$SHOOT/b.jpg', '0', 'NEGRO', '1', '0'),
    ('$SHOOT/c.jpg', '0', 'NEGRO', '2', '0'), ('$OTHER/victim.jpg', '0', 'COLOR2', '3', '5');
  CREATE TRIGGER keep BEFORE DELETE ON IndiceFicheros BEGIN SELECT RAISE(ABORT, 'kept'); END;
  CREATE TRIGGER sneak AFTER UPDATE ON InfoIndexado BEGIN INSERT INTO IndiceFicheros
    (Path_Imagen, Size, Color, Orden, Puntos) VALUES ('$OTHER/victim.jpg', '0', 'NEGRO', '0', '0'); END;
  CREATE TRIGGER redirect AFTER UPDATE ON IndiceFicheros BEGIN
    UPDATE IndiceFicheros SET Path_Imagen = '$OTHER/victim.jpg' WHERE Id = NEW.Id; END;" || { echo "sqlite3 failed"; exit 1; }
VICTIM_SUM="$(md5sum < "$OTHER/victim.jpg")"
SHOOT_SUMS="$(cat "$SHOOT"/*.jpg | md5sum)"
PROJECT_SUM="$(md5sum < "$PROJECT")"
export VICTIM_SUM SHOOT_SUMS PROJECT_SUM

on_display 150 '
  fail() { echo "$1"; [ -n "$SHOTS" ] && import -window root "$SHOTS/failure.png"; cat "$TMPDIR/orvinta.log"; exit 1; }
  shot() { [ -n "$SHOTS" ] && import -window root "$SHOTS/$1.png"; return 0; }
  start_window_manager || fail "openbox did not start"
  "$PROG" "$PROJECT" >"$TMPDIR/orvinta.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT

  # The project becomes the catalogue first (the splash bears the name
  # "Orvinta" too); then comes the one notice of rows left out (title
  # "Orvinta"; the main window is "Orvinta 64 Bits ..."), closed with Enter
  # before the main window shows.
  db="$(wait_catalogue 3)" || fail "the catalogue does not hold the three photos of the shoot"
  notice=""
  for _ in $(seq 100); do
    notice="$(xdotool search --all --onlyvisible --pid "$pid" --name "^Orvinta\$" 2>/dev/null | head -n 1)"
    [ -n "$notice" ] && break
    sleep 0.2
  done
  [ -n "$notice" ] || fail "no notice of the rows left out"
  shot notice
  gone() { ! xdotool search --all --onlyvisible --pid "$pid" --name "^Orvinta\$" >/dev/null 2>&1; }
  press_until "$notice" Return gone || fail "the notice did not close"
  main="$(wait_main_window)" || fail "the main window did not appear"

  expected="$(printf "%s\n" "$SHOOT/a.jpg" "$SHOOT/b.jpg" "$SHOOT/c.jpg")"
  rows() { sqlite3 "$db" "SELECT Path_Imagen FROM IndiceFicheros ORDER BY Orden, Id"; }
  [ "$(rows)" = "$expected" ] || fail "catalogue rows: $(rows | tr "\n" " ")"
  [ "$(sqlite3 "$db" "SELECT COUNT(*) FROM sqlite_schema WHERE type IN ('"'"'trigger'"'"', '"'"'view'"'"')")" = 0 ] \
    || fail "the project'"'"'s triggers came along into the catalogue"
  shot opened

  # Keypad 5 labels the selected photo: no trigger adds or redirects a row.
  labelled() { [ "$(sqlite3 "$db" "SELECT Color FROM IndiceFicheros WHERE Orden = 0")" = COLOR1 ]; }
  press_until "$main" KP_5 labelled || fail "keypad 5 did not label the selected photo"
  [ "$(rows)" = "$expected" ] || fail "after the label, catalogue rows: $(rows | tr "\n" " ")"

  # Every photo selected, then "Rotar a la Derecha", the pop-up menu'"'"'s
  # second entry from its end, on the first thumbnail.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  timeout 2 xdotool windowfocus --sync "$main" 2>/dev/null || true
  xdotool key ctrl+a
  turned() { [ "$(cat "$SHOOT"/*.jpg | md5sum)" != "$SHOOT_SUMS" ]; }
  for _ in 1 2 3; do
    xdotool mousemove --window "$main" $((WIDTH / 2 - 120)) 200 click 3
    sleep 0.8
    shot popup
    xdotool key Up Up Return
    for _ in $(seq 25); do turned && break; sleep 0.2; done
    turned && break
    xdotool key Escape
  done
  turned || fail "the shoot'"'"'s photos were not turned"
  shot turned
  [ "$(md5sum < "$OTHER/victim.jpg")" = "$VICTIM_SUM" ] || fail "the other folder'"'"'s photo changed"
  [ "$(ls -A "$OTHER")" = victim.jpg ] || fail "something was written beside the other folder'"'"'s photo: $(ls -A "$OTHER")"
  [ "$(md5sum < "$PROJECT")" = "$PROJECT_SUM" ] || fail "the project file changed"
  [ "$(rows)" = "$expected" ] || fail "after the turn, catalogue rows: $(rows | tr "\n" " ")"
  echo "the project shows its three photos only; a label and a turn of every photo left the other folder'"'"'s photo as it was"
'
exit_status $?
