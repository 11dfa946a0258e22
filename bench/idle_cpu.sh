#!/usr/bin/env bash
# CPU used by the real game idling for 10 s at its start screen under Xvfb (1024 x 768),
# next to the same game built with a main loop that never waits (ZOLBAX_SPIN_LOOP).
# usage: bench/idle_cpu.sh [BUILD_DIR]   (default build/; the spinning build goes to BUILD_DIR-spin)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
spin="$build-spin"

cmake -S "$root" -B "$spin" -DZOLBAX_SPIN_LOOP=ON -DZOLBAX_BUILD_TESTS=OFF -DZOLBAX_BUILD_BENCH=OFF >/dev/null
cmake --build "$spin" -j 2 --target zolbax forge_data >/dev/null || exit 1

. "$root/tests/xvfb_lib.sh"
start_xvfb

measure() {  # measure BINARY DIR: prints CPU seconds used over 10 s of idling
  local hz; hz=$(getconf CLK_TCK)
  SDL_AUDIODRIVER=dummy start_game "$1" "$2"
  wait_for_window >/dev/null || exit 1
  sleep 2
  local t0 t1
  t0=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat")
  sleep 10
  t1=$(awk '{print $14 + $15}' "/proc/$GAME_PID/stat")
  xdotool key Escape
  wait_for_exit 10
  [ "$EXIT_STATUS" = "running" ] && kill "$GAME_PID"
  awk -v d=$((t1 - t0)) -v hz="$hz" 'BEGIN { printf "%.2f", d / hz }'
}

waiting=$(measure "$build/zolbax" "$build")
spinning=$(measure "$spin/zolbax" "$spin")
echo "CPU over 10 s idle: waiting loop ${waiting} s ($(awk -v s="$waiting" 'BEGIN{printf "%.1f", s*10}')% of a core), spinning loop ${spinning} s ($(awk -v s="$spinning" 'BEGIN{printf "%.1f", s*10}')% of a core)"
