#!/usr/bin/env bash
# Installs what building, running and testing trevond needs on Debian 12.
# Does nothing when everything is already there; needs root (or sudo) otherwise.
set -euo pipefail

packages=(cmake g++ clang ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-serialbus-dev qt6-serialport-dev
          libgl-dev xvfb xdotool x11-utils poppler-utils fonts-liberation2)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
