#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the simulated kit on a
# pseudo-terminal and runs trevond against it as COM 1. Needs a display
# (DISPLAY set); without one it runs under Xvfb and you will not see it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/build.sh

workdir=$(mktemp -d)
trap 'kill $kit 2>/dev/null || true; [ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null; rm -rf "$workdir"' EXIT

# The program keeps its report, strings cache and logs beside itself.
cp build/trevond "$workdir/"
build/simkit/trevond-simkit --scenario simkit/scenarios/default.json \
  --link "$workdir/kit" --transcript "$workdir/kit-transcript.txt" --pace > "$workdir/kit.path" &
kit=$!
for _ in $(seq 50); do [ -e "$workdir/kit" ] && break; sleep 0.1; done

if [ -z "${DISPLAY:-}" ]; then
  Xvfb :77 -screen 0 1280x1024x24 & xvfb=$!
  export DISPLAY=:77
  sleep 1
fi
TREVOND_COM1="$workdir/kit" "$workdir/trevond"
echo "trevond ended with status $?; its files:"
ls -l "$workdir"
for f in TabFile.txt tripBand.log; do [ -f "$workdir/$f" ] && { echo "--- $f"; cat "$workdir/$f"; }; done
