#!/usr/bin/env bash
# Builds the web version into build-web/ with emscripten, from the same sources as the native
# build: the replay tool for node (zolbax-replay.js and its .wasm) with the data beside it, and
# the sound mixer with the music decoder built from Debian's source (zolbax-mixdown.js).
# The data is forged by the native asset forge, so build/ is configured and its forge built
# first. At the end build/ is configured again, so that its tests include the web build's.
#
# usage: scripts/build_web.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

"$root/scripts/build.sh" forge_data

# The music decoder of the desktop's mixer, libmodplug, from Debian's source package (the
# deb-src line is set up by scripts/setup.sh), unpacked once into build-web/third_party/.
third="$root/build-web/third_party"
if ! compgen -G "$third/libmodplug-*/src/modplug.h" > /dev/null; then
  rm -rf "$third" && mkdir -p "$third"
  (cd "$third" && apt-get source -qq libmodplug 2> >(grep -v "unsandboxed" >&2))
fi
modplug="$(compgen -G "$third/libmodplug-*/src/modplug.h" | head -1)"
modplug="${modplug%/src/modplug.h}"

# Debian's emcc looks for its JavaScript helpers (acorn) among Debian's node modules.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S "$root" -B "$root/build-web" -DCMAKE_BUILD_TYPE=Release \
  -DZOLBAX_FORGED_DATA="$root/build/data" -DZOLBAX_MODPLUG_SOURCE="$modplug"
cmake --build "$root/build-web" -j "$jobs"

cmake -S "$root" -B "$root/build" > /dev/null
echo "The web build is in $root/build-web"
