#!/usr/bin/env bash
# Installs every Debian package the project needs to build and test.
# Idempotent and quiet when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  angelscript-dev libangelscript-addon2.35.1 angelscript-doc
  libxerces-c-dev libantlr3c-dev antlr3
  libtinyxml2-dev libutfcpp-dev
  libboost-dev libeigen3-dev
  libsndfile1-dev libsamplerate0-dev
  libcairo2-dev libpixman-1-dev libpng-dev zlib1g-dev libjpeg-dev
  libfontconfig-dev libfreetype-dev fonts-dejavu-core
  libglib2.0-dev libgtk-3-dev libgl-dev libglu1-mesa-dev
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
