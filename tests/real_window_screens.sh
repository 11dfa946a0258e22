#!/usr/bin/env bash
# The full-screen game on a screen that is not 1024 x 768, without a window manager: the window
# covers the whole screen, shows the whole picture scaled to fit with its aspect kept and
# centred between black bars, and the hand reaches all four corners of the picture.
#
# usage: real_window_screens.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY WxH
# KEEP_SHOTS=DIR keeps the screenshots.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"; SCREEN="$6"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

SW=${SCREEN%x*}
SH=${SCREEN#*x}
read -r PX PY PW PH <<<"$(picture_rect "$SW" "$SH")"
echo "screen $SW x $SH: the picture should fill $PW x $PH at $PX, $PY"

keep_shots() {
  if [ -n "${KEEP_SHOTS:-}" ]; then mkdir -p "$KEEP_SHOTS"; cp "$WORK_DIR"/*.png "$KEEP_SHOTS"/ 2>/dev/null; fi
  return 0
}
trap 'keep_shots; cleanup' EXIT

# screen_box GX GY GW GH: the part of the screen that shows the picture's rectangle, one pixel
# wider on each side for the smoothing of the scaled picture, kept inside the picture.
screen_box() {
  local x0=$((PX + $1 * PW / 1024 - 1)) y0=$((PY + $2 * PH / 768 - 1))
  local x1=$((PX + (($1 + $3) * PW + 1023) / 1024 + 1)) y1=$((PY + (($2 + $4) * PH + 767) / 768 + 1))
  [ $x0 -lt $PX ] && x0=$PX
  [ $y0 -lt $PY ] && y0=$PY
  [ $x1 -gt $((PX + PW)) ] && x1=$((PX + PW))
  [ $y1 -gt $((PY + PH)) ] && y1=$((PY + PH))
  echo "$x0 $y0 $((x1 - x0)) $((y1 - y0))"
}

# settle NAME BOX: takes screenshots until two in a row agree on BOX; keeps the last as NAME.
settle() {
  local name=$1; shift
  shot "$name.a" >/dev/null
  for _ in $(seq 1 40); do
    sleep 0.25
    shot "$name" >/dev/null
    "$SHOTCHECK" same "$WORK_DIR/$name.a.png" "$WORK_DIR/$name.png" "$@" >/dev/null && return 0
    mv "$WORK_DIR/$name.png" "$WORK_DIR/$name.a.png"
  done
  fail "the screen never came to rest at $*"
}

start_xvfb "$SCREEN"
start_game_with "$GAME" "$DIR"
wait_for_window >/dev/null || exit 1
wait_drawn start
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1

geometry=$(window_geometry "$window")
echo "window geometry: $geometry"
[ "$geometry" = "0 0 $SW $SH" ] || fail "the window does not cover the screen: $geometry"
reference_picture reference
"$SHOTCHECK" bars "$WORK_DIR/start.png" "$PX" "$PY" "$PW" "$PH" || fail "light outside the letterboxed picture"
"$SHOTCHECK" scaled "$WORK_DIR/start.png" "$WORK_DIR/reference.png" "$PX" "$PY" "$PW" "$PH" ||
  fail "the screen does not show the whole picture scaled to $PW x $PH at $PX, $PY"
echo "the whole picture is shown, letterboxed"

# The hand's box in each corner of the picture, cut by the picture's edges.
TL=$(screen_box 0 0 70 44)
TR=$(screen_box 1014 0 10 44)
BR=$(screen_box 1014 758 10 10)
BL=$(screen_box 0 758 70 10)
settle s0 $TL
settle s0 $TR
settle s0 $BR
settle s0 $BL

corner() {  # corner NAME DX DY BOX: moves the hand there and finds it in BOX
  local name=$1 dx=$2 dy=$3; shift 3
  move "$dx" "$dy" 4
  settle "$name" "$@"
  "$SHOTCHECK" same "$WORK_DIR/s0.png" "$WORK_DIR/$name.png" "$@" >/dev/null &&
    fail "no hand in the $name corner (box $*)"
  "$SHOTCHECK" bars "$WORK_DIR/$name.png" "$PX" "$PY" "$PW" "$PH" >/dev/null ||
    fail "the hand in the $name corner shows outside the picture"
  echo "the hand reaches the $name corner"
}
corner top-left -1600 -1600 $TL
corner top-right 1600 0 $TR
corner bottom-right 0 1600 $BR
corner bottom-left -1600 0 $BL

# Back in the middle: every corner looks as it did before the hand came.
move 512 -384 2
settle back $BL
for box in "$TL" "$TR" "$BR" "$BL"; do
  "$SHOTCHECK" same "$WORK_DIR/s0.png" "$WORK_DIR/back.png" $box >/dev/null ||
    fail "a corner did not come back as it was once the hand left (box $box)"
done
echo "each corner is clean again once the hand has left"

escape_and_expect_status_zero "$window"
echo "PASS"
