#!/usr/bin/env bash
# Installs what is missing, builds what playing needs (the game and its data, no tests), and
# starts the game from the directory that holds data/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh" play
ZOLBAX_PLAY_ONLY=1 "$root/scripts/build.sh" zolbax forge_data

# The game starts in build/; a file named on the command line (--record FILE) is meant where
# the player stands, so a relative one is made absolute first.
args=()
expect_file=0
for arg in "$@"; do
  if [ "$expect_file" = 1 ]; then
    [ -n "$arg" ] && [ "${arg#/}" = "$arg" ] && arg="$PWD/$arg"
    expect_file=0
  elif [ "$arg" = "--record" ]; then
    expect_file=1
  elif [ "${arg#--record=}" != "$arg" ]; then
    file="${arg#--record=}"
    [ -n "$file" ] && [ "${file#/}" = "$file" ] && arg="--record=$PWD/$file"
  fi
  args+=("$arg")
done
cd "$root/build"
exec ./zolbax ${args[@]+"${args[@]}"}
