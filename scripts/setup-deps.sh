#!/usr/bin/env bash
# Installs every Debian package the build, the editor and the tests need.
# Quick when everything is already there; uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev
  # libraries
  qt6-base-dev qt6-base-dev-tools libqt6xml6 libfreetype-dev zlib1g-dev
  libminizip-dev libqrencode-dev libfontconfig-dev libopencc-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3
  # a private message bus with a stand-in udisks2 for the download tests
  dbus-daemon python3-dbusmock
  # a disk that keeps no permissions (NTFS through FUSE) where the kernel mounts no FAT
  ntfs-3g
  # a disk that ignores the case of names as a stick does (exFAT through FUSE)
  exfat-fuse exfatprogs
  # outside checkers of our formats
  dosfstools mtools imagemagick zbar-tools libxml2-utils unzip zip ffmpeg sox lua5.4
  # a real X server for screenshots, desktop integration tools
  xvfb xauth x11-utils qt6-qpa-plugins desktop-file-utils shared-mime-info
  # pictures, Qt's own Chinese texts
  qt6-svg-dev libqt6svg6 qt6-translations-l10n
  # the Debian package and its checks
  dpkg-dev file lintian
  # the generator of the font maker tests' small TrueType faces
  python3-fonttools
  # fonts that stand in for the ones the editor asks for by name
  fontconfig fonts-dejavu-core fonts-liberation fonts-wqy-zenhei fonts-wqy-microhei fonts-noto-cjk
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
