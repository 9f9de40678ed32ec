#!/usr/bin/env bash
# scripts/build.sh [TARGET...]: configures ./build and builds the targets
# named, or everything (the program, the simulated kit, the tests, the
# benchmarks and, with clang, the fuzz targets). Prints one line per step;
# the compiler's output goes to build/build.log.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/step.sh
log=$PWD/build/build.log
new_log "$log"

what="everything"
targets=()
if [ $# -gt 0 ]; then
  what=$(printf '%s and ' "$@")
  what=${what% and }
  targets=(--target "$@")
fi
step "$log" "configuring the build" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Ninja uses every processor unless CMAKE_BUILD_PARALLEL_LEVEL says otherwise.
step "$log" "building $what" cmake --build build "${targets[@]}"
