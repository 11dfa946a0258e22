#!/usr/bin/env bash
# The control panel in the real game's window, worked with the real mouse: "+" glows under
# the hand and a click on it widens the board by a column; a click on START starts a game
# (the start stones grow in and the stone counts appear); QUIT does nothing while the game
# runs; STOP ends the game and leaves the board as it is; QUIT then ends the program with
# status 0.
#
# usage: real_window_panel.sh ZOLBAX_BINARY BUILD_DIR XSHOT_BINARY
# Needs Xvfb (xvfb), xdotool (xdotool) and xwd (x11-apps). KEEP_SHOTS=DIR keeps PNG
# screenshots of every stage (taken with XSHOT_BINARY).
#
# The game holds the mouse in relative mode and draws its own hand, which starts at 512, 384:
# the script moves it with relative steps and keeps count of where it is. Screenshots are X
# window dumps of the root window, compared rectangle by rectangle, byte for byte.
set -u
GAME="$1"
DIR="$2"
XSHOT="$3"
. "$(dirname "$0")/xvfb_lib.sh"

command -v xwd >/dev/null || fail "xwd is missing (Debian package x11-apps)"
command -v xdotool >/dev/null || fail "xdotool is missing"

# ---- screenshots and rectangles ------------------------------------------------------------

# shot NAME: dumps the screen into $WORK_DIR/NAME.xwd.
shot() {
  xwd -root -silent >"$WORK_DIR/$1.xwd" || fail "xwd could not read the screen"
}
# keep NAME: a PNG of the screen as it is now, when the shots are kept.
keep() {
  if [ -n "${KEEP_SHOTS:-}" ]; then "$XSHOT" "$WORK_DIR/$1.png" >/dev/null || fail "xshot failed"; fi
}

# changed_from NAME BEFORE MESSAGE X Y W H [X Y W H ...]: takes dumps as NAME until every
# rectangle differs from dump BEFORE; fails with MESSAGE after 10 s.
changed_from() {
  local name=$1 before=$2 msg=$3
  shift 3
  for _ in $(seq 1 50); do
    shot "$name"
    local args=("$@") all=1
    while [ ${#args[@]} -ge 4 ]; do
      same "$before" "$name" "${args[@]:0:4}" && all=0
      args=("${args[@]:4}")
    done
    [ $all = 1 ] && return 0
    sleep 0.2
  done
  fail "$msg"
}
expect_same() {  # MESSAGE A B RECT
  local msg=$1 a=$2 b=$3
  shift 3
  same "$a" "$b" "$@" || fail "$msg (rectangle $*, $a against $b)"
}

# ---- the hand --------------------------------------------------------------------------------

HX=512
HY=384
# go X Y: moves the hand from where it is to (X, Y) in a few relative steps.
go() {
  local dx=$(($1 - HX)) dy=$(($2 - HY)) steps=4 i sx sy
  for ((i = 1; i <= steps; i++)); do
    sx=$((dx * i / steps - dx * (i - 1) / steps))
    sy=$((dy * i / steps - dy * (i - 1) / steps))
    xdotool mousemove_relative -- "$sx" "$sy"
    sleep 0.1
  done
  HX=$1
  HY=$2
}

# hover_over NAME X Y GLOW...: takes the hand to a place on no button first (which clears every
# glow), then onto the button at (X, Y), and waits for the button's glow; the dump is NAME.
NEUTRAL="300 100"
hover_over() {
  local name=$1 x=$2 y=$3
  shift 3
  go $NEUTRAL
  settle "$name.off" "$@"
  go "$x" "$y"
  changed_from "$name" "$name.off" "no glow under the hand at $x, $y" "$@"
  keep "$name"
}

# A click the game sees: it reads the buttons once per tick, so the press is held a while.
click() {
  xdotool mousedown 1
  sleep 0.25
  xdotool mouseup 1
}

keep_shots() {
  if [ -n "${KEEP_SHOTS:-}" ]; then
    mkdir -p "$KEEP_SHOTS"
    cp "$WORK_DIR"/*.png "$KEEP_SHOTS"/ 2>/dev/null
  fi
  return 0
}
stop_all() {
  keep_shots
  cleanup
}
trap stop_all EXIT

# ---- places on the screen ------------------------------------------------------------------

# The hand stops at the bottom-right corner of a button, so that it hides nothing of the glow.
PLUS="115 174"      # "+" for the columns
START="204 177"
STOP="204 205"
QUIT="204 233"
GLOW_PLUS="103 164 11 10"
GLOW_START="160 164 39 10"
GLOW_STOP="167 193 23 9"
GLOW_QUIT="165 222 25 8"
# Left of the 6 x 6 board, where the seventh column's lines and caps come.
NEW_COLUMN="345 150 20 450"
# The top-left square of the board after the widening (7 x 6 from 372, 195) and the count of
# player 1's stones.
CORNER_SQUARE="380 205 40 40"
COUNT_1="58 128 24 12"
# The whole board with its caps, 7 x 6.
BOARD="337 160 515 455"

# ---- the run ----------------------------------------------------------------------------------

start_xvfb
start_game "$GAME" "$DIR"
window=$(wait_for_window) || exit 1
echo "window $window on $DISPLAY"
xdotool windowfocus "$window" >/dev/null 2>&1

for try in $(seq 1 100); do
  shot first
  [ "$(colours first 400)" -gt 8 ] && break
  [ "$try" = 100 ] && fail "the screen was never drawn"
  sleep 0.2
done
settle s0 $GLOW_PLUS $NEW_COLUMN
keep start

hover_over s1 $PLUS $GLOW_PLUS
expect_same "the board changed on hovering" s0 s1 $NEW_COLUMN
echo "+ glows under the hand"

click
changed_from s2 s1 "a click on + did not widen the board" $NEW_COLUMN
settle s2 $NEW_COLUMN $CORNER_SQUARE
keep wider
echo "a click on + widened the board"

hover_over s3 $START $GLOW_START
expect_same "the board changed on hovering START" s2 s3 $BOARD
click
changed_from s4 s3 "a click on START showed no stones and no count" $CORNER_SQUARE $COUNT_1
settle s4 $BOARD $COUNT_1
keep game
echo "a click on START started a game: stones and counts"

hover_over s5 $QUIT $GLOW_QUIT
click
sleep 1.5
kill -0 "$GAME_PID" 2>/dev/null || fail "QUIT ended the program during a game"
shot s6
expect_same "QUIT during a game changed the board" s4 s6 $BOARD
echo "QUIT does nothing while a game runs"

hover_over s7 $STOP $GLOW_STOP
click
sleep 1
shot s8
keep stopped
expect_same "STOP changed the board" s4 s8 $BOARD
expect_same "STOP changed the stone count" s4 s8 $COUNT_1
echo "STOP leaves the board and the counts"

hover_over s9 $QUIT $GLOW_QUIT
click
wait_for_exit 10
[ "$EXIT_STATUS" = "0" ] || fail "exit status after QUIT: $EXIT_STATUS; stderr: $(cat "$WORK_DIR/game.err")"
echo "QUIT ended the program with status 0"
echo "PASS"
