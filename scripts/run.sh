#!/usr/bin/env bash
# Builds Orvinta and starts it, optionally on FOLDER (or a project file).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Only what runs: the program, qxcam and what lies beside them (the tests and
# benches are built by scripts/test.sh).
BUILD_TYPE=Release scripts/build.sh orvinta qxcam

# An installer would put the settings database in the user's data folder; do the same once.
data="${XDG_CONFIG_HOME:-$HOME/.config}/QX64"
if [ ! -f "$data/QXConfig.db" ]; then
  mkdir -p "$data"
  cp build/bin/QXConfig.db "$data/QXConfig.db"
fi

if [ $# -ge 1 ]; then
  exec build/bin/orvinta "$1"
else
  exec build/bin/orvinta
fi
