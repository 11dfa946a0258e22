#!/usr/bin/env bash
# The play command: it builds only what playing needs, and a file named after --record is taken
# from the directory where the player ran the command, while the game itself starts in build/.
# The set-up, the build and the game are stand-ins here that note what they were asked.
#
# usage: play_command.sh SOURCE_DIR
set -u
SRC="$1"
WORK="$(mktemp -d /tmp/zolbax-play.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$WORK/root/scripts" "$WORK/root/build" "$WORK/player/sub"
cp "$SRC/scripts/play.sh" "$WORK/root/scripts/"
printf '#!/bin/sh\necho "$@" >"%s/setup"\n' "$WORK" >"$WORK/root/scripts/setup.sh"
printf '#!/bin/sh\necho "$@" >"%s/built"\necho "${ZOLBAX_PLAY_ONLY:-}" >"%s/play_only"\n' "$WORK" "$WORK" >"$WORK/root/scripts/build.sh"
printf '#!/bin/sh\npwd >"%s/cwd"\nfor a in "$@"; do echo "$a"; done >"%s/args"\n' "$WORK" "$WORK" >"$WORK/root/build/zolbax"
chmod +x "$WORK/root/scripts/"*.sh "$WORK/root/build/zolbax"

P="$WORK/player"
# case ARGS... -- EXPECTED...: runs the play command from $P with ARGS and expects the game to
# get EXPECTED, one argument a line.
check() {
  local args=() want=()
  while [ "$1" != "--" ]; do args+=("$1"); shift; done
  shift
  want=("$@")
  (cd "$P" && "$WORK/root/scripts/play.sh" ${args[@]+"${args[@]}"}) || fail "play.sh ${args[*]} failed"
  [ "$(cat "$WORK/built")" = "zolbax forge_data" ] || fail "the play command built: $(cat "$WORK/built")"
  # Playing installs and configures only what playing needs: no test tools, no tests.
  [ "$(cat "$WORK/setup")" = "play" ] || fail "the play command set up: [$(cat "$WORK/setup")]"
  [ "$(cat "$WORK/play_only")" = "1" ] || fail "the play command built the tests too"
  [ "$(cat "$WORK/cwd")" = "$WORK/root/build" ] || fail "the game started in $(cat "$WORK/cwd")"
  local expected; expected=$(for a in ${want[@]+"${want[@]}"}; do echo "$a"; done)
  [ "$(cat "$WORK/args")" = "$expected" ] ||
    fail "play.sh ${args[*]}: the game got [$(tr '\n' ' ' <"$WORK/args")], not [${want[*]}]"
  echo "play.sh ${args[*]} -> ${want[*]}"
}

check -- 
check --window -- --window
check --record game.txt -- --record "$P/game.txt"
check --record sub/game.txt --window -- --record "$P/sub/game.txt" --window
check --record=game.txt -- "--record=$P/game.txt"
check --record /tmp/abs.txt -- --record /tmp/abs.txt
check --record=/tmp/abs.txt -- --record=/tmp/abs.txt
check --window --record -- --window --record
check --record= -- --record=
echo "PASS"
