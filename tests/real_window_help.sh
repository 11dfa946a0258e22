#!/usr/bin/env bash
# What a player finds beyond the original screen, in the real window, recorded with --record: a
# right click on the computer's face steps the level, M and S switch the music and the sounds,
# F1 shows the help page over the board. The recording holds them as the replay's lines and
# replays to the same state; its picture where the Right-arrow pause began is the window's, pixel
# for pixel, with the help page on it.
#
# usage: real_window_help.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY
# KEEP_SHOTS=DIR keeps the screenshots and the recording.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

trap 'keep_shots; cleanup' EXIT

start_xvfb
start_game_with "$GAME" "$DIR" --record "$WORK_DIR/session.txt"
wait_for_window >/dev/null || exit 1
wait_drawn first
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1

goto 990 540; click_button 3   # the computer's face: level 2
goto 700 720
xdotool key m                  # the music off
sleep 0.3
xdotool key s                  # the sounds off
sleep 0.3
xdotool key F1                 # the help page
sleep 1

xdotool keydown Right
sleep 1
shot real >/dev/null
xdotool key Escape
sleep 0.3
xdotool keyup Right
wait_for_exit 10
[ "$EXIT_STATUS" = "0" ] || fail "exit status after Escape: $EXIT_STATUS; stderr: $(cat "$WORK_DIR/game.err")"

session="$WORK_DIR/session.txt"
[ -s "$session" ] || fail "no recording was written"
for want in '^right down$' '^key m$' '^key s$' '^key f1$'; do
  grep -q "$want" "$session" || fail "the recording lacks $want"
done

at=$(grep -n '^arrow ' "$session" | tail -n 1 | cut -d: -f1)
[ -n "$at" ] || fail "the recording holds no Right-arrow pause"
{
  head -n $((at - 1)) "$session"
  echo "dump"
  echo "screenshot $WORK_DIR/replay.png"
  tail -n +"$at" "$session"
} >"$WORK_DIR/session-shot.txt"
(cd "$DIR" && "$REPLAY" "$WORK_DIR/session-shot.txt") >"$WORK_DIR/replay-out.txt" || fail "the replay failed"
state=$(grep '"tick"' "$WORK_DIR/replay-out.txt")
for want in '"level":2' '"music":0' '"gameRunning":0'; do
  echo "$state" | grep -q "$want" || fail "the replayed state lacks $want: $state"
done
echo "the replay reached the recorded session: level 2, the music off"

"$SHOTCHECK" replay "$WORK_DIR/real.png" "$WORK_DIR/replay.png" ||
  fail "the replayed picture differs from the window's"
reference_picture start
# The help page covers the board: there the window is not the start screen.
if "$SHOTCHECK" replay "$WORK_DIR/real.png" "$WORK_DIR/start.png" 0 0 290 80 620 610 >/dev/null 2>&1; then
  fail "the window shows no help page over the board"
fi
echo "the window shows the help page, and the replayed picture is the window's, pixel for pixel"
echo "PASS"
