#!/usr/bin/env bash
# The information panel's reads for one photo against exiftool -fast2, on 50
# generated 24-megapixel JPEGs and 50 camera RAW files (DNG) carrying capture
# data and IPTC texts.
#   scripts/bench_info_panel.sh [WORKDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/bench.sh
source scripts/lib/bench.sh
install_missing exiftool libimage-exiftool-perl
scripts/build.sh >/dev/null
work="${1:-$(mktemp -d)}"
photos="$work/panel"
if [ ! -d "$photos" ]; then
  mkdir -p "$photos"
  build/bin/gen_jpegs "$photos" 50
  build/bin/gen_dngs "$photos" 50
  exiftool -q -overwrite_original -Make=Orvinta -Model="OV-1 Mark II" -FNumber=2.8 -ExposureTime=1/250 -ISO=400 \
    -FocalLength=50 -DateTimeOriginal="2024:05:17 14:03:22" -IPTC:ObjectName="Café d'été" \
    -IPTC:By-line="José O'Brien" -IPTC:Caption-Abstract="Ceremonia en la iglesia" -codedcharacterset=utf8 "$photos"
fi
build/bin/bench_info_panel "$photos"
