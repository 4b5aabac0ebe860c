#!/usr/bin/env bash
# Starts the real program on a virtual X display with the settings of a fresh
# installation, on a folder of three photos: the language window must come
# before the main window; choosing English (offered first) and OK must show
# the main window with its menus in English (read from the screen with OCR)
# and store the choice; a second start must ask nothing and be in English.
# Bounded in time; exits 77 (skipped) when xvfb-run, xdotool, sqlite3,
# ImageMagick or tesseract is missing.
#
#   scripts/check_language.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
require_commands xvfb-run xdotool sqlite3 timeout convert import tesseract
prog="$(program_path "${1:-}")"
require_program "$prog"
# The settings exactly as a fresh installation has them: a first run, in Spanish.
enter_fresh_sandbox "$(dirname "$prog")/QXConfig.db"
export CONFIG="$XDG_CONFIG_HOME/QX64/QXConfig.db"
[ "$(sqlite3 "$CONFIG" "SELECT primera_ejecucion FROM configuracion")" = 0 ] || { echo "not a first-run settings file"; exit 1; }

export PHOTOS="$work/photos" PROG="$prog"
make_gradient_photos "$PHOTOS"

on_display 110 '
  fail() { echo "$1"; [ -f "$TMPDIR/orvinta.log" ] && cat "$TMPDIR/orvinta.log"; exit 1; }
  visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }

  # The main menu titles as the screen shows them (light text on the dark look:
  # turned over and enlarged for the OCR).
  menu_titles() {
    import -window "$1" "$TMPDIR/main.png" 2>/dev/null || return 1
    convert "$TMPDIR/main.png" -crop 420x20+0+0 +repage -negate -colorspace Gray -resize 400% "$TMPDIR/bar.png"
    # One thread: on a busy machine its OpenMP threads wait for each other
    # (seconds for a strip of text) and gain nothing on so small a picture.
    OMP_THREAD_LIMIT=1 tesseract "$TMPDIR/bar.png" - 2>/dev/null | tr -s "[:space:]" " "
  }
  # Up to 10 s for the menu bar to read as expected.
  wait_menus() { # window words...
    local win="$1"; shift
    local text=""
    for _ in $(seq 20); do
      text="$(menu_titles "$win")"
      local all=1
      for word in "$@"; do
        case " $text " in *" $word "*) ;; *) all=0 ;; esac
      done
      [ $all = 1 ] && { echo "menus read: [$text]"; return 0; }
      sleep 0.5
    done
    echo "menus read: [$text], wanted: $*"
    return 1
  }

  # ---- First start: the language window, and no main window yet.
  "$PROG" "$PHOTOS" >"$TMPDIR/orvinta.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  lang=""
  for _ in $(seq 100); do
    lang="$(visible "^Idiom/a\$")"
    [ -n "$lang" ] && break
    [ -n "$(visible "^Orvinta 64 Bits")" ] && fail "the main window came before the language window"
    sleep 0.2
  done
  [ -n "$lang" ] || fail "the language window did not appear"
  sleep 0.5
  [ -z "$(visible "^Orvinta 64 Bits")" ] || fail "the main window is on screen behind the language window"
  echo "first start: the language window [$(xdotool getwindowname "$lang")] is shown alone"

  # English is offered first; OK (at 150,124 in the window, 75 x 25).
  xdotool mousemove --window "$lang" 187 136 click 1
  main=""
  for _ in $(seq 100); do
    main="$(visible "^Orvinta 64 Bits")"
    [ -n "$main" ] && break
    sleep 0.2
  done
  [ -n "$main" ] || fail "the main window did not appear after OK"
  [ -z "$(visible "^Idiom/a\$")" ] || fail "the language window stayed open"
  wait_menus "$main" File Edit View Options Help || fail "the menus are not in English"
  [ "$(sqlite3 "$CONFIG" "SELECT id FROM idiomas WHERE activo=1")" = 1 ] || fail "English was not stored as the language"
  [ "$(sqlite3 "$CONFIG" "SELECT primera_ejecucion FROM configuracion")" = 1 ] || fail "the first run was not ended"

  # Asked to end by the system: the settings are written as at a close.
  kill -TERM $pid
  wait $pid
  trap - EXIT

  # ---- Second start: no question, English from the start.
  "$PROG" "$PHOTOS" >"$TMPDIR/orvinta2.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  main=""
  for _ in $(seq 100); do
    [ -n "$(visible "^Idiom/a\$")" ] && fail "the second start asked for the language again"
    main="$(visible "^Orvinta 64 Bits")"
    [ -n "$main" ] && break
    sleep 0.2
  done
  [ -n "$main" ] || fail "the main window did not appear at the second start"
  wait_menus "$main" File Edit View Options Help || fail "the second start is not in English"
  sleep 1
  [ -z "$(visible "^Idiom/a\$")" ] || fail "the second start asked for the language again"
  echo "second start: no question, menus in English"
  exit 0
'
exit_status $?
