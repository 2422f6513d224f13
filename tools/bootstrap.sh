#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# As root it runs apt-get itself; otherwise it prints the command and fails, so a
# developer sees exactly what to run.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  nettle-dev libsdl2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxtst-dev libdbus-1-dev dbus xvfb xdotool xclip trayer openbox imagemagick sox ffmpeg espeak-ng
  miniupnpd miniupnpc iproute2 nftables
  pulseaudio pulseaudio-utils
  clang libclang-rt-14-dev
  libfreetype-dev fonts-dejavu-core fonts-liberation2 xfonts-base xfonts-terminus
  libpng-dev tango-icon-theme
  desktop-file-utils librsvg2-bin
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  if [ "$status" != "install ok installed" ]; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

command="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Install them with:" >&2
  echo "  sudo apt-get update && sudo $command" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends "${missing[@]}"
