#!/usr/bin/env bash
# The real program on a small screen (a 1024x600 virtual X display, as small
# laptops and docked tablets have) under the openbox window manager: the main
# window asks for no minimum size beyond the screen, opens maximised, and its
# frame (title bar, status strip and all) lies inside the screen. With
# SCREENSHOT=file.png set, the screen is kept there to look at. Bounded in
# time; exits 77 (skipped) when xvfb-run, openbox, xdotool, xprop, xwininfo or
# ImageMagick is missing.
#
#   scripts/check_small_screen.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
start_check "${1:-}" xvfb-run openbox xdotool xprop xwininfo sqlite3 timeout convert import

export PHOTOS="$work/photos" PROG="$prog" SHOT="${SCREENSHOT:-}"
make_gradient_photos "$PHOTOS" 600x400

export ORV_SCREEN=1024x600x24
on_display 100 '
  fail() { echo "$1"; cat "$TMPDIR/orvinta.log" 2>/dev/null; exit 1; }
  start_program_under_window_manager "$PROG" "$PHOTOS" 3

  read -r screen_w screen_h < <(screen_size)

  # The size the window asks the window manager for at the least.
  hints="$(xprop -id "$main" WM_NORMAL_HINTS)"
  read -r min_w min_h < <(echo "$hints" | awk "/minimum size:/{print \$(NF-2), \$NF}")
  echo "screen ${screen_w}x${screen_h}; minimum size ${min_w:-none}x${min_h:-none}"
  if [ -n "${min_w:-}" ] && { [ "$min_w" -gt "$screen_w" ] || [ "$min_h" -gt "$screen_h" ]; }; then
    fail "the main window asks for more than the screen"
  fi

  # Maximised by the window manager, both ways.
  maximised() {
    local state
    state="$(xprop -id "$main" _NET_WM_STATE)"
    [[ "$state" == *_NET_WM_STATE_MAXIMIZED_VERT* && "$state" == *_NET_WM_STATE_MAXIMIZED_HORZ* ]]
  }
  for _ in $(seq 50); do maximised && break; sleep 0.2; done
  maximised || fail "the main window is not maximised: $(xprop -id "$main" _NET_WM_STATE)"

  # Its frame (the contents and the borders and title bar openbox adds) inside the screen.
  read -r fx fy fw fh < <(frame "$main")
  echo "frame ${fw}x${fh} at ${fx},${fy}"
  if [ "$fx" -lt 0 ] || [ "$fy" -lt 0 ] || [ $((fx + fw)) -gt "$screen_w" ] || [ $((fy + fh)) -gt "$screen_h" ]; then
    fail "the main window reaches past the screen"
  fi

  if [ -n "$SHOT" ]; then
    sleep 1 # the thumbnails drawn
    import -window root "$SHOT" || fail "no screenshot"
  fi
  echo "the main window opens maximised inside the 1024x600 screen"
'
exit_status $?
