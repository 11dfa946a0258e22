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

. "$(dirname "$0")/real_window_board_lib.sh"

# ---- the run ---------------------------------------------------------------------------------

start_xvfb
start_game "$GAME" "$DIR"
window=$(wait_for_window) || exit 1
echo "window $window on $DISPLAY"
xdotool windowfocus "$window" >/dev/null 2>&1

wait_for_picture

# Two humans (the upper face), so that no computer moves in between; the board is drawn again.
goto 990 380
click
settle_board empty
# START: the four start stones grow in.
goto 170 168
click
settle_board start
expect_changed "no stone of player 1 at (0, 0) after START" empty start $(square_rect 0 0)
expect_changed "no stone of player 2 at (5, 0) after START" empty start $(square_rect 5 0)
expect_stone_like "the start stones of player 1 differ" start 0 0 5 5
expect_stone_like "the start stones of player 2 differ" start 5 0 0 5
echo "START: the four start stones stand in the corners"

# Player 1 selects (0, 0): its targets light up.
goto 434 224
click
settle_board marked
expect_changed "no clone mark on (1, 1)" start marked $(square_rect 1 1)
expect_changed "no jump mark on (2, 2)" start marked $(square_rect 2 2)
expect_same "a mark three squares away" start marked $(square_rect 3 3)
# ... and clones to (1, 1).
goto 499 289
click
goto 900 700
settle_board cloned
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
settle_board jumped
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
