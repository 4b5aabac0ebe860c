#!/usr/bin/env bash
# Thumbnail throughput of the grid's loader against vipsthumbnail run 8-way,
# on the same freshly generated 24-megapixel JPEGs.
#
#   scripts/bench_thumbs.sh [BUILD_DIR] [COUNT]
# BUILD_DIR (default build) must hold bin/bench_thumbs and bin/gen_jpegs;
# a Release build gives meaningful figures.
set -euo pipefail

build=${1:-build}
count=${2:-200}
bin="$build/bin"
# shellcheck source=lib/bench.sh
source "$(dirname "$0")/lib/bench.sh"
require_built "$bin/bench_thumbs" "$bin/gen_jpegs"
command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail not installed (libvips-tools)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench_thumbs.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/vips"

make_jpegs "$bin" "$work/jpegs" "$count"

# Both runs read the files from the page cache.
cat "$work/jpegs"/*.jpg > /dev/null

echo "--- grid loader ---"
ours=$("$bin/bench_thumbs" "$work/jpegs" | tee /dev/stderr | awk '/^thumbnails\/s:/ {print $2}')

echo "--- vipsthumbnail -s 290x300, 8 processes ---"
start=$(date +%s.%N)
(cd "$work/jpegs" && ls *.jpg | xargs -P8 -n1 vipsthumbnail -s 290x300 -o "$work/vips/%s.jpg")
end=$(date +%s.%N)
made=$(ls "$work/vips" | wc -l)
vips=$(awk -v n="$made" -v s="$start" -v e="$end" 'BEGIN {printf "%.1f", n / (e - s)}')
echo "files: $made, seconds: $(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}')"

echo "=== results ==="
echo "grid loader:         $ours thumbnails/s"
echo "vipsthumbnail (-P8): $vips thumbnails/s"
awk -v a="$ours" -v b="$vips" 'BEGIN {printf "ratio: %.2fx\n", a / b}'
