#!/usr/bin/env bash
# The play command from a fresh clone: the time from starting ./scripts/play.sh in a new clone
# of this repository (committed state) to the game's window on a 1024 x 768 Xvfb screen, with
# the packages already installed. The build is made as a player makes it: no compiler cache.
#
# usage: bench/play_time.sh [REPOSITORY]   (this repository unless given)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="${1:-$(cd "$here/.." && pwd)}"
. "$here/../tests/xvfb_lib.sh"

git clone -q "$repo" "$WORK_DIR/clone"
start_xvfb
echo "cores: $(nproc), load before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$EPOCHREALTIME
(cd "$WORK_DIR/clone" && CCACHE_DISABLE=1 SDL_AUDIODRIVER=dummy exec ./scripts/play.sh) \
  >"$WORK_DIR/play.out" 2>"$WORK_DIR/game.err" &
GAME_PID=$!
window=""
while [ -z "$window" ]; do
  window=$(xdotool search --onlyvisible --name '^Zolbax$' 2>/dev/null | head -n 1 || true)
  kill -0 "$GAME_PID" 2>/dev/null || fail "the play command ended: $(tail -5 "$WORK_DIR/play.out") $(cat "$WORK_DIR/game.err")"
  sleep 0.1
done
end=$EPOCHREALTIME
awk -v a="$start" -v b="$end" 'BEGIN { printf "the window shows %.1f s after the play command started\n", b - a }'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
grep -c "Building CXX" "$WORK_DIR/play.out" | sed 's/^/files compiled: /'
# The window found first may be replaced while the game starts; Escape goes to the focus.
xdotool key Escape
wait_for_exit 10
