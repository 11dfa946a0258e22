#!/usr/bin/env bash
# A game against the computer at level 3 in the real window, recorded with --record: the player
# clones, the computer answers on its worker thread, Backspace takes both moves back and H shows
# the hint. The recording (with the seed the game drew) replays to the same state, and its
# picture where the Right-arrow pause began is the window's, pixel for pixel.
#
# usage: real_window_levels.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY
# KEEP_SHOTS=DIR keeps the screenshots and the recording.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

trap 'keep_shots; cleanup' EXIT

start_xvfb
start_game_with "$GAME" "$DIR" --level 3 --record "$WORK_DIR/session.txt"
wait_for_window >/dev/null || exit 1
wait_drawn first
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1

goto 990 540; click_button 1   # against the computer
goto 180 169; click_button 1   # START (6 x 6)
goto 435 225; click_button 1   # player 1's stone in the top-left corner
goto 500 290; click_button 1   # cloned to the square below and right of it
goto 700 520
sleep 4                        # the stone grows, the computer thinks and answers
xdotool key BackSpace          # both moves go back
sleep 1
xdotool key h                  # the hint for player 1
sleep 4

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
for want in '^option --level 3$' '^option --seed [0-9][0-9]*$' '^key backspace$' '^key h$'; do
  grep -q "$want" "$session" || fail "the recording lacks $want"
done
echo "recording: $(wc -l <"$session") lines, $(grep '^option --seed' "$session")"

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
for want in '"gameRunning":1' '"opponentMode":1' '"level":3' '"movesPlayed":0' '"pieces":\[2,2\]' \
            '"currentPlayer":1' '"selectionActive":1'; do
  echo "$state" | grep -q "$want" || fail "the replayed state lacks $want: $state"
done
echo "the replay reached the recorded game: both moves taken back, the hint shown"
tail -n 1 "$WORK_DIR/replay-out.txt" | grep -q '^{"exit":0,' || fail "the replay did not end with status 0"

"$SHOTCHECK" replay "$WORK_DIR/real.png" "$WORK_DIR/replay.png" ||
  fail "the replayed picture differs from the window's"
echo "the replayed picture is the window's, pixel for pixel"
echo "PASS"
