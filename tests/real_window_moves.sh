#!/usr/bin/env bash
# Moves in the real game's window, made with the real mouse: two humans are chosen, START
# pressed, player 1 clones from (0, 0) to (1, 1) and player 2 jumps from (5, 0) to (3, 1).
# The screenshots must show the new stones where they belong, the jump's source empty again
# and nothing left behind where the stone flew; Escape still ends the game with status 0.
#
# usage: real_window_moves.sh ZOLBAX_BINARY BUILD_DIR XSHOT_BINARY
# Needs Xvfb (xvfb), xdotool (xdotool) and xwd (x11-apps). KEEP_SHOTS=DIR keeps the
# screenshots (X window dumps and PNGs).
set -u
GAME="$1"
DIR="$2"
XSHOT="$3"
. "$(dirname "$0")/xvfb_lib.sh"

command -v xwd >/dev/null || fail "xwd is missing (Debian package x11-apps)"
command -v xdotool >/dev/null || fail "xdotool is missing"

# ---- screenshots and rectangles ------------------------------------------------------------

# shot NAME: dumps the screen into $WORK_DIR/NAME.xwd and writes NAME.png beside it.
shot() {
  xwd -root -silent >"$WORK_DIR/$1.xwd" || fail "xwd could not read the screen"
  "$XSHOT" "$WORK_DIR/$1.png" >/dev/null || fail "xshot could not read the screen"
}

read_layout() {
  set -- $(od -An -v -tu4 --endian=big -N 100 "$WORK_DIR/$1.xwd")
  XWD_HEADER=$1
  XWD_BPP=${12}
  XWD_LINE=${13}
  XWD_COLOURS=${20}
  [ "$XWD_BPP" -ge 8 ] || fail "unexpected dump layout: $XWD_BPP bits per pixel"
}

# same_at A XA YA B XB YB W H: true when the W x H rectangle at (XA, YA) of dump A equals the
# one at (XB, YB) of dump B. One cmp over the band of rows; only differences that fall inside
# the rectangle's columns count.
same_at() {
  local a="$WORK_DIR/$1.xwd" xa=$2 ya=$3 b="$WORK_DIR/$4.xwd" xb=$5 yb=$6 w=$7 h=$8
  read_layout "$1"
  local base=$((XWD_HEADER + XWD_COLOURS * 12)) bytes=$((XWD_BPP / 8))
  local at=$((base + ya * XWD_LINE + xa * bytes)) bt=$((base + yb * XWD_LINE + xb * bytes))
  cmp -l -i "$at:$bt" -n $(((h - 1) * XWD_LINE + w * bytes)) "$a" "$b" 2>/dev/null |
    awk -v line="$XWD_LINE" -v width=$((w * bytes)) '($1 - 1) % line < width { found = 1; exit } END { exit found }'
}
# same A B X Y W H: the same rectangle in two dumps.
same() { same_at "$1" "$3" "$4" "$2" "$3" "$4" "$5" "$6"; }

# The 6 x 6 board: square (c, r) has x = 407 + 65c, y = 197 + 65r.
sq_x() { echo $((407 + 65 * $1)); }
sq_y() { echo $((197 + 65 * $1)); }
# The 50 x 50 under a stone, and the stone's opaque middle (30 x 30).
square_rect() { echo "$(sq_x "$1") $(sq_y "$2") 50 50"; }
middle_at() { echo "$(($(sq_x "$1") + 10)) $(($(sq_y "$2") + 10))"; }

expect_same() {  # MESSAGE A B X Y W H
  same "$2" "$3" "$4" "$5" "$6" "$7" || fail "$1 (rectangle $4 $5 $6 $7, $2 against $3)"
}
expect_changed() {
  same "$2" "$3" "$4" "$5" "$6" "$7" && fail "$1 (rectangle $4 $5 $6 $7, $2 against $3)"
  return 0
}
# expect_stone_like MESSAGE DUMP C R C2 R2: the middle of square (C, R) shows the same stone as
# the middle of square (C2, R2).
expect_stone_like() {
  same_at "$2" $(middle_at "$3" "$4") "$2" $(middle_at "$5" "$6") 30 30 || fail "$1"
}

# ---- the hand --------------------------------------------------------------------------------

# The game reads the mouse as relative movement; the hand starts in the middle of the screen.
HX=512
HY=384
# goto X Y: moves the hand there in steps of at most 60 pixels.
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
  HX=$1
  HY=$2
  sleep 0.2
}
# A click counts on the release; the press must last at least one tick.
click() {
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.2
}

# settle NAME: waits until two dumps in a row agree over the board and keeps the last as NAME.
settle() {
  local name=$1
  shot "$name.a"
  for _ in $(seq 1 50); do
    sleep 0.3
    shot "$name"
    same "$name.a" "$name" 370 160 460 460 && return 0
    mv "$WORK_DIR/$name.xwd" "$WORK_DIR/$name.a.xwd"
  done
  fail "the board never came to rest"
}

keep_shots() {
  if [ -n "${KEEP_SHOTS:-}" ]; then
    mkdir -p "$KEEP_SHOTS"
    cp "$WORK_DIR"/*.xwd "$WORK_DIR"/*.png "$KEEP_SHOTS"/ 2>/dev/null
  fi
  return 0
}
stop_all() {
  keep_shots
  cleanup
}
trap stop_all EXIT
# A timeout or an interrupt still ends the game and the X server.
trap 'exit 143' TERM INT HUP

# ---- the run ---------------------------------------------------------------------------------

start_xvfb
start_game "$GAME" "$DIR"
window=$(wait_for_window) || exit 1
echo "window $window on $DISPLAY"
xdotool windowfocus "$window" >/dev/null 2>&1

for try in $(seq 1 100); do
  colours=$("$XSHOT" "$WORK_DIR/first.png" | awk '/^colours/ {print $2}')
  [ "${colours:-0}" -ge 64 ] && break
  [ "$try" = 100 ] && fail "the screen was never drawn"
  sleep 0.2
done

# Two humans (the upper face), so that no computer moves in between; the board is drawn again.
goto 990 380
click
settle empty
# START: the four start stones grow in.
goto 170 168
click
settle start
expect_changed "no stone of player 1 at (0, 0) after START" empty start $(square_rect 0 0)
expect_changed "no stone of player 2 at (5, 0) after START" empty start $(square_rect 5 0)
expect_stone_like "the start stones of player 1 differ" start 0 0 5 5
expect_stone_like "the start stones of player 2 differ" start 5 0 0 5
echo "START: the four start stones stand in the corners"

# Player 1 selects (0, 0): its targets light up.
goto 434 224
click
settle marked
expect_changed "no clone mark on (1, 1)" start marked $(square_rect 1 1)
expect_changed "no jump mark on (2, 2)" start marked $(square_rect 2 2)
expect_same "a mark three squares away" start marked $(square_rect 3 3)
# ... and clones to (1, 1).
goto 499 289
click
goto 900 700
settle cloned
expect_stone_like "no stone of player 1 on (1, 1) after the clone" cloned 1 1 0 0
expect_same "the source of the clone changed" start cloned $(square_rect 0 0)
expect_same "a mark was left on (2, 2)" empty cloned $(square_rect 2 2)
expect_same "a mark was left on (1, 0)" empty cloned $(square_rect 1 0)
echo "clone: player 1's new stone stands on (1, 1) and the marks are gone"

# Player 2 jumps from (5, 0) to (3, 1), two columns and one row.
goto 759 224
click
goto 629 289
click
goto 900 700
settle jumped
expect_stone_like "no stone of player 2 on (3, 1) after the jump" jumped 3 1 0 5
expect_same "the jump's source is not empty again" empty jumped $(square_rect 5 0)
expect_same "the flight left something on (4, 0)" empty jumped $(square_rect 4 0)
expect_same "the flight left something on (4, 1)" empty jumped $(square_rect 4 1)
expect_same "the flight left something on (5, 1)" empty jumped $(square_rect 5 1)
expect_stone_like "player 1's stone on (1, 1) changed" jumped 1 1 0 0
expect_stone_like "player 1's stone on (0, 0) changed" jumped 0 0 5 5
echo "jump: player 2's stone flew from (5, 0) to (3, 1) and left nothing behind"

escape_and_expect_status_zero "$window"
echo "PASS"
