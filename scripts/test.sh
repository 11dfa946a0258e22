#!/usr/bin/env bash
# Installs what is missing, builds (the native build, then the web build beside it), and runs
# every test: the native ones and the web build's, compared with the native build.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
"$root/scripts/build_web.sh"
"$root/scripts/build.sh" zolbax_web_tests
ctest --test-dir "$root/build" --output-on-failure -j 2
