#!/usr/bin/env bash
# The game in a web browser, in one command: installs what is missing, builds the web version
# (the page is build-web/page/: the files to put on any static web host) and serves it on
# 127.0.0.1 with the cross-origin headers it needs, printing the address to open.
#
# usage: scripts/web.sh [PORT]     (default 8026)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build_web.sh"
echo "Open the address below in a browser (Ctrl+C ends the server)."
exec python3 "$root/scripts/serve_web.py" "$root/build-web/page" "${1:-8026}"
