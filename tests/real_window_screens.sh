#!/usr/bin/env bash
# The full-screen game on a screen of any size, without a window manager or (with `wm`) under
# a real one: the window covers the whole screen, shows the whole picture scaled to fit with
# its aspect kept and centred between black bars, and the hand reaches all four corners of the
# picture. The window is titled "Zolbax" and carries the forged icon. Under the window manager,
# Alt+Enter makes a 1024 x 768 window and a second one full screen again, where everything above
# holds once more.
#
# usage: real_window_screens.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY WxH [wm]
# KEEP_SHOTS=DIR keeps the screenshots.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"; SCREEN="$6"; WM="${7:-}"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

SW=${SCREEN%x*}
SH=${SCREEN#*x}
read -r PX PY PW PH <<<"$(picture_rect "$SW" "$SH")"
echo "screen $SW x $SH${WM:+ with a window manager}: the picture should fill $PW x $PH at $PX, $PY"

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
[ "$WM" = wm ] && start_wm
start_game_with "$GAME" "$DIR"
wait_for_window >/dev/null || exit 1
wait_drawn start
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1
check_title_and_icon "$window" "$DIR/generated/window_icon.h"
reference_picture reference

# The hand's box in each corner of the picture, cut by the picture's edges.
TL=$(screen_box 0 0 70 44)
TR=$(screen_box 1014 0 10 44)
BR=$(screen_box 1014 758 10 10)
BL=$(screen_box 0 758 70 10)

# full_screen_holds NAME [corners]: the window covers the screen and shows the whole picture;
# with `corners`, the hand also reaches every corner and leaves it clean, and the mouse ends in
# the middle of the picture.
full_screen_holds() {
  local name=$1 geometry
  window=$(game_window) || exit 1
  geometry=$(window_geometry "$window")
  echo "window geometry: $geometry"
  [ "$geometry" = "0 0 $SW $SH" ] || fail "$name: the window does not cover the screen: $geometry"
  if [ "$WM" = wm ]; then
    xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN ||
      fail "$name: the window manager does not hold the window full screen: $(xprop -id "$window" _NET_WM_STATE)"
  fi
  wait_drawn "$name"
  "$SHOTCHECK" bars "$WORK_DIR/$name.png" "$PX" "$PY" "$PW" "$PH" || fail "$name: light outside the letterboxed picture"
  "$SHOTCHECK" scaled "$WORK_DIR/$name.png" "$WORK_DIR/reference.png" "$PX" "$PY" "$PW" "$PH" ||
    fail "$name: the screen does not show the whole picture scaled to $PW x $PH at $PX, $PY"
  echo "$name: the whole picture is shown, letterboxed"
  [ "${2:-}" = corners ] || return 0

  local base="$name-s0"
  settle "$base" $TL
  settle "$base" $TR
  settle "$base" $BR
  settle "$base" $BL
  corner "$name-top-left" -1600 -1600 $TL
  corner "$name-top-right" 1600 0 $TR
  corner "$name-bottom-right" 0 1600 $BR
  corner "$name-bottom-left" -1600 0 $BL

  # Back in the middle: every corner looks as it did before the hand came.
  move 512 -384 2
  settle "$name-back" $BL
  for box in "$TL" "$TR" "$BR" "$BL"; do
    "$SHOTCHECK" same "$WORK_DIR/$base.png" "$WORK_DIR/$name-back.png" $box >/dev/null ||
      fail "$name: a corner did not come back as it was once the hand left (box $box)"
  done
  echo "$name: each corner is clean again once the hand has left"
}

corner() {  # corner NAME DX DY BOX: moves the hand there and finds it in BOX
  local name=$1 dx=$2 dy=$3; shift 3
  move "$dx" "$dy" 4
  settle "$name" "$@"
  "$SHOTCHECK" same "$WORK_DIR/$base.png" "$WORK_DIR/$name.png" "$@" >/dev/null &&
    fail "no hand in the $name corner (box $*)"
  "$SHOTCHECK" bars "$WORK_DIR/$name.png" "$PX" "$PY" "$PW" "$PH" >/dev/null ||
    fail "the hand in the $name corner shows outside the picture"
  echo "the hand reaches the $name corner"
}

# wait_geometry W H: waits until the game's window (made anew by Alt+Enter) is W x H; prints
# its "X Y W H".
wait_geometry() {
  local g=""
  for _ in $(seq 1 50); do
    window=$(game_window) || exit 1
    g=$(window_geometry "$window")
    [ "${g#* * }" = "$1 $2" ] && { echo "$g"; return 0; }
    sleep 0.1
  done
  fail "the window never became $1 x $2: $g"
}

# Under the window manager the hand's walk is made once, after the round trip through a window.
if [ "$WM" = wm ]; then full_screen_holds full; else full_screen_holds full corners; fi

if [ "$WM" = wm ]; then
  xdotool key alt+Return
  geometry=$(wait_geometry 1024 768) || exit 1
  echo "Alt+Enter: a window at $geometry"
  sleep 0.5
  window=$(game_window) || exit 1
  xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN &&
    fail "Alt+Enter: the window is still held full screen"
  check_title_and_icon "$window" "$DIR/generated/window_icon.h"
  # Where the picture is on the screen: xdotool counts the window manager's frame in a
  # reparented window's position, xwininfo gives the absolute place of the window itself.
  read -r wx wy <<<"$(xwininfo -id "$window" | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2} END {print x + 0, y + 0}')"
  echo "the window's picture is at $wx, $wy on the screen"
  wait_drawn windowed
  # A window inside the screen shows the picture 1:1; on a screen no larger than the window,
  # the window manager may push part of it off the screen.
  if [ $((wx + 1024)) -le "$SW" ] && [ $((wy + 768)) -le "$SH" ]; then
    "$SHOTCHECK" scaled "$WORK_DIR/windowed.png" "$WORK_DIR/reference.png" "$wx" "$wy" 1024 768 ||
      fail "the window does not show the picture 1:1"
  fi

  xdotool key alt+Return
  geometry=$(wait_geometry "$SW" "$SH") || exit 1
  echo "Alt+Enter again: $geometry"
  window=$(game_window) || exit 1
  xdotool windowfocus "$window" >/dev/null 2>&1
  full_screen_holds again corners
fi

escape_and_expect_status_zero "$window"
echo "PASS"
