# Sourced by the set-up and build scripts. One line on the terminal per step;
# what the step's tools print goes to a log in the build folder.

# step LOG MESSAGE COMMAND...: says MESSAGE, runs COMMAND with its output
# appended to LOG, and ends the line with the outcome. On failure it names the
# log, shows the part that tells why and returns the command's status.
step() {
  local log=$1 message=$2
  shift 2
  local started=$SECONDS status=0
  printf '%s... ' "$message"
  printf '=== %s: %s\n' "$message" "$*" >>"$log"
  "$@" </dev/null >>"$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "done ($((SECONDS - started)) s)"
    return 0
  fi
  echo "failed (status $status)"
  {
    echo "The full log is $log; the part that tells why:"
    # Ninja marks the failing command and goes on printing the jobs that
    # were already running: show from the first failure, else the end.
    local first
    first=$(grep -n -m1 '^FAILED: ' "$log" | cut -d: -f1 || true)
    if [ -n "$first" ]; then
      tail -n "+$first" "$log" | head -n 80
    else
      tail -n 30 "$log"
    fi
  } >&2
  return "$status"
}

# Starts LOG afresh in the build folder.
new_log() {
  mkdir -p "$(dirname "$1")"
  : >"$1"
}
