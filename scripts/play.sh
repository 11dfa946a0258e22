#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game from the directory that holds data/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$root/build"
exec ./zolbax "$@"
