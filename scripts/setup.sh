#!/usr/bin/env bash
# Installs the Debian packages that are missing: `setup.sh play` only what building and playing
# the game needs; `setup.sh` (or `setup.sh all`) also what the tests, the benchmarks and the
# fuzzer need.
#
# usage: scripts/setup.sh [play|all]
set -euo pipefail

play_packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libmodplug-dev libpng-dev)
test_packages=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils openbox sox xmp
               dpkg-dev desktop-file-utils time clang-14 libclang-rt-14-dev)

case "${1:-all}" in
  play) packages=("${play_packages[@]}") ;;
  all) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [play|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
