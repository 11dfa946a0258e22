#!/usr/bin/env bash
# The hand cursor in the real game's window: it follows the mouse step by step, leaves no
# trace where it was, stops in the bottom-right corner cut by the screen edges, and Escape
# still ends the game with status 0.
#
# usage: real_window_cursor.sh ZOLBAX_BINARY BUILD_DIR [XSHOT_BINARY]
# Needs Xvfb (xvfb), xdotool (xdotool) and xwd (x11-apps). KEEP_SHOTS=DIR keeps the
# screenshots.
#
# Screenshots are X window dumps of the root window; the script compares rectangles of them
# byte for byte. What lies under a rectangle is known from a screenshot taken while the hand
# was far away from it; the hand must change it on arrival and give it back exactly on leaving.
set -u
GAME="$1"
DIR="$2"
. "$(dirname "$0")/xvfb_lib.sh"

command -v xwd >/dev/null || fail "xwd is missing (Debian package x11-apps)"
command -v xdotool >/dev/null || fail "xdotool is missing"

# Its steps are slow: the hand must be seen at every stop.
MOVE_PAUSE=0.1

# ---- screenshots and rectangles ------------------------------------------------------------

SHOT_N=0
# shot NAME: dumps the screen into $WORK_DIR/NAME.xwd.
shot() {
  xwd -root -silent >"$WORK_DIR/$1.xwd" || fail "xwd could not read the screen"
  SHOT_N=$((SHOT_N + 1))
}

# The hand box at (x, y): 70 x 44, cut at the screen edges.
box() {
  local x=$1 y=$2 w=70 h=44
  [ $((x + w)) -gt 1024 ] && w=$((1024 - x))
  [ $((y + h)) -gt 768 ] && h=$((768 - y))
  echo "$x $y $w $h"
}

# The one-pixel frame around the hand box at (x, y), as four rectangles.
frame() {
  local x=$1 y=$2
  echo "$((x - 1)) $((y - 1)) 72 1"
  echo "$((x - 1)) $((y + 44)) 72 1"
  echo "$((x - 1)) $y 1 44"
  echo "$((x + 70)) $y 1 44"
}
expect_same() {  # MESSAGE A B RECT...
  local msg=$1 a=$2 b=$3
  shift 3
  same "$a" "$b" "$@" || fail "$msg (rectangle $*, $a against $b)"
}
expect_changed() {
  local msg=$1 a=$2 b=$3
  shift 3
  same "$a" "$b" "$@" && fail "$msg (rectangle $*, $a against $b)"
  return 0
}

# The hand is at (x, y) in dump NOW, where dump BEFORE showed it elsewhere: the box changed
# and the frame around it did not.
expect_hand_at() {
  local x=$1 y=$2 before=$3 now=$4
  expect_changed "no hand at $x, $y" "$before" "$now" $(box "$x" "$y")
  while read -r r; do
    expect_same "the hand at $x, $y reaches out of its box" "$before" "$now" $r
  done < <(frame "$x" "$y")
}

# KEEP_SHOTS=DIR: the dumps are copied there whichever way the run ends.
keep_shots() {
  if [ -n "${KEEP_SHOTS:-}" ]; then
    mkdir -p "$KEEP_SHOTS"
    cp "$WORK_DIR"/*.xwd "$KEEP_SHOTS"/ 2>/dev/null
  fi
  return 0
}
stop_all() {
  keep_shots
  cleanup
}
trap stop_all EXIT

# ---- the run ----------------------------------------------------------------------------------

start_xvfb
start_game "$GAME" "$DIR"
window=$(wait_for_window) || exit 1
echo "window $window on $DISPLAY"
xdotool windowfocus "$window" >/dev/null 2>&1

# The hand starts at 512, 384. The stops lie on the board, far enough apart that no two
# hand boxes overlap: A up and right, B down and left, A again, then the corner.
P0x=512 P0y=384
Ax=662 Ay=234
Bx=362 By=484

# The first tick composes the screen: wait until its middle row shows many colours.
for try in $(seq 1 100); do
  shot first
  [ "$(colours first 400)" -gt 8 ] && break
  [ "$try" = 100 ] && fail "the screen was never drawn"
  sleep 0.2
done
settle s0 $(box $P0x $P0y) $(box $Ax $Ay) $(box $Bx $By)

move $((Ax - P0x)) $((Ay - P0y)) 3
settle s1 $(box $P0x $P0y) $(box $Ax $Ay)
expect_hand_at $Ax $Ay s0 s1
expect_changed "the hand did not leave its start" s0 s1 $(box $P0x $P0y)
echo "the hand followed the mouse to $Ax, $Ay"

move $((Bx - Ax)) $((By - Ay)) 5
settle s2 $(box $Ax $Ay) $(box $Bx $By)
expect_hand_at $Bx $By s0 s2
expect_same "the hand left a trace at $Ax, $Ay" s0 s2 $(box $Ax $Ay)
expect_same "the start place changed after the hand had left it" s1 s2 $(box $P0x $P0y)
echo "the hand followed the mouse to $Bx, $By and left no trace at $Ax, $Ay"

move $((Ax - Bx)) $((Ay - By)) 4
settle s3 $(box $Ax $Ay) $(box $Bx $By)
expect_same "the hand back at $Ax, $Ay does not look as it did there before" s1 s3 $(box $Ax $Ay)
expect_same "the hand left a trace at $Bx, $By" s0 s3 $(box $Bx $By)
echo "back at $Ax, $Ay the hand looks as before, and $Bx, $By is clean"

# Far past the bottom-right corner: the hand stops at 1014, 758 with 10 x 10 of it on screen.
move 1200 1200 2
settle s4 $(box $Ax $Ay) 1004 748 20 20
expect_changed "no hand in the bottom-right corner" s3 s4 1014 758 10 10
expect_same "the hand in the corner reaches past its box" s3 s4 1004 748 10 20
expect_same "the hand in the corner reaches past its box" s3 s4 1004 748 20 10
expect_same "the hand left a trace at $Ax, $Ay" s0 s4 $(box $Ax $Ay)
echo "the hand stops in the bottom-right corner"

# Back onto the board: the corner is given back exactly.
move -500 -400 2
settle s5 1004 748 20 20
expect_same "the hand left a trace in the corner" s3 s5 1014 758 10 10
echo "the corner is clean again"

escape_and_expect_status_zero "$window"
echo "screenshots taken: $SHOT_N"
echo "PASS"
