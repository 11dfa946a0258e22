#!/usr/bin/env bash
# The real game in a real window: it starts, shows its picture, plays its music, and ends
# with status 0 when Escape is pressed.
# usage: real_window.sh ZOLBAX_BINARY BUILD_DIR XSHOT_BINARY
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"
. "$(dirname "$0")/xvfb_lib.sh"

start_xvfb
start_game "$GAME" "$DIR"
window=$(wait_for_window) || exit 1
echo "window $window"

# Let the first ticks compose the screen and the music play a while.
sleep 4
shot="$WORK_DIR/start.png"
colours=$("$XSHOT" "$shot" | awk '/^colours/ {print $2}')
[ -n "$colours" ] || fail "no screenshot"
echo "screenshot colours: $colours"
[ "$colours" -ge 64 ] || fail "the screen looks blank ($colours colours)"
[ -n "${KEEP_SHOT:-}" ] && cp "$shot" "$KEEP_SHOT"

# The music reaches the disk audio driver's file: not silence.
if [ -s "$WORK_DIR/audio.raw" ]; then
  loud=$(od -An -v -td2 -w2 "$WORK_DIR/audio.raw" | awk '{ if ($1 > 300 || $1 < -300) n++ } END { print n + 0 }')
  echo "audible sample frames: $loud"
  [ "$loud" -ge 1000 ] || fail "the mixed output holds no music"
else
  fail "no mixed audio was written"
fi

escape_and_expect_status_zero "$window"
echo "PASS"
