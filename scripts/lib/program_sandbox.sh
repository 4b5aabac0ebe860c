# shellcheck shell=bash
# Running the real program in a sandbox on a virtual X display: what the
# end-to-end checks (run by ctest) and the display benches share. Sourced,
# never run; the functions for the display side are sourced again inside the
# shell that runs there (source "$ORV_SANDBOX_LIB").

ORV_SANDBOX_LIB="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")"
export ORV_SANDBOX_LIB

# Exits 77 (ctest's "skipped") when one of the commands is not installed.
require_commands() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# The program a check was given, or the build's.
program_path() {
  echo "${1:-$(cd "$(dirname "$ORV_SANDBOX_LIB")/../.." && pwd)/build/bin/orvinta}"
}

# Exits 1 unless PROG is a program with its settings database beside it.
require_program() {
  if [ ! -x "$1" ] || [ ! -f "$(dirname "$1")/QXConfig.db" ]; then
    echo "no program (or no QXConfig.db beside it) at $1"
    exit 1
  fi
}

# A fresh folder $work (removed at exit) holding a private home, settings,
# temporary and runtime folder, with the settings database CONFIG_DB installed
# as a fresh installation has it. The update exchange goes to a closed
# loopback port: nothing leaves the machine.
#   enter_fresh_sandbox CONFIG_DB [MKTEMP_TEMPLATE]
enter_fresh_sandbox() {
  if [ $# -ge 2 ]; then work="$(mktemp -d "$2")"; else work="$(mktemp -d)"; fi
  trap 'rm -rf "$work"' EXIT
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
  export ORVINTA_UPDATE_URL="http://127.0.0.1:9/"
  mkdir -p "$HOME" "$XDG_CONFIG_HOME/QX64" "$TMPDIR" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  cp "$1" "$XDG_CONFIG_HOME/QX64/QXConfig.db"
}

# The same, with the settings as after the first run (no language question
# in the way of the keys).
#   enter_sandbox CONFIG_DB [MKTEMP_TEMPLATE]
enter_sandbox() {
  enter_fresh_sandbox "$@"
  sqlite3 "$XDG_CONFIG_HOME/QX64/QXConfig.db" "UPDATE configuracion SET primera_ejecucion='1'"
}

# What a check of the real program starts with: the commands it needs (else
# it is skipped), the program in $prog (the one given, else the build's; exit
# 1 when it is not there) and a sandbox after the first run in $work.
#   start_check PROGRAM_ARGUMENT COMMAND...
start_check() {
  local given="$1"
  shift
  require_commands "$@"
  prog="$(program_path "$given")"
  require_program "$prog"
  enter_sandbox "$(dirname "$prog")/QXConfig.db"
}

# Ends the script with the status of a `timeout` run, saying so when the time ran out.
exit_status() {
  [ "$1" -eq 124 ] && echo "timed out"
  exit "$1"
}

# Runs SCRIPT with bash on a virtual X display of ORV_SCREEN (1280x1024x24
# unless set), with Qt on X and the functions below at hand, for SECONDS at
# the most (status 124 when the time ran out).
#   on_display SECONDS SCRIPT
# The server picks a free display itself (-displayfd) and tells its number
# once it takes connections: display numbers chosen by the checks (even at
# random) collided when several started at once on a loaded machine, and a
# check then met another's server going away.
on_display() {
  timeout -k 5 "$1" bash -c '
    # Servers of checks that run side by side start and end one at a time, and
    # a display that does not answer is given up for another: an X server
    # picking its number while another one ends can be left half listening.
    start_lock=/tmp/.orvinta-xvfb.lock
    fd_file=$(mktemp) || exit 1
    xvfb=
    stop_xvfb() {
      [ -n "$xvfb" ] || return 0
      exec 9>>"$start_lock"
      flock 9
      kill "$xvfb" 2>/dev/null
      wait "$xvfb" 2>/dev/null
      exec 9>&-
      xvfb=
    }
    trap "stop_xvfb; rm -f \"\$fd_file\" \"\$fd_file.log\"" EXIT
    for attempt in 1 2 3; do
      exec 9>>"$start_lock"
      flock 9
      : >"$fd_file"
      Xvfb -displayfd 3 -nolisten tcp -screen 0 "${ORV_SCREEN:-1280x1024x24}" 3>"$fd_file" 2>"$fd_file.log" 9>&- &
      xvfb=$!
      for _ in $(seq 1 300); do
        [ -s "$fd_file" ] && break
        kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start:"; cat "$fd_file.log"; exit 1; }
        sleep 0.05
      done
      [ -s "$fd_file" ] || { echo "Xvfb did not start in time"; exit 1; }
      export DISPLAY=":$(tr -d "[:space:]" < "$fd_file")"
      answered=0
      for _ in $(seq 1 40); do
        xprop -root >/dev/null 2>&1 && { answered=1; break; }
        sleep 0.05
      done
      exec 9>&-
      [ "$answered" = 1 ] && break
      echo "display $DISPLAY did not answer (attempt $attempt); Xvfb said:"
      cat "$fd_file.log"
      stop_xvfb
    done
    [ -n "$xvfb" ] || { echo "no X display answered"; exit 1; }
    export QT_QPA_PLATFORM=xcb
    bash -c "source \"\$ORV_SANDBOX_LIB\"; $0"
    status=$?
    if [ "$status" -ne 0 ]; then
      echo "display $DISPLAY (Xvfb $(kill -0 "$xvfb" 2>/dev/null && echo running || echo gone)); Xvfb said:"
      cat "$fd_file.log"
      ls -la /tmp/.X11-unix/ 2>&1 | head -20
    fi
    exit "$status"
  ' "$2"
}

# ---- on the display ----

# Presses KEY in the window WIN until COMMAND... succeeds, checked every
# 0.2 s; fails after 20 s. A key that comes before the window takes keys is
# lost, so the window is given the focus and the key pressed again every 2 s.
#   press_until WIN KEY COMMAND...
press_until() {
  local win="$1" key="$2" i
  shift 2
  for i in $(seq 0 99); do
    "$@" && return 0
    if [ $((i % 10)) -eq 0 ]; then
      timeout 2 xdotool windowfocus --sync "$win" 2>/dev/null || true
      xdotool key "$key"
    fi
    sleep 0.2
  done
  "$@"
}

# Three photos a.jpg, b.jpg and c.jpg (red, green and blue gradients to
# white) of SIZE (900x600 unless given) in FOLDER; exits 1 when convert fails.
#   make_gradient_photos FOLDER [SIZE]
make_gradient_photos() {
  local pair
  mkdir -p "$1"
  for pair in a:firebrick b:seagreen c:steelblue; do
    convert -size "${2:-900x600}" "gradient:${pair#*:}-white" -quality 85 "$1/${pair%%:*}.jpg" || { echo "convert failed"; exit 1; }
  done
}

# A GPX track of two points in Madrid, a minute apart, at FILE.
#   write_gpx_track FILE
write_gpx_track() {
  cat >"$1" <<'GPX'
<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="check" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>paseo</name><trkseg>
<trkpt lat="40.4168" lon="-3.7038"><ele>650</ele><time>2024-05-17T09:01:00Z</time></trkpt>
<trkpt lat="40.4176" lon="-3.7046"><ele>654</ele><time>2024-05-17T09:02:00Z</time></trkpt>
</trkseg></trk></gpx>
GPX
}

# Prints the main window's X id once it is on screen; fails after 20 s.
wait_main_window() {
  local win
  for _ in $(seq 100); do
    win="$(xdotool search --onlyvisible --name "^Orvinta 64 Bits" 2>/dev/null | head -n 1)"
    [ -n "$win" ] && { echo "$win"; return 0; }
    sleep 0.2
  done
  return 1
}

# Prints the working catalogue's path once it holds ROWS rows; fails after
# TRIES (100) looks PAUSE (0.2) seconds apart.
#   wait_catalogue ROWS [TRIES] [PAUSE]
wait_catalogue() {
  local db
  for _ in $(seq "${2:-100}"); do
    db="$(find "$TMPDIR" -name "QXFileList-*" -type f 2>/dev/null | head -n 1)"
    if [ -n "$db" ] && [ "$(sqlite3 "$db" "SELECT COUNT(*) FROM IndiceFicheros" 2>/dev/null)" = "$1" ]; then
      echo "$db"
      return 0
    fi
    sleep "${3:-0.2}"
  done
  return 1
}

# Starts openbox on the display (it ends with the display) and waits until it
# manages windows; fails after 20 s, saying what openbox said. Its settings
# are its defaults: the sandbox's home holds none.
start_window_manager() {
  openbox --sm-disable >"$TMPDIR/openbox.log" 2>&1 &
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    sleep 0.2
  done
  cat "$TMPDIR/openbox.log"
  return 1
}

# What a check under the window manager starts with: openbox, then PROGRAM
# on FOLDER (its output in $TMPDIR/orvinta.log; it ends when the display's
# shell does), its main window on screen and the folder's ROWS photos
# catalogued. Sets $pid to the program and $main to its main window's X id;
# a step that does not come goes to the check's own `fail` with what did not.
#   start_program_under_window_manager PROGRAM FOLDER ROWS
start_program_under_window_manager() {
  start_window_manager || fail "openbox did not start"
  "$1" "$2" >"$TMPDIR/orvinta.log" 2>&1 &
  pid=$!
  # shellcheck disable=SC2064 # the id of this program, fixed now
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  # shellcheck disable=SC2034 # for the check that called
  main="$(wait_main_window)" || fail "the main window did not appear"
  wait_catalogue "$3" >/dev/null || fail "the folder was not catalogued"
}

# The end of a check that failed: says why, keeps a picture of the screen in
# $TMPDIR/screen.png and shows what the program said. A check may define its own.
fail() {
  echo "$1"
  import -window root "$TMPDIR/screen.png" 2>/dev/null
  cat "$TMPDIR/orvinta.log"
  exit 1
}

# Prints the X id of a visible window of the program ($pid) whose title
# matches PATTERN (an extended regular expression: "^EXIF$" for exactly that
# title); fails after 20 s, or at once when the program has ended.
#   wait_window PATTERN
wait_window() {
  local win
  for _ in $(seq 100); do
    win="$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -n 1)"
    [ -n "$win" ] && { echo "$win"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# Waits until no visible window of the program has a title matching PATTERN;
# fails after 20 s.
#   wait_gone PATTERN
wait_gone() {
  for _ in $(seq 100); do
    [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null)" ] && return 0
    sleep 0.2
  done
  return 1
}

# An X id in hex, as xprop writes them.
hex() { printf "0x%x" "$1"; }
# The stacking order of the window manager, bottom first, as X ids in hex.
stacking() { xprop -root _NET_CLIENT_LIST_STACKING | sed "s/.*# //; s/,//g"; }
# Position of window WIN in the stacking order (0 at the bottom; -1: not there).
level() {
  local i=0 w
  for w in $(stacking); do
    [ "$w" = "$(hex "$1")" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo -1
}
# The active window, in hex.
active() { xprop -root _NET_ACTIVE_WINDOW | sed "s/.*# //"; }
# The window WIN is tied to (WM_TRANSIENT_FOR), in hex; nothing when none.
transient_for() { xprop -id "$1" WM_TRANSIENT_FOR | sed -n "s/.*# //p"; }

# The screen's size: width height.
screen_size() { xwininfo -root | awk '/^  Width:/{w=$2} /^  Height:/{h=$2} END{print w, h}'; }

# The frame of window WIN, the borders and title bar of the window manager
# included: x y width height.
frame() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$1" | awk '/Absolute upper-left X:/{x=$NF} /Absolute upper-left Y:/{y=$NF}
                                              /^  Width:/{w=$2} /^  Height:/{h=$2} END{print x, y, w, h}')
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed "s/.*= //; s/,//g")
  echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
}

# The centre of the word WORD in IMAGE, a picture taken at twice its size
# with its colours turned (the text reads better so), as "x y" at the size
# taken; nothing when tesseract does not find the word.
#   word_at IMAGE WORD
word_at() {
  OMP_THREAD_LIMIT=1 tesseract "$1" - --psm 11 tsv 2>/dev/null |
    awk -F "\t" -v w="$2" '$12 == w { printf "%d %d\n", ($7 + $9 / 2) / 2, ($8 + $10 / 2) / 2; exit }'
}

# The centre of the button whose text is WORD on the left of the screen,
# where the review window keeps its buttons, as "x y".
#   button_at WORD
button_at() {
  local height
  read -r _ height < <(screen_size)
  import -window root -crop "400x${height}+0+0" +repage -negate -resize 200% "$TMPDIR/left.png" 2>/dev/null
  word_at "$TMPDIR/left.png" "$1"
}

# Clicks the button WORD on the left of the screen; fails when it is not there.
#   click_button WORD
click_button() {
  local at
  at="$(button_at "$1")"
  [ -n "$at" ] || fail "no button \"$1\" on screen"
  # shellcheck disable=SC2086 # "x y"
  xdotool mousemove $at click 1
}

# Clicks the word WORD in window WIN, found by its text; fails when it is not there.
#   click_word WIN WORD
click_word() {
  local at
  import -window "$1" -negate -resize 200% "$TMPDIR/win.png" 2>/dev/null
  at="$(word_at "$TMPDIR/win.png" "$2")"
  [ -n "$at" ] || fail "no \"$2\" on screen"
  # shellcheck disable=SC2086 # "x y"
  xdotool mousemove --window "$1" $at click 1
}

# Whether the review window ("Orvinta - Vision") is on screen; sets $review
# to its X id.
review_open() {
  review="$(xdotool search --onlyvisible --name "^Orvinta - Vision\$" 2>/dev/null | head -n 1)"
  [ -n "$review" ]
}

# After a click on the review window's "GPS" button: answers the notice that
# the photo has no position, and sets $panel to the GPS panel once it is on
# screen with its map. Ends the check as skipped (77) when the program finds
# no network connection for the map.
gps_panel_after_notice() {
  local notice
  notice="$(wait_window "^(Info|Error)\$")" || fail "GPS opened neither the panel nor a message"
  if [ "$(xdotool getwindowname "$notice")" = Error ]; then
    echo "skipped: the program finds no network connection, so no map"
    exit 77
  fi
  timeout 2 xdotool windowfocus --sync "$notice" 2>/dev/null || true
  xdotool key Return
  # shellcheck disable=SC2034 # for the check that called
  panel="$(wait_window "^GPS Info\$")" || fail "Return on the notice did not show the GPS panel"
  sleep 2 # the map is made now, in the review window
}

# Menu N of the main menu (0: Archivo), then K steps down, and Return: opened
# by the mouse (Archivo) nothing is chosen yet and the first step chooses its
# first entry; reached with Right, its first entry is chosen already.
#   menu N K
menu() {
  xdotool mousemove --window "$main" 20 8 click 1
  sleep 0.4
  for _ in $(seq "$1"); do xdotool key Right; done
  sleep 0.3
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
}

# "Archivo › Importar fichero GPX ..." (worked with the keyboard), TRACK
# typed into the file dialog it opens; fails when no dialog comes.
#   open_gpx_track TRACK
open_gpx_track() {
  local picker
  menu 0 5
  picker="$(wait_window "^Abrir\$")" || fail "Importar fichero GPX did not open the file dialog"
  timeout 2 xdotool windowfocus --sync "$picker" 2>/dev/null || true
  xdotool type --delay 10 "$1"
  xdotool key Return
}
