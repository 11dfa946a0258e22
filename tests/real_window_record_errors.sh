#!/usr/bin/env bash
# A recording that can't be written. A target that is no regular file (a device, a named pipe
# nobody reads) or that is one of the game's data files is refused at once, before any window,
# in one line, with status 1, and the data file is untouched. A recording that fails while the
# game runs (here a limit on the size of files the game may write, as a full disk would) is
# reported on standard error and above the board when it happens; the game plays on, ends
# normally on Escape with
# status 1, and the file holds whole lines that the replay tool replays.
# --record without a file name, or --record= with an empty one, ends at once with status 2.
#
# usage: real_window_record_errors.sh ZOLBAX BUILD_DIR [ZOLBAX_REPLAY [XSHOT SHOTCHECK]]
set -u
GAME="$1"; DIR="$2"; REPLAY="${3:-$(dirname "$1")/zolbax-replay}"
XSHOT="${4:-$(dirname "$1")/tests/xshot}"; SHOTCHECK="${5:-$(dirname "$1")/tests/shotcheck}"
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

mkfifo "$WORK_DIR/pipe"
picture_sum=$(md5sum <"$DIR/data/hand.pcx")
for target in /dev/full "$WORK_DIR/pipe" data/hand.pcx; do
  case "$target" in
    data/*) reason="it is the game's data file data/hand.pcx" ;;
    *) reason="it is not a regular file" ;;
  esac
  (cd "$DIR" && exec timeout 10 "$GAME" --record "$target") >"$WORK_DIR/out" 2>"$WORK_DIR/err"
  status=$?
  [ "$status" = 1 ] || fail "--record $target: status $status, not 1: $(cat "$WORK_DIR/err")"
  want="zolbax: can't write the recording $target: $reason"
  [ "$(cat "$WORK_DIR/err")" = "$want" ] ||
    fail "--record $target: standard error is not the one line \"$want\": $(cat "$WORK_DIR/err")"
  echo "--record $target: status 1, $want"
done
[ "$(md5sum <"$DIR/data/hand.pcx")" = "$picture_sum" ] || fail "--record data/hand.pcx changed the picture"

start_xvfb
# The game may write files of 2 kB at most: its recording fails after a second or two of play.
# The shell takes its own limit back at once; the game keeps it.
trap '' XFSZ
ulimit -S -f 2
SDL_AUDIODRIVER=dummy start_game_with "$GAME" "$DIR" --record "$WORK_DIR/cut.txt"
ulimit -S -f unlimited
window=$(wait_for_window) || exit 1
xdotool windowfocus "$window" >/dev/null 2>&1
for _ in $(seq 1 100); do
  [ -s "$WORK_DIR/game.err" ] && break
  xdotool mousemove_relative -- 3 1 >/dev/null 2>&1
  sleep 0.1
done
want="zolbax: the recording $WORK_DIR/cut.txt could not be written: File too large; it holds the session up to here"
[ "$(cat "$WORK_DIR/game.err")" = "$want" ] ||
  fail "a failed recording is not reported while the game runs: $(cat "$WORK_DIR/game.err")"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended when its recording failed"
# The strip above the board says it too (for about ten seconds): there the screen is not the
# start screen's.
sleep 0.5
"$XSHOT" "$WORK_DIR/failed.png" >/dev/null || fail "no screenshot"
(cd "$DIR" && printf 'ticks 2\nscreenshot %s\n' "$WORK_DIR/start.png" | "$REPLAY" - >/dev/null) ||
  fail "the replay tool could not draw the start screen"
if "$SHOTCHECK" replay "$WORK_DIR/failed.png" "$WORK_DIR/start.png" 0 0 240 3 716 13 >/dev/null 2>&1; then
  fail "the failed recording is not said on the screen"
fi
echo "the failure shows above the board"
xdotool key Escape
wait_for_exit 10
[ "$EXIT_STATUS" = 1 ] || fail "a failed recording: status $EXIT_STATUS, not 1"
[ "$(cat "$WORK_DIR/game.err")" = "$want" ] || fail "the failure is said more than once: $(cat "$WORK_DIR/game.err")"
[ "$(tail -c 1 "$WORK_DIR/cut.txt" | od -An -c | tr -d ' ')" = '\n' ] || fail "the cut recording does not end with a whole line"
(cd "$DIR" && "$REPLAY" "$WORK_DIR/cut.txt") >"$WORK_DIR/replayed" 2>"$WORK_DIR/replay.err" ||
  fail "the cut recording does not replay: $(cat "$WORK_DIR/replay.err")"
tail -n 1 "$WORK_DIR/replayed" | grep -q '^{"exit":null' || fail "the cut recording replays to: $(tail -n 1 "$WORK_DIR/replayed")"
echo "a recording cut at 2 kB: reported while playing, status 1, $(wc -c <"$WORK_DIR/cut.txt") bytes of whole lines, replayed"
echo "PASS"
