#!/usr/bin/env bash
# The scaled screen holds no stale rectangle: the full-screen game on a WxH screen, recorded,
# is frozen with the Right-arrow pause at the start screen, after a clone, after a jump, at the
# end of a game, after its window was resized and after Alt+Enter (window and back). Each time
# the screen must show, pixel for pixel, the replay's picture of the recording up to that pause,
# scaled the same way (the shape kept, centred between black bars; nearest neighbour at the
# picture's size and above, averaged below, as the smaller window after the resize is).
#
# usage: real_window_scaled.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY WxH
# KEEP_SHOTS=DIR keeps the screenshots (NAME.png), the expected pictures (NAME.expected.png)
# and the recording.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"; SCREEN="$6"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

trap 'keep_shots; cleanup' EXIT
trap 'exit 143' TERM INT HUP

# The hand moves by the mouse's relative steps, in the picture's pixels whatever the scale.
HX=512 HY=384
goto() {
  local dx=$(($1 - HX)) dy=$(($2 - HY)) steps i sx sy
  local adx=${dx#-} ady=${dy#-}
  steps=$(((adx > ady ? adx : ady) / 60 + 1))
  for ((i = 1; i <= steps; i++)); do
    sx=$((dx * i / steps - dx * (i - 1) / steps))
    sy=$((dy * i / steps - dy * (i - 1) / steps))
    xdotool mousemove_relative -- "$sx" "$sy"
    sleep 0.05
  done
  HX=$1 HY=$2
  sleep 0.2
}
# click_square C R: a click in the middle of square (C, R) of the 6 x 6 board.
click_square() {
  goto $((434 + 65 * $1)) $((224 + 65 * $2))
  click_button 1
}
# move C R C2 R2: the stone on (C, R) to (C2, R2), the hand out of the way, the board at rest.
move_stone() {
  click_square "$1" "$2"
  click_square "$3" "$4"
  goto 900 700
  sleep 2
}

# freeze NAME: holds the Right-arrow key, which stops the game with the last picture on the
# screen, and takes that screen as NAME.png together with the game's window's geometry.
FROZEN=()
freeze() {
  local window
  window=$(game_window) || exit 1
  xdotool keydown Right
  sleep 0.8
  shot "$1" >/dev/null
  read -r WX WY WW WH <<<"$(window_geometry "$window")"
  xdotool keyup Right
  sleep 0.3
  FROZEN+=("$1 $WX $WY $WW $WH")
}

start_xvfb "$SCREEN"
start_game_with "$GAME" "$DIR" --record "$WORK_DIR/session.txt"
wait_for_window >/dev/null || exit 1
wait_drawn first
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1
goto 700 600
freeze start

goto 990 380; click_button 1   # two human players
goto 170 168; click_button 1   # START
goto 900 700; sleep 1.5
move_stone 0 0 1 1             # player 1 clones
freeze clone
move_stone 0 5 0 3             # player 2 jumps
freeze jump
move_stone 1 1 1 2             # player 1 clones next to it and takes it
move_stone 5 0 3 0             # player 2's last stone jumps
move_stone 1 1 2 1             # and is taken: player 2 has none left, the game ends
sleep 1.5
freeze end

# The window made smaller, then larger than it was (no window manager: the window is resized
# where it stands) and the hand moved, so that the next picture has changes of its own.
xdotool windowsize "$window" $((${SCREEN%x*} * 2 / 3)) $((${SCREEN#*x} / 2))
sleep 1
goto 300 500
freeze resized
xdotool windowsize "$window" "${SCREEN%x*}" "${SCREEN#*x}"
sleep 1
goto 600 300
freeze resized-back

# Alt+Enter: into a 1024 x 768 window, the hand moved, and back to full screen.
xdotool key alt+Return
sleep 1.5
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1
goto 400 400
freeze windowed
xdotool key alt+Return
sleep 1.5
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1
goto 800 200
freeze fullscreen-again

escape_and_expect_status_zero "$window"

session="$WORK_DIR/session.txt"
[ -s "$session" ] || fail "no recording was written"
mapfile -t arrows < <(grep -n '^arrow ' "$session" | cut -d: -f1)
[ "${#arrows[@]}" -eq "${#FROZEN[@]}" ] ||
  fail "the recording holds ${#arrows[@]} Right-arrow pauses, not ${#FROZEN[@]}"

# Each pause: the recording up to it replayed, its picture compared with the frozen screen.
for i in "${!FROZEN[@]}"; do
  read -r name wx wy ww wh <<<"${FROZEN[$i]}"
  {
    head -n $((arrows[i] - 1)) "$session"
    echo "dump"
    echo "screenshot $WORK_DIR/$name.replay.png"
  } >"$WORK_DIR/$name.script.txt"
  (cd "$DIR" && "$REPLAY" "$WORK_DIR/$name.script.txt") >"$WORK_DIR/$name.out.txt" ||
    fail "the replay up to the $name pause failed"
  if [ "$name" = end ]; then
    grep -q '"gameOver":1' "$WORK_DIR/$name.out.txt" || fail "the game was not over at the end pause: $(grep '"tick"' "$WORK_DIR/$name.out.txt")"
  fi
  echo "$name: window $ww x $wh at $wx, $wy"
  "$SHOTCHECK" nearest "$WORK_DIR/$name.png" "$WORK_DIR/$name.replay.png" "$wx" "$wy" "$ww" "$wh" \
    "$WORK_DIR/$name.expected.png" || fail "the screen at the $name pause is not the replay's picture scaled"
done
echo "PASS"
