#!/usr/bin/env bash
# The translation pass over every window of the program, at start-up and at
# each change of language, against the goal of 50 ms (and, for reference, the
# same texts looked up one at a time, each lookup opening the databases).
#   scripts/bench_traduccion.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
build/bin/bench_traduccion "${1:-40}"
