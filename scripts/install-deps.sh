#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12 (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libfltk1.3-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libx11-dev libxext-dev libxss-dev libxrandr-dev libxinerama-dev
  libjpeg-dev libpng-dev zlib1g-dev libgif-dev libtiff-dev libimagequant-dev
  libcurl4-openssl-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core libcanberra-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libcairo2-dev libswscale-dev
  libmuparser-dev libinih-dev libsystemd-dev
  libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
  xvfb xauth x11-xserver-utils x11-utils xdotool imagemagick python3 ca-certificates
  xscreensaver procps util-linux dbus-daemon dbus-bin openbox
  sway xwayland grim
  lintian desktop-file-utils appstream man-db
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
