#!/usr/bin/env bash
# Stepping in the review window against djpeg, on freshly generated
# 24-megapixel JPEGs and a 1920x1080 virtual screen.
#
#   scripts/bench_review_step.sh [BUILD_DIR] [COUNT]
# BUILD_DIR (default build) must hold bin/bench_review_step and bin/gen_jpegs;
# a Release build gives meaningful figures. djpeg comes with the Debian
# package libjpeg-turbo-progs, installed here when missing.
set -euo pipefail

build=${1:-build}
count=${2:-12}
bin="$build/bin"
# shellcheck source=lib/bench.sh
source "$(dirname "$0")/lib/bench.sh"
require_built "$bin/bench_review_step" "$bin/gen_jpegs"
install_missing djpeg libjpeg-turbo-progs
command -v xvfb-run >/dev/null || { echo "xvfb-run not installed (xvfb)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/bench_review.XXXXXX")
trap 'rm -rf "$work"' EXIT
make_jpegs "$bin" "$work/jpegs" "$count"
# Every run reads the files from the page cache.
cat "$work/jpegs"/*.jpg > /dev/null

QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$bin/bench_review_step" "$work/jpegs" "$(command -v djpeg)"
