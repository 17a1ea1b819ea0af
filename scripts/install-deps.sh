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
  libglib2.0-dev libgtk-3-dev libxtst-dev libgl-dev libglu1-mesa-dev
  xvfb xauth x11-utils libgl1-mesa-dri openbox
  locales clang-format clang-tidy
  clang libclang-rt-14-dev
  lsp-plugins-vst zam-plugins dpf-plugins-vst dragonfly-reverb-vst
)

# One question to dpkg for every package; an unknown one prints nothing.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  awk '$2 == "install" && $3 == "ok" && $4 == "installed" { print $1 }' || true)
missing=()
for p in "${PACKAGES[@]}"; do
  grep -qxF "$p" <<<"$installed" || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
# debconf asks nothing and warns of nothing (sudo does not pass the
# environment on, so it is given on the command line).
quiet=(env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes)
$SUDO "${quiet[@]}" apt-get update -qq
$SUDO "${quiet[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
