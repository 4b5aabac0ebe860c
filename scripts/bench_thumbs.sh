#!/usr/bin/env bash
# Filling the thumbnail grid against libjpeg-turbo's bare 1/8 decode on every
# core, in the same run (bench_thumbs measures both, and the longest stall of
# the window meanwhile), and against vipsthumbnail run 8-way, on the same
# freshly generated 24-megapixel JPEGs.
#
#   scripts/bench_thumbs.sh [BUILD_DIR] [COUNT] [ROUNDS]
# BUILD_DIR (default build) must hold bin/bench_thumbs and bin/gen_jpegs;
# a Release build gives meaningful figures.
set -euo pipefail

build=${1:-build}
count=${2:-200}
rounds=${3:-3}
bin="$build/bin"
# shellcheck source=lib/bench.sh
source "$(dirname "$0")/lib/bench.sh"
require_built "$bin/bench_thumbs" "$bin/gen_jpegs"
install_missing vipsthumbnail libvips-tools

work=$(mktemp -d "${TMPDIR:-/tmp}/bench_thumbs.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vips"

make_jpegs "$bin" "$work/jpegs" "$count"

# Every run reads the files from the page cache.
cat "$work/jpegs"/*.jpg > /dev/null

echo "--- grid, and the bare 1/8 decode on every core ---"
grid=$("$bin/bench_thumbs" "$work/jpegs" "$rounds" | tee /dev/stderr)
ours=$(awk '/^thumbnails\/s:/ {print $2}' <<<"$grid")
stall=$(awk '/^longest interface stall ms:/ {print $5}' <<<"$grid")
bare=$(awk '/^grid_over_bare_decode:/ {print $2}' <<<"$grid")

echo "--- vipsthumbnail -s 290x300, 8 processes ---"
start=$(date +%s.%N)
(cd "$work/jpegs" && ls *.jpg | xargs -P8 -n1 vipsthumbnail -s 290x300 -o "$work/vips/%s.jpg")
end=$(date +%s.%N)
made=$(ls "$work/vips" | wc -l)
vips=$(awk -v n="$made" -v s="$start" -v e="$end" 'BEGIN {printf "%.1f", n / (e - s)}')
echo "files: $made, seconds: $(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}')"

echo "=== results (load: $(cut -d' ' -f1-3 /proc/loadavg)) ==="
echo "grid:                $ours thumbnails/s, longest interface stall $stall ms"
echo "vipsthumbnail (-P8): $vips thumbnails/s"
awk -v a="$ours" -v b="$vips" 'BEGIN {printf "over vipsthumbnail: %.2fx\n", a / b}'
echo "grid_over_bare_decode: $bare"
