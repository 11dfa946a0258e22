# Shared by the real-window tests that play on the 6 x 6 board: X dumps compared rectangle by
# rectangle, the board's squares, the hand moved with relative steps, clicks, and waiting until
# the board comes to rest. Source it after xvfb_lib.sh; it sets its own exit traps.
# Needs xwd (x11-apps) and xdotool; $XSHOT names the screenshot tool.

command -v xwd >/dev/null || fail "xwd is missing (Debian package x11-apps)"
command -v xdotool >/dev/null || fail "xdotool is missing"

# ---- screenshots and rectangles ------------------------------------------------------------

# shot NAME: dumps the screen into $WORK_DIR/NAME.xwd and writes NAME.png beside it.
shot() {
  xwd -root -silent >"$WORK_DIR/$1.xwd" || fail "xwd could not read the screen"
  "$XSHOT" "$WORK_DIR/$1.png" >/dev/null || fail "xshot could not read the screen"
}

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

# settle_board NAME: waits until two dumps in a row agree over the board and keeps the last as
# NAME (the shared settle, with the board's rectangle).
settle_board() { SETTLE_PAUSE=0.3 settle "$1" 370 160 460 460; }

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

# Waits until the game has composed its screen.
wait_for_picture() {
  local try colours
  for try in $(seq 1 100); do
    colours=$("$XSHOT" "$WORK_DIR/first.png" | awk '/^colours/ {print $2}')
    [ "${colours:-0}" -ge 64 ] && return 0
    sleep 0.2
  done
  fail "the screen was never drawn"
}
