#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Orvinta need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-image-formats-plugins
  qt6-webengine-dev qt6-webchannel-dev libjs-leaflet
  qt6-translations-l10n
  libgl-dev
  libsqlite3-dev sqlite3
  libexiv2-dev libraw-dev libturbojpeg0-dev libjpeg62-turbo-dev libxxhash-dev
  fonts-liberation
  libgtest-dev libgmock-dev
  libgphoto2-dev
  xvfb xauth xdotool x11-utils imagemagick libvips-tools openbox
  tesseract-ocr tesseract-ocr-eng
  libimage-exiftool-perl
  xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
