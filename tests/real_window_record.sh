#!/usr/bin/env bash
# Recording a session: the real game, started with --record at 1024 x 768 (the picture shown
# 1:1), is played a little (panel clicks, a move), frozen with the Right-arrow pause and ended
# with Escape. The recording replayed by zolbax-replay reaches the same state, and its picture
# just before the pause is the one the real window showed, pixel for pixel.
#
# usage: real_window_record.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY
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

goto 115 65;  click_button 1   # player 1's red up
goto 990 380; click_button 1   # two human players
goto 180 169; click_button 1   # START
goto 435 225; click_button 1   # player 1's stone in the top-left corner
goto 500 290; click_button 1   # cloned to the square below and right of it
goto 700 520
sleep 1.5                      # the new stone grows

# Hold the Right-arrow key: the game stops in its pause, and the screen keeps its last picture.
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
echo "recording: $(grep -c -E '^(step|tick)$' "$session") passes of the main loop, $(wc -l <"$session") lines"
grep -q '^clock [0-9]' "$session" || fail "the recording does not set the clock before its first step"
grep -q '^left down$' "$session" || fail "the recording holds no press of the left button"
grep -q '^mouse -\?[0-9]' "$session" || fail "the recording holds no mouse motion"
tail -n 4 "$session" | grep -q '^escape$' || fail "the recording does not end with Escape"
arrows=$(grep -c '^arrow ' "$session")
[ "$arrows" -ge 1 ] || fail "the recording holds no Right-arrow pause"

# The recording as it is: the replay ends the way the game ended.
final=$(cd "$DIR" && "$REPLAY" "$session" | tail -n 1)
echo "replay: $final"
case "$final" in '{"exit":0,'*) ;; *) fail "the replay did not end with status 0";; esac

# The same, with the state and the picture taken where the pause began (the pause's pass has
# not drawn yet: the back buffer holds what the screen showed).
at=$(grep -n '^arrow ' "$session" | tail -n 1 | cut -d: -f1)
{
  head -n $((at - 1)) "$session"
  echo "dump"
  echo "screenshot $WORK_DIR/replay.png"
  tail -n +"$at" "$session"
} >"$WORK_DIR/session-shot.txt"
(cd "$DIR" && "$REPLAY" "$WORK_DIR/session-shot.txt") >"$WORK_DIR/replay-out.txt" || fail "the replay failed"
state=$(grep '"tick"' "$WORK_DIR/replay-out.txt")
for want in '"gameRunning":1' '"opponentMode":2' '"pieces":\[3,2\]' '"levels":\[\[14,2,2\]' '"currentPlayer":2'; do
  echo "$state" | grep -q "$want" || fail "the replayed state lacks $want: $state"
done
echo "the replay reached the recorded game: a red level raised, two players, a clone made"

"$SHOTCHECK" replay "$WORK_DIR/real.png" "$WORK_DIR/replay.png" ||
  fail "the replayed picture differs from the window's"
echo "the replayed picture is the window's, pixel for pixel"
echo "PASS"
