#!/usr/bin/env bash
# Tethered capture latency: from a shot's file being complete in the capture
# folder to its row in Orvinta's working catalogue. Orvinta shows folder D on
# a virtual display; qxcam on the simulated camera writes 24-megapixel shots
# into D. inotifywait, watching D, says when each file is complete (its
# rename to the final name): that moment is the reference; the row is then
# looked for in the catalogue until it is there.
#
#   scripts/bench_capture.sh [BUILD_DIR] [SHOTS]
# BUILD_DIR (default build) must hold bin/orvinta, bin/qxcam and bin/gen_jpegs.
# Installs inotify-tools when it is missing. The figure comes last.
set -euo pipefail

build=${1:-build}
shots=${2:-30}
bin="$(cd "$build/bin" && pwd)"
# shellcheck source=lib/bench.sh
source "$(dirname "$0")/lib/bench.sh"
# shellcheck source=lib/program_sandbox.sh
source "$(dirname "$0")/lib/program_sandbox.sh"
require_built "$bin/orvinta" "$bin/qxcam" "$bin/gen_jpegs"
install_missing inotifywait inotify-tools
for tool in xvfb-run sqlite3 inotifywait; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done

enter_sandbox "$bin/QXConfig.db" "${TMPDIR:-/tmp}/bench_capture.XXXXXX"

export work D="$work/D" CAM="$work/camara" BIN="$bin" SHOTS="$shots"
mkdir -p "$D" "$CAM"
"$bin/gen_jpegs" "$CAM" 1 >/dev/null
mv "$CAM"/*.jpg "$CAM/fixture.jpg"
cp "$CAM/fixture.jpg" "$D/first.jpg"
echo "clock run" >"$CAM/commands"
echo "shot: $(stat -c %s "$CAM/fixture.jpg") bytes (6000x4000 JPEG), $shots shots"

timeout -k 5 300 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -uo pipefail
  source "$ORV_SANDBOX_LIB"
  export QT_QPA_PLATFORM=xcb
  "$BIN/orvinta" "$D" >"$TMPDIR/orvinta.log" 2>&1 &
  pids=($!)
  trap "kill \${pids[*]} 2>/dev/null; wait 2>/dev/null" EXIT

  db="$(wait_catalogue 1 300 0.1)" || { echo "Orvinta did not catalogue D"; exit 1; }

  # Each completed file, stamped as inotifywait reports it.
  { inotifywait -m -q -e moved_to -e close_write --format "%e %f" "$D" & echo $! >"$work/inotifywait.pid"; wait; } |
    while IFS= read -r line; do echo "$(date +%s%N) $line"; done >"$work/events" &
  for _ in $(seq 50); do [ -s "$work/inotifywait.pid" ] && break; sleep 0.1; done
  pids+=($(cat "$work/inotifywait.pid"))
  QXCAM_CAMERA="sim:$CAM" "$BIN/qxcam" "$D/" PC_Solo FileDate-FileTime-FileName >"$TMPDIR/qxcam.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q "^openSession .* -> 0x0$" "$CAM/calls.log" 2>/dev/null && break
    sleep 0.1
  done
  sleep 1

  : >"$work/latencies"
  for i in $(seq 1 "$SHOTS"); do
    name=$(printf "IMG_%04d.JPG" "$i")
    echo "shoot $name" >>"$CAM/commands"
    found=""
    deadline=$(( $(date +%s) + 10 ))
    while [ "$(date +%s)" -le "$deadline" ]; do
      if [ -n "$(sqlite3 "$db" "SELECT 1 FROM IndiceFicheros WHERE Path_Imagen LIKE '"'"'%-$name'"'"'" 2>/dev/null)" ]; then
        found=$(date +%s%N); break
      fi
    done
    [ -n "$found" ] || { echo "shot $name never reached the catalogue"; exit 1; }
    complete=$(grep -m1 " MOVED_TO .*-$name\$" "$work/events" | cut -d" " -f1)
    [ -n "$complete" ] || { echo "inotifywait did not see $name complete"; exit 1; }
    echo $(( (found - complete) / 1000 )) >>"$work/latencies"
    sleep 0.3
  done
  if grep -q "CLOSE_WRITE [^.]" "$work/events"; then
    echo "a shot was written under its final name instead of renamed there"; exit 1
  fi
  sort -n "$work/latencies" | awk -v n="$SHOTS" "
    { v[NR] = \$1 }
    END {
      printf \"file complete (inotifywait) -> catalogue row, over %d shots:\\n\", n
      printf \"  min %.1f ms, median %.1f ms, 90th %.1f ms, max %.1f ms\\n\", v[1]/1000, v[int((n+1)/2)]/1000, v[int(n*0.9+0.5)]/1000, v[n]/1000
      printf \"capture_to_catalogue_ms: %.1f\\n\", v[int((n+1)/2)]/1000
    }"
'
