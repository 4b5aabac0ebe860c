#!/usr/bin/env bash
# Starts the real program on a virtual X display, with stand-ins for xdg-open
# and photoshop first on the PATH that write down how they were called, and
# works its menus with the keyboard: "Abrir con otro editor", "Abrir con
# Photoshop" and "Abrir en el explorador" of the grid's pop-up menu, "Ayuda",
# "Foro de soporte" and "Acerca de ..." (whose window must fade in through its
# X opacity, and whose web link is clicked). Each program must be called once
# with exactly one argument: the photo or folder (blanks in their names) or
# the web address. Nothing leaves the machine: the update exchange goes to a
# closed loopback port. Bounded in time; exits 77 (skipped) when xvfb-run,
# xdotool, sqlite3 or timeout is missing.
#
#   scripts/check_external_programs.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run xdotool sqlite3 timeout
mkdir -p "$work/bin"

# The stand-ins: one line per call, the program, the number of arguments and each in brackets.
export STUB_LOG="$work/calls.log"
for stub in xdg-open photoshop; do
  cat >"$work/bin/$stub" <<'STUB'
#!/bin/sh
{ printf '%s %s' "$(basename "$0")" "$#"; for a in "$@"; do printf ' [%s]' "$a"; done; printf '\n'; } >>"$STUB_LOG"
STUB
  chmod +x "$work/bin/$stub"
done
export PATH="$work/bin:$PATH"

export PHOTOS="$work/mis fotos" PROG="$prog"
mkdir -p "$PHOTOS"
for name in "a b" c; do
  convert -size 320x240 xc:'#4080c0' "$PHOTOS/$name.jpg" 2>/dev/null || printf 'x' >"$PHOTOS/$name.jpg"
done

on_display 150 '
  "$PROG" "$PHOTOS" >"$TMPDIR/orvinta.log" 2>&1 &
  pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  fail() { echo "$1"; echo "--- calls:"; cat "$STUB_LOG" 2>/dev/null; echo "--- program:"; cat "$TMPDIR/orvinta.log"; exit 1; }

  win="$(wait_main_window)" || fail "the main window did not appear"
  db="$(wait_catalogue 2)" || fail "the folder was not catalogued"
  sleep 0.5

  calls() { if [ -f "$STUB_LOG" ]; then wc -l <"$STUB_LOG"; else echo 0; fi; }
  # Waits up to 3 s for one more call; prints it.
  next_call() {
    local before=$1
    for _ in $(seq 30); do
      if [ "$(calls)" -gt "$before" ]; then sed -n "$((before + 1))p" "$STUB_LOG"; return 0; fi
      sleep 0.1
    done
    return 1
  }
  # The grid pop-up (keyboard menu key), then the entry k places up from its end.
  popup() {
    timeout 2 xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key Menu
    sleep 0.5
    for _ in $(seq "$1"); do xdotool key Up; done
    xdotool key Return
  }
  # The last menu of the main menu ("Acerca de ..."), then its entry n (0: the first).
  about_menu() {
    xdotool mousemove --window "$win" 20 8 click 1
    sleep 0.4
    xdotool key Left
    sleep 0.3
    for _ in $(seq "$1"); do xdotool key Down; done
    xdotool key Return
  }
  expect_call() {
    local got
    got="$(next_call "$1")" || fail "$2: nothing was started"
    [ "$got" = "$3" ] || fail "$2: expected [$3], got [$got]"
    echo "ok: $2 -> $got"
  }

  photo="$PHOTOS/a b.jpg"
  # Entries of tool windows above "Abrir con otro editor" may be enabled or
  # not (the keyboard skips disabled ones): the editor is found by what it starts.
  editor=""
  for k in 7 8 9; do
    before=$(calls)
    popup "$k"
    if got="$(next_call "$before")"; then
      [ "$got" = "xdg-open 1 [$photo]" ] || fail "other editor: expected [xdg-open 1 [$photo]], got [$got]"
      echo "ok: other editor -> $got"
      editor=$k
      break
    fi
    xdotool key Escape; sleep 0.3; xdotool key Escape; sleep 0.3
  done
  [ -n "$editor" ] || fail "Abrir con otro editor was not found in the pop-up menu"

  before=$(calls); popup $((editor + 1)); expect_call "$before" "Photoshop" "photoshop 1 [$photo]"
  before=$(calls); popup $((editor + 3)); expect_call "$before" "file manager" "xdg-open 1 [$PHOTOS]"
  before=$(calls); about_menu 2; expect_call "$before" "help" "xdg-open 1 [https://www.orvinta.net/blog]"
  before=$(calls); about_menu 3; expect_call "$before" "forum" "xdg-open 1 [https://www.orvinta.net/foro]"

  about_menu 1
  about=""
  for _ in $(seq 30); do
    about="$(xdotool search --onlyvisible --name "^Acerca de" 2>/dev/null | head -n 1)"
    [ -n "$about" ] && break
    sleep 0.1
  done
  [ -n "$about" ] || fail "the about window did not appear"
  if command -v xprop >/dev/null 2>&1; then
    # Qt writes the opacity on the X window while it fades in (0xffffffff, or
    # no value at all, is opaque); the fade takes 2.55 s, much longer on a
    # machine busy with other work, so up to 30 s are allowed.
    first=""; last=""
    for _ in $(seq 300); do
      value="$(xprop -id "$about" _NET_WM_WINDOW_OPACITY 2>/dev/null | sed -n "s/.*= *\([0-9]*\)$/\1/p")"
      [ -z "$value" ] && value=4294967295
      [ -z "$first" ] && first=$value
      last=$value
      [ "$value" = 4294967295 ] && break
      sleep 0.1
    done
    [ "$first" != 4294967295 ] || fail "the about window was opaque at once: no fade reached the X window"
    [ "$last" = 4294967295 ] || fail "the about window did not become opaque (last opacity $last)"
    echo "ok: the about window faded in from opacity $first of 4294967295"
  fi
  sleep 0.3
  before=$(calls)
  xdotool mousemove --window "$about" 185 119 click 1
  expect_call "$before" "web site link" "xdg-open 1 [https://www.orvinta.net]"
  xdotool key --window "$about" Escape

  [ "$(calls)" = 6 ] || fail "unexpected calls"
  echo "every command started its program once with one argument"
  exit 0
'
exit_status $?
