#!/usr/bin/env bash
# Escape to the end of the process: the time from the moment the game takes the Escape key from
# the window system to the end of its exit path (bench/escape_stamp.c, preloaded, notes both), full screen on a 1024 x 768 and a 1920 x 1080 Xvfb screen, without and
# with a window manager (openbox), and in a window. Sound goes to a file (SDL's disk driver),
# so the sound device is opened and closed as on a real machine. Several runs each; the
# median and the largest count. The time from pressing the key (xdotool) to the moment the
# shell sees the process gone is shown too: on a loaded machine it is mostly the tools' own.
#
# usage: bench/escape_time.sh BUILD_DIR [RUNS]   (BUILD_DIR holds zolbax, data/ and tests/xshot; RUNS 7)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
runs="${2:-7}"
stamp_lib="$(mktemp -d /tmp/zolbax-escape.XXXXXX)"
trap 'rm -rf "$stamp_lib"' EXIT
cc -O2 -shared -fPIC "$here/escape_stamp.c" -o "$stamp_lib/escape_stamp.so" -ldl

# one_setting SCREEN WM ARGS...: prints "SCREEN WM ARGS: median M ms, largest L ms (runs ...)".
one_setting() (
  screen=$1 wm=$2
  shift 2
  . "$here/../tests/xvfb_lib.sh"
  XSHOT="$build/tests/xshot"
  start_xvfb "$screen"
  [ "$wm" = openbox ] && start_wm
  times=()
  outside=()
  for _ in $(seq 1 "$runs"); do
    rm -f "$WORK_DIR/stamp"
    (cd "$build" && LD_PRELOAD="$stamp_lib/escape_stamp.so" ZOLBAX_ESCAPE_STAMP="$WORK_DIR/stamp" \
       SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK_DIR/audio.raw" exec ./zolbax "$@") \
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
    outside+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.0f", (b - a) * 1000 }')")
    [ -s "$WORK_DIR/stamp" ] || fail "no time noted: $(cat "$WORK_DIR/game.err")"
    times+=("$(awk '$1 == "escape" {a = $2} $1 == "ended" {b = $2} END { printf "%.0f", (b - a) * 1000 }' "$WORK_DIR/stamp")")
  done
  sorted=$(printf '%s\n' "${times[@]}" | sort -n)
  median=$(echo "$sorted" | awk -v n="${#times[@]}" 'NR == int((n + 1) / 2)')
  largest=$(echo "$sorted" | tail -n 1)
  echo "$screen ${wm} ${*:-full screen}: Escape to the end, median $median ms, largest $largest ms (runs: ${times[*]}; key pressed to process gone, seen from outside: ${outside[*]})"
)

for screen in 1024x768 1920x1080; do
  for wm in none openbox; do
    one_setting "$screen" "$wm" || true  # (the X server's clean-up may end with a failed kill)
  done
done
one_setting 1920x1080 openbox --window || true
