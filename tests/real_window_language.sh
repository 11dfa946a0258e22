#!/usr/bin/env bash
# English beside German in the real game: --lang en shows the English panel, name plate and
# ball plates, exactly as the replay tool draws them with `option --lang en`; without --lang
# the locale decides (English for an English locale, German for a German one, for C and for
# LANGUAGE's first entry before the rest); an unknown --lang is refused with the usage; a
# session recorded in an English locale replays in English.
#
# usage: real_window_language.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY
# KEEP_SHOTS=DIR keeps the screenshots.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

keep_shots() {
  if [ -n "${KEEP_SHOTS:-}" ]; then mkdir -p "$KEEP_SHOTS"; cp "$WORK_DIR"/*.png "$WORK_DIR"/*.txt "$KEEP_SHOTS"/ 2>/dev/null; fi
  return 0
}
trap 'keep_shots; cleanup' EXIT

# ---- the command line ----------------------------------------------------------------------

"$GAME" --help | grep -q -- "--lang LANG" || fail "--help does not name --lang"
for args in "--lang fr" "--lang" "--lang=EN"; do
  status=0
  # shellcheck disable=SC2086
  "$GAME" $args >"$WORK_DIR/wrong.out" 2>"$WORK_DIR/wrong.err" || status=$?
  [ "$status" = 2 ] || fail "'$args' ended with status $status, not 2"
  grep -q "^Usage: zolbax" "$WORK_DIR/wrong.err" || fail "'$args' did not print the usage to standard error"
done
echo "--help names --lang; an unknown language ends with the usage and status 2"

# ---- the screen in each language -------------------------------------------------------------

# The places with words, in picture coordinates: the panel (with the player labels and the
# start, stop and quit buttons), the name plate above the faces, the ball's two plates.
AREAS=("0 0 236 332" "940 280 84 42" "0 368 220 44")

# The start screens of the replay tool, in German and in English.
(cd "$DIR" && printf 'ticks 2\nscreenshot %s\n' "$WORK_DIR/german.png" | "$REPLAY" - >/dev/null) ||
  fail "the replay tool could not draw the German screen"
(cd "$DIR" && printf 'option --lang en\nticks 2\nscreenshot %s\n' "$WORK_DIR/english.png" | "$REPLAY" - >/dev/null) ||
  fail "the replay tool could not draw the English screen"

start_xvfb 1024x768

# shows LANGUAGE_NAME NAME [ARGS...]: starts the game with ARGS (and GAME_LOCALE as it is set),
# keeps its screen as NAME.png and checks that the places with words are the replay's in that
# language and not in the other one.
shows() {
  local want=$1 name=$2 other area
  shift 2
  [ "$want" = english ] && other=german || other=english
  start_game_with "$GAME" "$DIR" "$@"
  wait_for_window >/dev/null || exit 1
  wait_drawn "$name"
  window=$(game_window) || exit 1
  sleep 0.5
  shot "$name" >/dev/null
  for area in "${AREAS[@]}"; do
    # shellcheck disable=SC2086
    "$SHOTCHECK" replay "$WORK_DIR/$name.png" "$WORK_DIR/$want.png" 0 0 $area >/dev/null ||
      fail "$name: the words at $area are not the $want ones: $("$SHOTCHECK" replay "$WORK_DIR/$name.png" "$WORK_DIR/$want.png" 0 0 $area)"
  done
  # shellcheck disable=SC2086
  "$SHOTCHECK" replay "$WORK_DIR/$name.png" "$WORK_DIR/$other.png" 0 0 ${AREAS[0]} >/dev/null &&
    fail "$name: the panel is the $other one"
  escape_and_expect_status_zero "$window"
  echo "$name: $want"
}

shows english lang-en --lang en
GAME_LOCALE="LANG=en_GB.UTF-8" shows english locale-en
GAME_LOCALE="LANG=de_DE.UTF-8" shows german locale-de
GAME_LOCALE="LANG=en_US.UTF-8 LC_ALL=C" shows german locale-c
GAME_LOCALE="LANGUAGE=de:en LANG=en_US.UTF-8" shows german language-de
GAME_LOCALE="LANG=en_US.UTF-8" shows german lang-de-over-locale --lang de

# ---- a session in an English locale, recorded and replayed -----------------------------------

GAME_LOCALE="LANG=en_US.UTF-8" shows english recorded --record "$WORK_DIR/session.txt"
grep -q '^option --lang en$' "$WORK_DIR/session.txt" || fail "the recording does not repeat the language: $(head -n 8 "$WORK_DIR/session.txt")"
final=$(cd "$DIR" && { sed '/^escape$/,$d' "$WORK_DIR/session.txt"; echo dump; } | "$REPLAY" - | grep '"tick"')
echo "$final" | grep -q '"language":"en"' || fail "the recording did not replay in English: $final"
echo "the recording repeats the locale's choice as 'option --lang en' and replays in English"
echo "PASS"
