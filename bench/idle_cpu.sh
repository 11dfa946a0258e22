#!/usr/bin/env bash
# CPU used by the real game under Xvfb (no graphics card), as the process's own CPU time
# (utime + stime from /proc, so other work on the machine does not count), for each screen
# size:
#   idle       the game waiting at its start screen
#   spinning   the same game built with a main loop that never waits (ZOLBAX_SPIN_LOOP)
#   game       a game against the computer played through xdotool: the hand moving all the
#              time, a clone or a jump every 1.5 s, the computer's answers
# and the resident memory of the idle game (VmRSS, and its peak VmHWM). Each figure is taken
# REPEAT times over SECONDS seconds.
#
# usage: bench/idle_cpu.sh [BUILD_DIR]   (default build/; the spinning build goes to BUILD_DIR-spin)
# environment: SCREENS ("1024x768 1920x1080"), REPEAT (3), SECONDS_EACH (10), SPIN (1: measure
# the spinning build too), ZOLBAX_ARGS (extra options for the game, e.g. --no-sound)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
spin="$build-spin"
screens="${SCREENS:-1024x768 1920x1080}"
repeat="${REPEAT:-3}"
seconds="${SECONDS_EACH:-10}"

if [ "${SPIN:-1}" = 1 ]; then
  cmake -S "$root" -B "$spin" -DZOLBAX_SPIN_LOOP=ON -DZOLBAX_BUILD_TESTS=OFF -DZOLBAX_BUILD_BENCH=OFF >/dev/null
  cmake --build "$spin" -j 2 --target zolbax forge_data >/dev/null || exit 1
fi

. "$root/tests/xvfb_lib.sh"
hz=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$GAME_PID/stat"; }

# The mouse driving a game against the computer on the 6 x 6 board: the computer's face,
# START, then player 1's clones and jumps tried along the board, the hand always moving.
HX=512 HY=384
goto() {
  local dx=$(($1 - HX)) dy=$(($2 - HY)) steps i
  local adx=${dx#-} ady=${dy#-}
  steps=$(((adx > ady ? adx : ady) / 40 + 1))
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove_relative -- $((dx * i / steps - dx * (i - 1) / steps)) $((dy * i / steps - dy * (i - 1) / steps))
    sleep 0.03
  done
  HX=$1 HY=$2
}
click() { xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.1; }
square() { goto $((434 + 65 * $1)) $((224 + 65 * $2)); click; }
play() {  # play SECONDS: moves until the time is up
  local until=$((SECONDS + $1)) k=0
  local moves=(0 0 1 1  1 1 2 2  0 0 0 2  2 2 3 3  1 1 1 3  3 3 4 4  0 2 1 4  2 2 4 2  4 4 5 3  1 3 3 5)
  while [ $SECONDS -lt $until ]; do
    square "${moves[k]}" "${moves[k + 1]}"
    square "${moves[k + 2]}" "${moves[k + 3]}"
    goto $((300 + RANDOM % 600)) $((100 + RANDOM % 600))
    k=$(((k + 4) % ${#moves[@]}))
  done
}

# measure BINARY DIR MODE: per cent of a core used over $seconds; MODE idle or game. (Run in
# $(...): the resident memory at the end goes to $WORK_DIR/memory as "VmRSS VmHWM" in kB.)
measure() {
  (cd "$2" && SDL_AUDIODRIVER=dummy exec "$1" ${ZOLBAX_ARGS:-}) >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" &
  GAME_PID=$!
  wait_for_window >/dev/null || exit 1
  sleep 2
  HX=512 HY=384
  if [ "$3" = game ]; then
    goto 990 540; click   # against the computer
    goto 170 168; click   # START
    sleep 1
  fi
  local t0 t1
  t0=$(cpu_ticks)
  if [ "$3" = game ]; then play "$seconds"; else sleep "$seconds"; fi
  t1=$(cpu_ticks)
  awk '/^VmRSS/ {r = $2} /^VmHWM/ {h = $2} END {print r, h}' "/proc/$GAME_PID/status" >"$WORK_DIR/memory"
  xdotool key Escape
  wait_for_exit 10
  [ "$EXIT_STATUS" = "running" ] && kill "$GAME_PID"
  GAME_PID=""
  awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * d / hz / s }'
}

for screen in $screens; do
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null; XVFB_PID=""; }
  start_xvfb "$screen"
  for mode in idle spinning game; do
    [ "$mode" = spinning ] && [ "${SPIN:-1}" != 1 ] && continue
    figures=""
    for _ in $(seq 1 "$repeat"); do
      if [ "$mode" = spinning ]; then
        figures+="$(measure "$spin/zolbax" "$spin" idle)% "
      else
        figures+="$(measure "$build/zolbax" "$build" "$mode")% "
      fi
    done
    echo "$screen $mode: $figures of a core (over ${seconds} s each)"
  done
  # Resident memory of the idle game.
  measure "$build/zolbax" "$build" idle >/dev/null
  read -r rss hwm <"$WORK_DIR/memory"
  echo "$screen resident memory while idle: $((rss / 1024)) MB (peak $((hwm / 1024)) MB)"
done
