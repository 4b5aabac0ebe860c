#!/usr/bin/env bash
# The GPS panel's map, from the review window's GPS button to the map painted
# with its marker, on a 1920x1080 virtual display when xvfb-run is there
# (offscreen otherwise), with the offline switch's tiles.
#
#   scripts/bench_maps.sh [BUILD_DIR] [SHOWINGS]
set -euo pipefail
build=${1:-build}
showings=${2:-11}
bin="$build/bin/bench_maps"
[[ -x $bin ]] || { echo "missing $bin: build the bench targets first" >&2; exit 1; }
if command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bin" "$showings"
else
    QT_QPA_PLATFORM=offscreen "$bin" "$showings"
fi
