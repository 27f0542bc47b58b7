#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; does nothing
# when every one of them is present already.
set -euo pipefail

packages=(
  g++ make cmake pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev libx11-dev
  qt6-tools-dev qt6-documentation-tools desktop-file-utils
  zlib1g-dev libbz2-dev
  libgtest-dev googletest
  poppler-utils
  hercules  # hetmap, hetget: an independent reader of the HET images --convert writes
  clang libclang-rt-14-dev
  xvfb openbox xdotool imagemagick  # the window's tests on a real X server, screenshots
  # Every font a test names: the hex view's cell table, the printed and PDF pages.
  fonts-dejavu-core   # DejaVu Sans, DejaVu Sans Mono
  fonts-urw-base35    # Nimbus Mono PS
  fonts-noto-mono     # Noto Mono
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
