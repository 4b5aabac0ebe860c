#!/usr/bin/env bash
# Configures and builds Orvinta into build/ (BUILD_TYPE=Release unless given).
# With target names as arguments, builds only those (and what they need);
# without, builds everything, tests and benches included.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_TYPE="${BUILD_TYPE:-Release}"
LAUNCHER=()
# Reuses compiled objects across checkouts when ccache is installed.
command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "${LAUNCHER[@]}" >/dev/null
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${TARGETS[@]}"
