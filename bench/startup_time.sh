#!/usr/bin/env bash
# Start-up time: from the start of the game's process to its first frame on the screen, in a
# real window on a 1024 x 768 Xvfb screen. The time is taken just before the game's binary is
# executed and again when the first frame has been sent to the X server (bench/first_present.c,
# preloaded, which also notes a few steps on the way and then ends the game). Several runs
# after one warm-up; the medians count.
#
# usage: bench/startup_time.sh BUILD_DIR [RUNS]   (BUILD_DIR holds zolbax and data/; RUNS 15)
# Sound goes to SDL's dummy driver unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
runs="${2:-15}"
. "$here/../tests/xvfb_lib.sh"

cc -O2 -shared -fPIC "$here/first_present.c" -o "$WORK_DIR/first_present.so" -ldl
start_xvfb

# one_run N: runs the game once; appends "step milliseconds" lines to $WORK_DIR/steps.
one_run() {
  local stamp="$WORK_DIR/present.$1" start
  rm -f "$stamp"
  (
    cd "$build"
    export LD_PRELOAD="$WORK_DIR/first_present.so" ZOLBAX_FIRST_PRESENT="$stamp"
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
    echo "$EPOCHREALTIME" >"$stamp.start"
    exec ./zolbax
  ) >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" || true
  grep -q '^first-frame ' "$stamp" 2>/dev/null || fail "the game showed no frame: $(cat "$WORK_DIR/game.err")"
  start="$(cat "$stamp.start")"
  awk -v a="$start" '{ printf "%s %.1f\n", $1, ($2 - a) * 1000 }' "$stamp" >>"$WORK_DIR/steps"
}

one_run 0  # warm-up: files in the page cache, libraries loaded once
: >"$WORK_DIR/steps"
for i in $(seq 1 "$runs"); do one_run "$i"; done

echo "first frame after (ms): $(awk '$1 == "first-frame" { printf "%s ", $2 }' "$WORK_DIR/steps")"
echo "median of $runs runs, ms after the process started:"
# Steps in the order they happen, each with its median.
awk '!seen[$1]++ { print $1 }' "$WORK_DIR/steps" | while read -r step; do
  awk -v s="$step" '$1 == s { print $2 }' "$WORK_DIR/steps" | sort -n | awk -v s="$step" '{ v[NR] = $1 } END {
    m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "  %-15s %7.1f   (fastest %.1f, slowest %.1f)\n", s, m, v[1], v[NR] }'
done
awk '$1 == "first-frame" { print $2 }' "$WORK_DIR/steps" | sort -n | awk '{ v[NR] = $1 } END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "start-up to first frame: median %.1f ms; goal under 150 ms: %s\n", m, (m < 150) ? "met" : "NOT met" }'
