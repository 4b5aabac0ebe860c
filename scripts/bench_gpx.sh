#!/usr/bin/env bash
# GPX matching: the GPX window's engine (bench_gpx) against gpscorrelate on the
# same freshly made track and photos, in the same run: matches, positions and
# times, first without writing, then writing the positions into the photos.
#
#   scripts/bench_gpx.sh [BUILD_DIR] [POINTS] [PHOTOS] [HOUR] [TOLERANCE]
# Defaults: build 100000 1000 0 5. BUILD_DIR must hold bin/bench_gpx and
# bin/gen_gpx_bench (a Release build gives meaningful figures). gpscorrelate
# (Debian package gpscorrelate) is installed when missing.
#
# The two programs agree on which point a photo gets when at most one point
# lies within the tolerance of any moment; the generated track keeps its
# points 61 to 90 s apart, more than twice the largest tolerance.
set -euo pipefail

build=${1:-build}
points=${2:-100000}
photos=${3:-1000}
hour=${4:-0}
tolerance=${5:-5}
bin="$build/bin"
# shellcheck source=lib/bench.sh
source "$(dirname "$0")/lib/bench.sh"
require_built "$bin/bench_gpx" "$bin/gen_gpx_bench"
install_missing gpscorrelate gpscorrelate

work=$(mktemp -d "${TMPDIR:-/tmp}/bench_gpx.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/gen_gpx_bench" "$work" --points "$points" --photos "$photos" --hour "$hour" --tolerance "$tolerance"
cp -r "$work/photos" "$work/ours"
cp -r "$work/photos" "$work/theirs"
cat "$work/track.gpx" "$work/photos"/* > /dev/null # both runs read from the page cache

now() { date +%s.%N; }
span() { awk -v s="$1" -v e="$2" 'BEGIN {printf "%.3f", e - s}'; }

# gpscorrelate -v lines "DIR/NAME: Exact match: Lat X, Long Y, Elev Z." as "NAME STATE LAT LON".
theirMatches() {
    sed -n -E 's#^.*/([^/:]+): (Exact match|Rounded|Interpolated): Lat ([-0-9.]+), Long ([-0-9.]+),.*#\1 \2 \3 \4#p' "$1" |
        sed -e 's/ Exact match / EXACTA /' -e 's/ Rounded / APROXIMADA /' | LC_ALL=C sort
}

# "NAME STATE LAT LON" lists: counts of agreement and the largest difference of position.
compare() {
    LC_ALL=C join -a1 -a2 -e MISSING -o 0,1.2,1.3,1.4,2.2,2.3,2.4 "$1" "$2" | awk '
        $2 == "MISSING" { onlyTheirs++; next }
        $5 == "MISSING" { onlyOurs++; next }
        { both++
          if ($2 == $5) sameState++
          d = $3 - $6; if (d < 0) d = -d; if (d > worst) worst = d
          d = $4 - $7; if (d < 0) d = -d; if (d > worst) worst = d }
        END { printf "matched by both: %d, only ours: %d, only gpscorrelate: %d, same state: %d, largest position difference: %.2g deg\n",
                     both, onlyOurs, onlyTheirs, sameState, worst + 0 }'
}

echo "=== matching only ($points points, $photos photos, hour $hour, tolerance $tolerance s) ==="
start=$(now)
"$bin/bench_gpx" "$work/track.gpx" "$work/photos" --hour "$hour" --tolerance "$tolerance" > "$work/ours.txt" 2> "$work/ours.log"
end=$(now)
oursWall=$(span "$start" "$end")
oursSeconds=$(awk '/^seconds:/ {print $2}' "$work/ours.txt")
start=$(now)
gpscorrelate -g "$work/track.gpx" -z "$hour" -i -m "$tolerance" -n -v "$work/photos"/* > "$work/theirs.txt" 2>&1 || true
end=$(now)
theirsWall=$(span "$start" "$end")
grep -v '^seconds:' "$work/ours.txt" | LC_ALL=C sort > "$work/ours.sorted"
theirMatches "$work/theirs.txt" > "$work/theirs.sorted"
cat "$work/ours.log"
compare "$work/ours.sorted" "$work/theirs.sorted"
echo "ours: ${oursSeconds} s inside (read + index + match), ${oursWall} s for the whole process"
echo "gpscorrelate: ${theirsWall} s for the whole process"
matchRatio=$(awk -v a="$oursWall" -v b="$theirsWall" 'BEGIN {printf "%.3f", a / b}')
echo "time ratio (ours / gpscorrelate, whole processes): $matchRatio"

echo "=== matching and writing ==="
start=$(now)
"$bin/bench_gpx" "$work/track.gpx" "$work/ours" --hour "$hour" --tolerance "$tolerance" --write > /dev/null 2>> "$work/ours.log"
end=$(now)
oursWriteWall=$(span "$start" "$end")
start=$(now)
gpscorrelate -g "$work/track.gpx" -z "$hour" -i -m "$tolerance" "$work/theirs"/* > /dev/null 2>&1 || true
end=$(now)
theirsWriteWall=$(span "$start" "$end")
# Both sets of photos read back the same way (gpscorrelate's machine listing, 6 decimals).
readBack() { gpscorrelate -o "$1"/* 2>/dev/null | tr -d '"' | awk -F, '{n = $1; sub(".*/", "", n); print n, "W", $3, $4}' | LC_ALL=C sort; }
readBack "$work/ours" > "$work/ours.written"
readBack "$work/theirs" > "$work/theirs.written"
echo "photos with a position: ours $(wc -l < "$work/ours.written"), gpscorrelate $(wc -l < "$work/theirs.written")"
compare "$work/ours.written" "$work/theirs.written"
echo "ours: ${oursWriteWall} s, gpscorrelate: ${theirsWriteWall} s (whole processes)"
writeRatio=$(awk -v a="$oursWriteWall" -v b="$theirsWriteWall" 'BEGIN {printf "%.3f", a / b}')
echo "write time ratio (ours / gpscorrelate): $writeRatio"
echo "match time ratio: $matchRatio"
