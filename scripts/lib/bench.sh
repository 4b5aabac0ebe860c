# shellcheck shell=bash
# What the bench scripts share: checks of the built programs, installing the
# reference tools and making the test photos. Sourced, never run.

# Exits 1 unless every one of these built programs is there.
require_built() {
  local tool
  for tool in "$@"; do
    [[ -x $tool ]] || { echo "missing $tool: build the bench targets first" >&2; exit 1; }
  done
}

# Installs Debian packages, through sudo when not root.
apt_install() {
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo="sudo"
  echo "installing $* ..."
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "$@" >/dev/null
}

# Installs the package PACKAGE when the command COMMAND is missing.
#   install_missing COMMAND PACKAGE
install_missing() {
  command -v "$1" >/dev/null || apt_install "$2"
}

# COUNT generated 24-megapixel JPEGs (6000x4000, 4:2:0) in DIR, made with the
# build's gen_jpegs in BIN; says how much they hold.
#   make_jpegs BIN DIR COUNT
make_jpegs() {
  mkdir -p "$2"
  echo "generating $3 JPEGs of 6000x4000 in $2 ..."
  "$1/gen_jpegs" "$2" "$3" >/dev/null
  du -sh "$2" | awk '{print "total size: " $1}'
}
