#!/usr/bin/env bash
# Without a sound device the game plays on silently after one warning line on standard error,
# and nothing else there, whichever drivers SDL tries;
# with --no-sound it opens no device and says nothing. Either way it shows its picture and ends
# with status 0 on Escape.
#
# usage: real_window_sound.sh ZOLBAX BUILD_DIR
set -u
GAME="$1"; DIR="$2"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

start_xvfb

# case NAME DRIVER DISKFILE WARNINGS [ARGS...]: runs the game with that audio driver and
# expects WARNINGS lines on standard error, each about the missing sound device ("0-1": none
# where a device opens, the one line where none does; never the sound libraries' own chatter).
run_case() {
  local name=$1 driver=$2 diskfile=$3 warnings=$4
  shift 4
  SDL_AUDIODRIVER="$driver" SDL_DISKAUDIOFILE="$diskfile" start_game_with "$GAME" "$DIR" "$@"
  local window
  window=$(wait_for_window) || exit 1
  sleep 2
  kill -0 "$GAME_PID" 2>/dev/null || fail "$name: the game ended: $(cat "$WORK_DIR/game.err")"
  window=$(game_window) || exit 1
  escape_and_expect_status_zero "$window"
  local lines; lines=$(wc -l <"$WORK_DIR/game.err")
  if [ "$warnings" = "0-1" ]; then
    [ "$lines" -le 1 ] || fail "$name: $lines lines on standard error, not one at most: $(cat "$WORK_DIR/game.err")"
    warnings=$lines
  fi
  [ "$lines" = "$warnings" ] || fail "$name: $lines lines on standard error, not $warnings: $(cat "$WORK_DIR/game.err")"
  if [ "$warnings" -gt 0 ]; then
    grep -q "no sound device could be opened (.*); playing without sound\.$" "$WORK_DIR/game.err" ||
      fail "$name: unexpected warning: $(cat "$WORK_DIR/game.err")"
  fi
  [ -s "$WORK_DIR/game.out" ] && fail "$name: the game wrote to standard output: $(cat "$WORK_DIR/game.out")"
  echo "$name: plays silently, $warnings warning line(s)"
  cat "$WORK_DIR/game.err"
}

run_case "no audio driver" no-such-driver "$WORK_DIR/unused.raw" 1
# The drivers SDL tries on its own (a sound server, ALSA, ...): on a machine without a sound
# device each of their libraries has its say on standard error unless the game keeps it quiet.
run_case "the system's own drivers" "" "$WORK_DIR/unused.raw" 0-1
run_case "a device that can't be opened" disk "$WORK_DIR/no/such/folder/audio.raw" 1
rm -f "$WORK_DIR/quiet.raw"
run_case "--no-sound" disk "$WORK_DIR/quiet.raw" 0 --no-sound
[ -e "$WORK_DIR/quiet.raw" ] && fail "--no-sound opened the sound device"
echo "PASS"
