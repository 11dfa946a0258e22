#!/usr/bin/env bash
# The computer answers in the real game's window: against the computer (the default choice),
# START, then player 1 clones from (0, 0) to (1, 1) with the real mouse. The computer's answer
# must appear on the screen, and the whole board must show what the same clicks give on the
# headless backend (zolbax-replay): every empty square empty, every stone in its owner's look.
#
# usage: real_window_computer.sh ZOLBAX_BINARY BUILD_DIR XSHOT_BINARY REPLAY_BINARY
# Needs Xvfb (xvfb), xdotool (xdotool) and xwd (x11-apps). KEEP_SHOTS=DIR keeps the screenshots.
set -u
GAME="$1"
DIR="$2"
XSHOT="$3"
REPLAY="$4"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_board_lib.sh"

# ---- what the game decides, from the headless run of the same clicks ----------------------

cat >"$WORK_DIR/same-clicks.txt" <<'SCRIPT'
tick
click 170 168
ticks 10
click 434 224
click 499 289
ticks 40
dump
SCRIPT
owners=$(cd "$DIR" && "$REPLAY" "$WORK_DIR/same-clicks.txt" | head -n 1 |
  sed -n 's/.*"owners":\[\([^]]*\)\].*/\1/p' | tr -d '"' | tr ',' ' ')
[ -n "$owners" ] || fail "the replay gave no board"
echo "expected board (rows): $owners"
read -r -a ROWS <<<"$owners"
[ "${ROWS[1]:1:1}" = 1 ] || fail "the human's clone is not in the expected board"
# owner C R: the expected owner of square (C, R).
owner() { echo "${ROWS[$2]:$1:1}"; }
# first_of P: a square "C R" whose expected owner is P.
first_of() {
  local c r
  for r in 0 1 2 3 4 5; do
    for c in 0 1 2 3 4 5; do
      [ "$(owner $c $r)" = "$1" ] && { echo "$c $r"; return 0; }
    done
  done
  fail "no stone of player $1 in the expected board"
}
changed_by_computer=0
for r in 0 1 2 3 4 5; do
  for c in 0 1 2 3 4 5; do
    case "$c $r" in "5 0" | "0 5") continue ;; esac
    [ "$(owner $c $r)" = 2 ] && changed_by_computer=1
  done
done
[ "$changed_by_computer" = 1 ] || fail "the computer has no new stone in the expected board"

# ---- the real window ---------------------------------------------------------------------

start_xvfb
start_game "$GAME" "$DIR"
window=$(wait_for_window) || exit 1
echo "window $window on $DISPLAY"
xdotool windowfocus "$window" >/dev/null 2>&1
wait_for_picture

# The empty board, with the hand away from it.
goto 170 168
settle_board empty
click
settle_board start
echo "START: the start stones stand"
goto 434 224
click
goto 499 289
click
goto 900 700
settle_board answered

read -r c1 r1 <<<"$(first_of 1)"
read -r c2 r2 <<<"$(first_of 2)"
for r in 0 1 2 3 4 5; do
  for c in 0 1 2 3 4 5; do
    case "$(owner $c $r)" in
      0) expect_same "square ($c, $r) should be empty" empty answered $(square_rect $c $r) ;;
      1) expect_stone_like "square ($c, $r) should hold player 1's stone" answered $c $r $c1 $r1 ;;
      2) expect_stone_like "square ($c, $r) should hold player 2's stone" answered $c $r $c2 $r2 ;;
    esac
  done
done
# The two looks must differ, or the checks above could not tell the players apart.
if same_at answered $(middle_at $c1 $r1) answered $(middle_at $c2 $r2) 30 30; then
  fail "player 1's and player 2's stones look alike"
fi
echo "the computer answered: the board on the screen is the board the game decided"

escape_and_expect_status_zero "$window"
echo "PASS"
