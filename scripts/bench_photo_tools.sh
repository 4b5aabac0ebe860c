#!/usr/bin/env bash
# The IPTC editor's writes and the export's resizing against the reference
# tools, on the same freshly generated 24-megapixel JPEG photos, in one run:
#   - bench_iptc (the editor's write path, every file crash-safe) against one
#     exiftool process writing the same six IPTC datasets;
#   - bench_export (the export window's engine: side 2048, quality 90) against
#     vipsthumbnail -s 2048 run 8-way, with the PSNR of both against a
#     full-resolution Lanczos-3 reference.
# Installs exiftool (libimage-exiftool-perl) and vipsthumbnail (libvips-tools)
# when they are missing.
#
#   scripts/bench_photo_tools.sh [BUILD_DIR] [COUNT]
# BUILD_DIR (default build) must hold bin/bench_iptc, bin/bench_export,
# bin/lanczos_psnr and bin/gen_jpegs; a Release build gives meaningful figures.
set -euo pipefail

build=${1:-build}
count=${2:-200}
bin="$build/bin"
# shellcheck source=lib/bench.sh
source "$(dirname "$0")/lib/bench.sh"
require_built "$bin/bench_iptc" "$bin/bench_export" "$bin/lanczos_psnr" "$bin/gen_jpegs"

# The reference tools.
need=()
command -v exiftool >/dev/null || need+=(libimage-exiftool-perl)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
((${#need[@]} == 0)) || apt_install "${need[@]}"

work=$(mktemp -d "${TMPDIR:-/tmp}/bench_photo_tools.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/iptc_ours" "$work/iptc_exiftool" "$work/export_ours" "$work/export_vips"

make_jpegs "$bin" "$work/src" "$count"
cp "$work/src"/*.jpg "$work/iptc_ours/"
cp "$work/src"/*.jpg "$work/iptc_exiftool/"
# The copies reach the disk now, not while a bench waits on its own flushes.
sync

rate() { awk -v n="$1" -v s="$2" -v e="$3" 'BEGIN {printf "%.1f", n / (e - s)}'; }

# ---- IPTC ----
cat "$work/iptc_ours"/*.jpg "$work/iptc_exiftool"/*.jpg >/dev/null
echo "--- bench_iptc (the editor's write path) ---"
iptc_ours=$("$bin/bench_iptc" "$work/iptc_ours" | tee /dev/stderr | awk '/^photos\/s:/ {print $2}')

echo "--- exiftool, one process, the same six datasets ---"
start=$(date +%s.%N)
exiftool -q -overwrite_original -codedcharacterset=utf8 \
    "-IPTC:ObjectName=Café d'été" "-IPTC:By-line=José O'Brien" \
    "-IPTC:Caption-Abstract=Ceremonia en la iglesia de San Ginés" "-IPTC:Keywords=boda, iglesia, Madrid" \
    "-IPTC:City=Madrid" "-IPTC:Country-PrimaryLocationName=España" "$work/iptc_exiftool"
end=$(date +%s.%N)
iptc_exiftool=$(rate "$count" "$start" "$end")
echo "seconds: $(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}')"

# Both wrote what was asked.
for dir in iptc_ours iptc_exiftool; do
    title=$(exiftool -s3 -IPTC:ObjectName "$work/$dir/IMG_0001.jpg")
    [[ $title == "Café d'été" ]] || echo "WARNING: $dir wrote the title as '$title'" >&2
done

# ---- export ----
sync
cat "$work/src"/*.jpg >/dev/null
echo "--- bench_export (the export window's engine, side 2048, quality 90) ---"
export_ours=$("$bin/bench_export" "$work/src" "$work/export_ours" 2048 90 0 %s | tee /dev/stderr | awk '/^photos\/s:/ {print $2}')

echo "--- vipsthumbnail -s 2048, quality 90, 8 processes ---"
start=$(date +%s.%N)
(cd "$work/src" && ls *.jpg | xargs -P8 -n1 vipsthumbnail -s 2048 -o "$work/export_vips/%s.jpg[Q=90]")
end=$(date +%s.%N)
made=$(ls "$work/export_vips" | wc -l)
export_vips=$(rate "$made" "$start" "$end")
echo "files: $made, seconds: $(awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f", e - s}')"

echo "--- PSNR against a full-resolution Lanczos-3 reference ---"
psnr_ours=$("$bin/lanczos_psnr" "$work/src" "$work/export_ours" | awk '/^psnr:/ {print $2}')
psnr_vips=$("$bin/lanczos_psnr" "$work/src" "$work/export_vips" | awk '/^psnr:/ {print $2}')

echo "=== results (load average: $(cut -d' ' -f1-3 /proc/loadavg)) ==="
echo "IPTC, bench_iptc:           $iptc_ours photos/s"
echo "IPTC, exiftool:             $iptc_exiftool photos/s"
echo "export, bench_export:       $export_ours photos/s, PSNR $psnr_ours dB"
echo "export, vipsthumbnail (-P8): $export_vips photos/s, PSNR $psnr_vips dB"
awk -v a="$iptc_ours" -v b="$iptc_exiftool" 'BEGIN {printf "iptc ratio: %.2fx\n", a / b}'
awk -v a="$export_ours" -v b="$export_vips" 'BEGIN {printf "export ratio: %.2fx\n", a / b}'
