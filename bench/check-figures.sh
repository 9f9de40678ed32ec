#!/usr/bin/env bash
# check-figures.sh BENCHMARK ARGUMENT... -- EXPRESSION...
# Runs the benchmark and shows what it printed; fails unless it ended with
# status 0 and printed a line matching each extended regular expression.
set -uo pipefail
args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=("$1"); shift; done
[ $# -gt 0 ] && shift
output=$(mktemp)
trap 'rm -f "$output"' EXIT

status=0
"${args[@]}" >"$output" 2>&1 || status=$?
cat "$output"
failed=false
if [ "$status" -ne 0 ]; then
  echo "FAIL: ${args[*]} ended with status $status"
  failed=true
fi
for expression in "$@"; do
  if ! grep -Eq -- "$expression" "$output"; then
    echo "FAIL: no line matches: $expression"
    failed=true
  fi
done
! $failed
