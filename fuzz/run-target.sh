#!/bin/sh
# Runs one fuzz target for a bounded time:
#   run-target.sh TARGET SEEDS WORKDIR SECONDS [DICTIONARY]
# New inputs go to WORKDIR/corpus, never into the seeds; a crash, a hang
# (-timeout) or an allocation beyond the limits ends it with a failure and
# leaves the input in WORKDIR/artifacts.
set -eu
target=$1 seeds=$2 work=$3 seconds=$4 dict=${5:-}
mkdir -p "$work/corpus" "$work/artifacts"
# AddressSanitizer's quarantine of freed memory (256 MB by default) would by
# itself take most of the memory limit; a small one leaves the limit to what
# the reader allocates.
export ASAN_OPTIONS="quarantine_size_mb=32${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
set -- -max_total_time="$seconds" -timeout=5 -rss_limit_mb=512 -malloc_limit_mb=512 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/"
if [ -n "$dict" ]; then set -- "$@" -dict="$dict"; fi
exec "$target" "$@" "$work/corpus" "$seeds"
