#!/usr/bin/env bash
# Installs the Debian packages that are missing: `setup.sh play` only what building and playing
# the game needs; `setup.sh` (or `setup.sh all`) also what the tests, the benchmarks, the fuzzer
# and the web build need, with the source-package line that the web build needs to unpack
# Debian's libmodplug (apt-get source).
#
# usage: scripts/setup.sh [play|all]
set -euo pipefail

play_packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libmodplug-dev libpng-dev
               libboost-dev)
test_packages=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils openbox sox xmp
               dpkg-dev desktop-file-utils time clang-14 libclang-rt-14-dev
               emscripten nodejs chromium)

case "${1:-all}" in
  play) packages=("${play_packages[@]}") ;;
  all) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [play|all]" >&2; exit 2 ;;
esac

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
update=0
sources=/etc/apt/sources.list.d/zolbax-sources.sources
if [ "${1:-all}" = all ] && ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding Debian's source packages to apt's sources ($sources)"
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
    "Suites: $(. /etc/os-release && echo "$VERSION_CODENAME") $(. /etc/os-release && echo "$VERSION_CODENAME")-updates" \
    "Components: main" "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" | $sudo tee "$sources" > /dev/null
  update=1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  update=1
fi
if [ "$update" = 1 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
