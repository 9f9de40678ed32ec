#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, starts the simulated kit on a
# pseudo-terminal and runs trevond against it as COM 1.
#
# With a display (DISPLAY set) you answer the windows yourself. Without one
# the program runs on a private Xvfb server and this script answers as a user
# would: it picks the first stored file and agrees to refresh the strings.
# Either way the program's files are listed and shown when it has ended.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
# Only what this runs: the tests, benchmarks and fuzz targets are the test
# command's.
scripts/build.sh trevond trevond-simkit

workdir=$(mktemp -d)
kit="" xvfb=""
cleanup() {
  [ -n "$kit" ] && kill "$kit" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$workdir"
}
trap cleanup EXIT

# The program keeps its report, strings cache and logs beside itself.
cp build/trevond "$workdir/"
build/simkit/trevond-simkit --scenario simkit/scenarios/default.json \
  --link "$workdir/kit" --transcript "$workdir/kit-transcript.txt" --pace > "$workdir/kit.path" &
kit=$!
for _ in $(seq 100); do [ -e "$workdir/kit" ] && break; sleep 0.1; done
[ -e "$workdir/kit" ] || { echo "the simulated kit did not start" >&2; exit 1; }

answer_as_user=false
if [ -z "${DISPLAY:-}" ]; then
  displayfile=$(mktemp)
  Xvfb -displayfd 3 -r -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$displayfile")"
  rm -f "$displayfile"
  answer_as_user=true
  echo "No display: running on Xvfb $DISPLAY and answering the windows as a user would."
fi

TREVOND_COM1="$workdir/kit" QT_QPA_PLATFORM=xcb "$workdir/trevond" &
program=$!

# Waits (bounded) for a window with this title, then focuses it and sends keys.
answer() {
  local title=$1; shift
  local id=""
  for _ in $(seq 300); do
    kill -0 "$program" 2>/dev/null || return 1
    id=$(xdotool search --name "^${title}\$" 2>/dev/null | tail -n1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window \"$title\" appeared" >&2; return 1; }
  echo "window \"$title\": pressing $*"
  xdotool windowfocus "$id"
  sleep 0.3
  xdotool key "$@"
}

# Reports (bounded) when a window with this title is up.
seen() {
  local title=$1
  for _ in $(seq 300); do
    kill -0 "$program" 2>/dev/null || return 1
    xdotool search --name "^${title}\$" >/dev/null 2>&1 && { echo "window \"$title\" is up"; return 0; }
    sleep 0.1
  done
  return 1
}

if $answer_as_user; then
  answer "Select Files From Varnel:" Home space Return || true
  answer "trevond" Return || true
  # The test window acquires the trip band by itself and closes when done.
  seen "Get Trip Band Data Points..." || true
fi

status=0
wait "$program" || status=$?
echo "trevond ended with status $status; its folder:"
ls -l "$workdir"
for f in TabFile.txt tripBand.log; do
  [ -f "$workdir/$f" ] && { echo "--- $f"; cat "$workdir/$f"; }
done
if [ -f "$workdir/kit-transcript.txt" ]; then
  echo "--- kit-transcript.txt: $(wc -l < "$workdir/kit-transcript.txt") transactions; the last ones:"
  tail -n 8 "$workdir/kit-transcript.txt"
fi
exit "$status"
