#!/usr/bin/env bash
# Installs what building, running and testing trevond needs on Debian 12.
# Does nothing when everything is already there; needs root (or sudo) otherwise.
# Prints one line per step; the package manager's output goes to
# build/setup.log.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
log=$PWD/build/setup.log
new_log "$log"

packages=(cmake g++ clang ninja-build pkg-config
          qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-serialbus-dev qt6-serialport-dev
          libgl-dev xvfb xdotool x11-utils poppler-utils fonts-liberation2
          libcups2-dev cups-daemon cups-client)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "all ${#packages[@]} packages needed are installed"
  exit 0
fi

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
step "$log" "updating the package lists" $sudo apt-get update
step "$log" "installing ${#missing[@]} packages (${missing[*]})" \
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
