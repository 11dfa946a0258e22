#!/usr/bin/env bash
# Builds the web version into build-web/ with emscripten, from the same sources as the native
# build: the replay tool for node (zolbax-replay.js and its .wasm) with the data beside it.
# The data is forged by the native asset forge, so build/ is configured and its forge built
# first. At the end build/ is configured again, so that its tests include the web build's.
#
# usage: scripts/build_web.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/scripts/build.sh" forge_data

# Debian's emcc looks for its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release \
  -DZOLBAX_FORGED_DATA="$root/build/data"
cmake --build "$root/build-web" -j "$jobs"

cmake -S "$root" -B "$root/build" > /dev/null
echo "The web build is in $root/build-web"
