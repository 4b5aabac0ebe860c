# shellcheck shell=bash
# What the checks of metadata writes on real camera files share: the commands
# they need, the build's orv_metadata_tool that makes one write through the
# metadata engine, the folder of camera JPEGs and a work folder. Sourced,
# never run.

ORV_CORPUS_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# Sets $tool to TOOL when one is given, else to BUILD_DIR's orv_metadata_tool
# (built there first when it is missing); $corpus to CORPUS, where ExifTool's
# test images are made (../shared/tools/real-camera-files.sh) when it holds no
# JPEG; and $work to a fresh folder, removed at exit. Exits 1 when one of the
# commands is not installed or a step fails.
#   enter_camera_corpus CORPUS BUILD_DIR TOOL COMMAND...
enter_camera_corpus() {
  local build="$2" cmd maker
  corpus="$1"
  tool="${3:-$build/bin/orv_metadata_tool}"
  shift 3
  for cmd in "$@"; do
    command -v "$cmd" >/dev/null || { echo "$cmd is not installed" >&2; exit 1; }
  done
  if [ ! -x "$tool" ]; then
    cmake --build "$build" -j4 --target orv_metadata_tool >/dev/null
    [ -x "$tool" ] || { echo "missing $tool: build the orv_metadata_tool target first" >&2; exit 1; }
  fi
  if ! ls "$corpus"/*.jpg >/dev/null 2>&1; then
    maker="$ORV_CORPUS_ROOT/../shared/tools/real-camera-files.sh"
    [ -x "$maker" ] || { echo "no JPEG photos in $corpus" >&2; exit 1; }
    "$maker" "$corpus" >/dev/null
    ls "$corpus"/*.jpg >/dev/null 2>&1 || { echo "no JPEG photos in $corpus" >&2; exit 1; }
  fi
  work="$(mktemp -d "${TMPDIR:-/tmp}/camera_corpus.XXXXXX")"
  trap 'rm -rf "$work"' EXIT
}
