#!/usr/bin/env bash
# Quitting under load: the real game, full screen on a 1024 x 768 Xvfb screen, started and ended
# with Escape RUNS times (60 unless given) while two busy loops keep both cores loaded. Every run
# must end with status 0 and without an X error on standard error. Prints the count of clean
# runs, the failures and the median and slowest time from Escape to the end of the process.
# Not part of the normal test run: it takes a few minutes.
#
# usage: bench/quit_stress.sh BUILD_DIR [RUNS]   (BUILD_DIR holds zolbax and data/)
set -u
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
runs="${2:-60}"
. "$here/../tests/xvfb_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

BUSY=()
stop_busy() {
  local pid
  for pid in "${BUSY[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${BUSY[@]}"; do wait "$pid" 2>/dev/null; done
  BUSY=()
}
trap 'stop_busy; cleanup' EXIT

start_xvfb
cores=$(nproc 2>/dev/null || echo 2)
for _ in $(seq 1 "$cores"); do
  ( while :; do :; done ) &
  BUSY+=($!)
done
echo "$cores busy loop(s) running; $runs runs of the game"

clean=0
failures=0
: >"$WORK_DIR/quit-times"
for run in $(seq 1 "$runs"); do
  start_game "$build/zolbax" "$build"
  window=$(wait_for_window) || exit 1
  sleep 0.3
  xdotool windowfocus "$window" >/dev/null 2>&1
  pressed=$EPOCHREALTIME
  xdotool key Escape
  wait_for_exit 20
  ended=$EPOCHREALTIME
  if [ "$EXIT_STATUS" = "running" ]; then
    kill -9 "$GAME_PID" 2>/dev/null
    GAME_PID=""
  fi
  awk -v a="$pressed" -v b="$ended" 'BEGIN { printf "%.3f\n", b - a }' >>"$WORK_DIR/quit-times"
  if [ "$EXIT_STATUS" = 0 ] && ! grep -q "X Error" "$WORK_DIR/game.err"; then
    clean=$((clean + 1))
  else
    failures=$((failures + 1))
    echo "run $run: status $EXIT_STATUS; standard error: $(head -c 400 "$WORK_DIR/game.err")"
  fi
done
stop_busy

read -r median slowest < <(sort -n "$WORK_DIR/quit-times" |
  awk '{ t[NR] = $1 } END { printf "%s %s\n", t[int((NR + 1) / 2)], t[NR] }')
echo "clean quits: $clean of $runs (status 0, no X error); failures: $failures"
echo "Escape to the end of the process: median ${median} s, slowest ${slowest} s"
[ "$failures" = 0 ] || fail "$failures of $runs quits were not clean"
echo "PASS"
