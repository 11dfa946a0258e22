#!/usr/bin/env bash
# The command line and the window: --help, --version and wrong options; --window shows the
# picture 1:1 in a 1024 x 768 window in the middle of the screen and scales it with its aspect
# kept when the window is resized; Alt+Enter switches to full screen and back, without a window
# manager, and the mouse still drives the hand afterwards.
#
# usage: real_window_options.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY
# KEEP_SHOTS=DIR keeps the screenshots.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

keep_shots() {
  if [ -n "${KEEP_SHOTS:-}" ]; then mkdir -p "$KEEP_SHOTS"; cp "$WORK_DIR"/*.png "$KEEP_SHOTS"/ 2>/dev/null; fi
  return 0
}
trap 'keep_shots; cleanup' EXIT

# ---- the command line, no window needed ---------------------------------------------------

"$GAME" --help >"$WORK_DIR/help.out" 2>"$WORK_DIR/help.err" || fail "--help did not end with status 0"
[ -s "$WORK_DIR/help.err" ] && fail "--help wrote to standard error"
for want in "--window" "--no-sound" "--record FILE" "--help" "--version" "Escape" "Right arrow" "Alt+Enter"; do
  grep -q -- "$want" "$WORK_DIR/help.out" || fail "the usage does not mention $want"
done
version=$("$GAME" --version) || fail "--version did not end with status 0"
echo "$version" | grep -q '^zolbax [0-9][0-9.]*$' || fail "--version printed: $version"
echo "--help and --version: $version"

for args in "--bogus" "-x" "extra" "--record" "--window --fullscreen"; do
  status=0
  # shellcheck disable=SC2086
  "$GAME" $args >"$WORK_DIR/wrong.out" 2>"$WORK_DIR/wrong.err" || status=$?
  [ "$status" = 2 ] || fail "'$args' ended with status $status, not 2"
  [ -s "$WORK_DIR/wrong.out" ] && fail "'$args' wrote to standard output"
  grep -q "^Usage: zolbax" "$WORK_DIR/wrong.err" || fail "'$args' did not print the usage to standard error"
done
echo "wrong options end with the usage on standard error and status 2"

# ---- --window on a 1280 x 1024 screen ------------------------------------------------------

start_xvfb 1280x1024
reference_picture reference
start_game_with "$GAME" "$DIR" --window
wait_for_window >/dev/null || exit 1
wait_drawn window
window=$(game_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1
geometry=$(window_geometry "$window")
echo "window geometry: $geometry"
[ "$geometry" = "128 128 1024 768" ] || fail "--window did not make a 1024 x 768 window in the middle: $geometry"
"$SHOTCHECK" scaled "$WORK_DIR/window.png" "$WORK_DIR/reference.png" 128 128 1024 768 95 ||
  fail "the window does not show the picture 1:1"

# The mouse is the game's while the window has the focus: the pointer can't leave the window.
xdotool mousemove 5 5
sleep 0.3
read -r mx my <<<"$(xdotool getmouselocation --shell | awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END {print x, y}')"
[ "$mx" -ge 128 ] && [ "$mx" -lt 1152 ] && [ "$my" -ge 128 ] && [ "$my" -lt 896 ] ||
  fail "the pointer left the window: $mx, $my"
echo "the pointer stays in the window ($mx, $my)"

# Resized to 800 x 400: the picture is 533 x 400 in the middle of it.
xdotool windowsize "$window" 800 400
sleep 1
shot resized >/dev/null
read -r rx ry rw rh <<<"$(picture_rect 800 400)"
"$SHOTCHECK" scaled "$WORK_DIR/resized.png" "$WORK_DIR/reference.png" $((128 + rx)) $((128 + ry)) "$rw" "$rh" 85 ||
  fail "the resized window does not show the whole picture at $rw x $rh"
echo "resized to 800 x 400, the window shows the picture at $rw x $rh"

# Alt+Enter: full screen, covering the screen, the picture letterboxed.
xdotool key alt+Return
sleep 1.5
window=$(game_window) || exit 1
geometry=$(window_geometry "$window")
[ "$geometry" = "0 0 1280 1024" ] || fail "Alt+Enter did not make the window full screen: $geometry"
wait_drawn full
read -r PX PY PW PH <<<"$(picture_rect 1280 1024)"
"$SHOTCHECK" bars "$WORK_DIR/full.png" "$PX" "$PY" "$PW" "$PH" >/dev/null || fail "light outside the picture in full screen"
"$SHOTCHECK" scaled "$WORK_DIR/full.png" "$WORK_DIR/reference.png" "$PX" "$PY" "$PW" "$PH" ||
  fail "full screen does not show the whole picture"
echo "Alt+Enter: full screen, the picture letterboxed"

# Alt+Enter again: a 1024 x 768 window, and the mouse still moves the hand.
xdotool key alt+Return
sleep 1.5
window=$(game_window) || exit 1
geometry=$(window_geometry "$window")
[ "$geometry" = "128 128 1024 768" ] || fail "the second Alt+Enter did not bring the window back: $geometry"
shot before-move >/dev/null
move -1600 -1600 4
sleep 0.5
shot after-move >/dev/null
"$SHOTCHECK" same "$WORK_DIR/before-move.png" "$WORK_DIR/after-move.png" 128 128 70 44 >/dev/null &&
  fail "the hand did not come to the window's top-left corner after switching"
echo "Alt+Enter again: back in the window, and the hand follows the mouse"

escape_and_expect_status_zero "$window"
echo "PASS"
