#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need, when missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libsdl2-mixer-dev libmodplug-dev libgtest-dev libbenchmark-dev
          libpng-dev xvfb xdotool x11-apps x11-utils openbox sox xmp dpkg-dev desktop-file-utils time
          clang-14 libclang-rt-14-dev libboost-dev)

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
