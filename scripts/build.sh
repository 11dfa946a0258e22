#!/usr/bin/env bash
# Configures and builds into build/: the targets given (e.g. zolbax forge_data), or everything
# (the game, the replay tool, data/, tests, benchmarks) when none are given.
#
# usage: scripts/build.sh [TARGET]...
# With ZOLBAX_PLAY_ONLY=1 the tests and benchmarks are left out of the build, so that it needs
# only what playing needs (scripts/setup.sh play); without it they are in.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
with_tests=ON
[ "${ZOLBAX_PLAY_ONLY:-0}" = 1 ] && with_tests=OFF
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLBAX_BUILD_TESTS="$with_tests" -DZOLBAX_BUILD_BENCH="$with_tests"
if [ $# -gt 0 ]; then
  targets=()
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$root/build" -j "$jobs" "${targets[@]}"
else
  cmake --build "$root/build" -j "$jobs"
fi
