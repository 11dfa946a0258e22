#!/usr/bin/env bash
# Configures and builds into build/: the targets given (e.g. zolbax forge_data), or everything
# (the game, the replay tool, data/, tests, benchmarks) when none are given.
#
# usage: scripts/build.sh [TARGET]...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ $# -gt 0 ]; then
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$root/build" -j "$jobs" "${targets[@]}"
else
  cmake --build "$root/build" -j "$jobs"
fi
