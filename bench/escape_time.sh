#!/usr/bin/env bash
# Escape to the end of the process: the time from the Escape key to the moment the game's
# process has ended, full screen on a 1024 x 768 and a 1920 x 1080 Xvfb screen, without and
# with a window manager (openbox), and in a window. Sound goes to a file (SDL's disk driver),
# so the sound device is opened and closed as on a real machine. Several runs each; the
# median and the largest count.
#
# usage: bench/escape_time.sh BUILD_DIR [RUNS]   (BUILD_DIR holds zolbax, data/ and tests/xshot; RUNS 7)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
runs="${2:-7}"

# one_setting SCREEN WM ARGS...: prints "SCREEN WM ARGS: median M ms, largest L ms (runs ...)".
one_setting() (
  screen=$1 wm=$2
  shift 2
  . "$here/../tests/xvfb_lib.sh"
  XSHOT="$build/tests/xshot"
  start_xvfb "$screen"
  [ "$wm" = openbox ] && start_wm
  times=()
  for _ in $(seq 1 "$runs"); do
    (cd "$build" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK_DIR/audio.raw" exec ./zolbax "$@") \
      >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" &
    GAME_PID=$!
    window=$(wait_for_window)
    # Drawn: the screen shows many colours.
    for _ in $(seq 1 100); do
      c=$("$XSHOT" "$WORK_DIR/s.png" | awk '/^colours/ {print $2}')
      [ -n "$c" ] && [ "$c" -ge 64 ] && break
      sleep 0.1
    done
    sleep 1  # the music plays, the scroller types
    xdotool windowfocus "$window" >/dev/null 2>&1 || true
    start=$EPOCHREALTIME
    xdotool key Escape
    while kill -0 "$GAME_PID" 2>/dev/null; do
      # A finished child stays a zombie until it is collected; look at its state.
      state=$(awk '{print $3}' "/proc/$GAME_PID/stat" 2>/dev/null || echo X)
      [ "$state" = Z ] || [ "$state" = X ] && break
      sleep 0.002
    done
    end=$EPOCHREALTIME
    wait "$GAME_PID" || true
    GAME_PID=""
    times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  median=$(echo "$sorted" | awk -v n="${#times[@]}" 'NR == int((n + 1) / 2)')
  largest=$(echo "$sorted" | tail -n 1)
  echo "$screen ${wm} ${*:-full screen}: median $median ms, largest $largest ms (runs: ${times[*]})"
)

for screen in 1024x768 1920x1080; do
  for wm in none openbox; do
    one_setting "$screen" "$wm"
  done
done
one_setting 1920x1080 openbox --window
