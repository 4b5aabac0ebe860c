#!/usr/bin/env bash
# The watermark batch against ImageMagick's composite run 8-way, and the
# photo import against cp followed by sync, on the same freshly generated
# 24-megapixel JPEGs, in one run.
#
#   scripts/bench_watermark_import.sh [BUILD_DIR] [COUNT]
# BUILD_DIR (default build) must hold bin/bench_watermark, bin/bench_import and
# bin/gen_jpegs from a Release build. ImageMagick is installed here if missing.
set -euo pipefail

build=${1:-build}
count=${2:-200}
bin="$build/bin"
# shellcheck source=lib/bench.sh
source "$(dirname "$0")/lib/bench.sh"
require_built "$bin/bench_watermark" "$bin/bench_import" "$bin/gen_jpegs"

# The reference tool.
command -v composite >/dev/null && command -v convert >/dev/null || apt_install imagemagick

work=$(mktemp -d "${TMPDIR:-/tmp}/bench_wm_import.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ours" "$work/magick"

make_jpegs "$bin" "$work/jpegs" "$count"

# A translucent signature plate of 1200 x 400 (shapes only: no font needed).
convert -size 1200x400 xc:none -fill 'rgba(255,255,255,0.85)' -draw 'roundrectangle 20,20 1180,380 60,60' \
    -fill 'rgba(0,0,0,0.6)' -draw 'circle 200,200 200,330' -draw 'rectangle 420,150 1100,250' "$work/logo.png"

position=DR margin=40 alpha=200
# The same placement and strength for ImageMagick: south-east, 40 pixels in, 200/255 opaque.
dissolve=$(awk -v a="$alpha" 'BEGIN {printf "%.1f", a * 100 / 255}')

elapsed() { awk -v s="$1" -v e="$2" 'BEGIN {printf "%.3f", e - s}'; }
rate() { awk -v n="$1" -v s="$2" -v e="$3" 'BEGIN {printf "%.2f", n / (e - s)}'; }

cat "$work/jpegs"/*.jpg > /dev/null # every run reads from the page cache
bytes=$(du -sb "$work/jpegs" | awk '{print $1}')

# The import first, before the other runs leave gigabytes of deleted files
# for the disk to trim. Two rounds each, alternating; nothing is deleted in
# between (deleting would load the next run's flushes); the better round counts.
import=0 cpsync=0
for round in 1 2; do
    echo "--- import, round $round: copy with checksums, fsync and read-back ---"
    sync
    report=$("$bin/bench_import" "$work/jpegs" "$work/imported$round")
    echo "$report"
    got=$(echo "$report" | awk '/^MB\/s:/ {print $2}')
    import=$(awk -v a="$import" -v b="$got" 'BEGIN {print (b > a ? b : a)}')

    echo "--- cp then sync, round $round ---"
    sync
    mkdir -p "$work/copied$round"
    start=$(date +%s.%N)
    cp "$work/jpegs"/* "$work/copied$round/"
    sync
    end=$(date +%s.%N)
    got=$(awk -v b="$bytes" -v s="$start" -v e="$end" 'BEGIN {printf "%.1f", b / 1e6 / (e - s)}')
    echo "MB: $(awk -v b="$bytes" 'BEGIN {printf "%.1f", b / 1e6}'), seconds: $(elapsed "$start" "$end"), MB/s: $got"
    cpsync=$(awk -v a="$cpsync" -v b="$got" 'BEGIN {print (b > a ? b : a)}')
done

echo "--- watermark batch: $position, margin $margin, alpha $alpha, quality 95 progressive ---"
report=$("$bin/bench_watermark" "$work/jpegs" "$work/ours" "$work/logo.png" "$position" "$margin" "$alpha")
echo "$report"
ours=$(echo "$report" | awk '/^photos\/s:/ {print $2}')

echo "--- composite -gravity SouthEast, 8 processes, quality 95 progressive 4:2:0 ---"
start=$(date +%s.%N)
(cd "$work/jpegs" && ls *.jpg | xargs -P8 -I{} composite -gravity SouthEast -geometry +$margin+$margin \
    -dissolve "$dissolve" "$work/logo.png" {} -quality 95 -interlace Plane -sampling-factor 2x2 "$work/magick/{}")
end=$(date +%s.%N)
made=$(ls "$work/magick" | wc -l)
magick=$(rate "$made" "$start" "$end")
echo "photos: $made, seconds: $(elapsed "$start" "$end")"

echo "=== results ==="
echo "watermark batch:          $ours photos/s"
echo "composite (-P8):          $magick photos/s"
awk -v a="$ours" -v b="$magick" 'BEGIN {printf "watermark ratio: %.2fx (goal 2x)\n", a / b}'
echo "import (best of 2):       $import MB/s"
echo "cp + sync (best of 2):    $cpsync MB/s"
awk -v a="$import" -v b="$cpsync" 'BEGIN {printf "import ratio: %.2fx (goal 0.8x)\n", a / b}'
