#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Kivo need, when missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libzstd-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick
  libxcb1-dev libx11-dev libxtst-dev openbox x11-utils
  dpkg-dev file desktop-file-utils appstream man-db bsdextrautils shared-mime-info
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
