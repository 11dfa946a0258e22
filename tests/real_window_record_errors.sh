#!/usr/bin/env bash
# A recording that can't be written: the game, started with --record /dev/full (a device that
# takes nothing), plays and ends normally on Escape, then says in one line on standard error
# that the recording was not written, naming the file and the reason, and ends with status 1.
# --record without a file name, or --record= with an empty one, ends at once with status 2.
#
# usage: real_window_record_errors.sh ZOLBAX BUILD_DIR
set -u
GAME="$1"; DIR="$2"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

for args in "--record" "--record=" "--window --record="; do
  # shellcheck disable=SC2086
  (cd "$DIR" && exec "$GAME" $args) >"$WORK_DIR/out" 2>"$WORK_DIR/err"
  status=$?
  [ "$status" = 2 ] || fail "zolbax $args: status $status, not 2"
  [ "$(head -n 1 "$WORK_DIR/err")" = "zolbax: --record needs the name of a file" ] ||
    fail "zolbax $args: standard error begins: $(head -n 1 "$WORK_DIR/err")"
  echo "zolbax $args: status 2, $(head -n 1 "$WORK_DIR/err")"
done

start_xvfb
SDL_AUDIODRIVER=dummy start_game_with "$GAME" "$DIR" --record /dev/full
window=$(wait_for_window) || exit 1
sleep 1
xdotool windowfocus "$window" >/dev/null 2>&1
xdotool key Escape
wait_for_exit 10
[ "$EXIT_STATUS" = 1 ] || fail "--record /dev/full: status $EXIT_STATUS, not 1; stderr: $(cat "$WORK_DIR/game.err")"
want="zolbax: the recording /dev/full could not be written: No space left on device"
[ "$(cat "$WORK_DIR/game.err")" = "$want" ] ||
  fail "--record /dev/full: standard error is not the one line \"$want\": $(cat "$WORK_DIR/game.err")"
echo "--record /dev/full: status 1, $(cat "$WORK_DIR/game.err")"
echo "PASS"
