#!/usr/bin/env bash
# An open review window that waits for the user costs next to nothing: the
# real program under a window manager (openbox) on a virtual X display, Enter
# in the grid opens "Orvinta - Vision" on a photo it has to read; once the
# photo is shown, the program's CPU time (utime + stime of /proc/PID/stat)
# over a few idle seconds stays under a fifth of one core. A busy bar left
# animating redraws the window 30 times a second for as long as it stays
# open. The bound is generous: a correctness check, not a timing.
# Bounded in time; exits 77 (skipped) when xvfb-run, openbox, xdotool,
# sqlite3 or ImageMagick's convert is missing.
#
#   scripts/check_review_idle.sh [path/to/orvinta]
set -uo pipefail

# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
require_commands xvfb-run openbox xdotool xprop sqlite3 timeout convert getconf
prog="$(program_path "${1:-}")"
require_program "$prog"
# Not under /tmp: the main window's folder tree follows every change in the
# folders above the one on screen, and /tmp is busy where programs are built.
quiet=/var/tmp
[ -d "$quiet" ] && [ -w "$quiet" ] || quiet="${TMPDIR:-/tmp}"
enter_sandbox "$(dirname "$prog")/QXConfig.db" "$quiet/orvinta-idle.XXXXXX"

export PHOTOS="$work/photos" PROG="$prog"
# Large enough to take a moment to read: the busy bar shows.
make_gradient_photos "$PHOTOS" 6000x4000
export TICKS_PER_SECOND="$(getconf CLK_TCK)"

on_display 120 '
  fail() { echo "$1"; cat "$TMPDIR/orvinta.log"; exit 1; }
  start_program_under_window_manager "$PROG" "$PHOTOS" 3

  press_until "$main" Return review_open || fail "Enter did not open the review window"

  # CPU time of the program so far, in clock ticks.
  ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
  # The photo read, its neighbours read ahead: then nothing is left to do.
  sleep 4
  seconds=4
  start="$(ticks)"
  sleep "$seconds"
  used=$(( $(ticks) - start ))
  percent=$(( used * 100 / (TICKS_PER_SECOND * seconds) ))
  review_open || fail "the review window closed by itself"
  [ "$percent" -lt 20 ] || fail "the idle review window used ${percent} % of a core over ${seconds} s"
  echo "the idle review window used ${percent} % of a core over ${seconds} s"
'
exit_status $?
