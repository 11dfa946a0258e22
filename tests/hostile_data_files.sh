#!/usr/bin/env bash
# Data files that are not plain files: a picture, the music module and a sample replaced in turn
# by a directory, a link to /dev/zero, a named pipe, a sparse 4 GB file, the real file followed
# by 4 GB of nothing, and a file that can't be opened. Each case runs in a copy of data/ in a
# temporary folder, on the headless backend (zolbax-replay) and in the real game under Xvfb
# with SDL2_mixer on SDL's dummy audio driver. A picture ends start-up with status 1, a sound
# is left out after its warning and the game plays on (status 0 after Escape); either way one
# line on standard error names the file and says what it is, at once and without loading it.
#
# The table shows each case's status, line, time and peak memory (GNU time). Time and memory
# are checked against the normal start with wide margins only, as the machine is shared: what
# fails here is a wait, a crash, a file read whole, never a slow moment.
#
# usage: hostile_data_files.sh ZOLBAX BUILD_DIR ZOLBAX_REPLAY
set -u
GAME="$(realpath "$1")"; DIR="$(realpath "$2")"; REPLAY="$(realpath "$3")"
. "$(dirname "$0")/xvfb_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"
[ -x /usr/bin/time ] || fail "GNU time (/usr/bin/time) is missing"

# The one kind that needs care: root opens a file of mode 000 anyway. Run as root, the game is
# started without the two capabilities that let root pass over file permissions.
NOPERM=()
UNREADABLE_SKIP=""
if [ "$(id -u)" = 0 ]; then
  if command -v setpriv >/dev/null; then
    NOPERM=(setpriv --bounding-set -dac_override,-dac_read_search --)
  else
    UNREADABLE_SKIP="running as root without setpriv, a file of mode 000 stays readable"
  fi
fi

KINDS="directory dev-zero named-pipe sparse-4GB padded-4GB unreadable"
FILES="H_grund_3.pcx Philosop.xm w3.zub"
FAILURES=0
CASE_DIR=""

# what KIND FILE: what the line says about the file.
what() {
  local size_of="a picture"
  case "$2" in *.xm|*.zub) size_of="a sound file";; esac
  case "$1" in
    directory) echo "is a directory";;
    dev-zero|named-pipe) echo "is not a regular file";;
    sparse-4GB|padded-4GB) echo "is 4 GB, larger than $size_of can be";;
    unreadable) echo "cannot be opened: Permission denied";;
  esac
}

# expected_line KIND FILE
expected_line() {
  local w; w=$(what "$1" "$2")
  case "$2" in
    *.pcx) echo "zolbax: picture \"$2\" $w";;
    Philosop.xm) echo "Warning: can't load \"$2\" ($w); playing on without music.";;
    w3.zub) echo "Warning: can't load \"$2\" ($w); playing on without the jump sound.";;
  esac
}

# lay KIND FILE: a fresh copy of data/ in $CASE_DIR with FILE made into KIND.
lay() {
  CASE_DIR="$WORK_DIR/case"
  rm -rf "$CASE_DIR"
  mkdir -p "$CASE_DIR"
  cp -r "$DIR/data" "$CASE_DIR/data"
  local f="$CASE_DIR/data/$2"
  case "$1" in
    normal) ;;
    directory) rm -f "$f"; mkdir "$f";;
    dev-zero) rm -f "$f"; ln -s /dev/zero "$f";;
    named-pipe) rm -f "$f"; mkfifo "$f";;
    sparse-4GB) rm -f "$f"; truncate -s 4G "$f";;
    padded-4GB) truncate -s +4G "$f";;
    unreadable) chmod 000 "$f";;
  esac
}

# row RUNNER FILE KIND STATUS SECONDS KB LINE: one row of the table.
row() {
  printf '%-8s  %-13s  %-10s  %6s  %6ss  %4s MB  %s\n' "$1" "$2" "$3" "$4" "$5" "$(( $6 / 1024 ))" "$7"
}

bad() {
  echo "  FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

# check RUNNER FILE KIND STATUS WANT_STATUS SECONDS KB ERRFILE BASE_KB
check() {
  local runner=$1 file=$2 kind=$3 status=$4 want=$5 secs=$6 kb=$7 errfile=$8 base=$9
  local lines; lines=$(wc -l <"$errfile")
  local line; line=$(head -n 1 "$errfile")
  row "$runner" "$file" "$kind" "$status" "$secs" "$kb" "$line"
  [ "$status" = "$want" ] || bad "status $status, not $want"
  if [ "$kind" = normal ]; then
    [ "$lines" = 0 ] || bad "a normal start wrote to standard error: $(cat "$errfile")"
  else
    [ "$lines" = 1 ] || bad "$lines lines on standard error, not one: $(cat "$errfile")"
    [ "$line" = "$(expected_line "$kind" "$file")" ] || bad "the line should be: $(expected_line "$kind" "$file")"
  fi
  # No more memory than a normal start (with room for noise), and never near the file's size.
  [ "$kb" -le $((base + 16384)) ] || bad "peak memory $((kb / 1024)) MB, a normal start takes $((base / 1024)) MB"
  limit=100; [ -n "${ZOLBAX_SANITIZED:-}" ] && limit=200  # AddressSanitizer's shadow memory and quarantine
  [ "$kb" -lt $((limit * 1024)) ] || bad "peak memory $((kb / 1024)) MB, not under $limit MB"
  # Seconds, not minutes: a generous bound that a shared machine meets; the table shows the time.
  awk -v s="$secs" 'BEGIN { exit !(s < 5) }' || bad "took $secs s"
}

# ---- headless: the replay tool runs start-up and two ticks
SCRIPT="$WORK_DIR/two-ticks.txt"
printf 'step\nticks 2\n' >"$SCRIPT"

# headless KIND FILE: runs the case; sets STATUS SECS KB; standard error in $WORK_DIR/err.
headless() {
  local prefix=()
  [ "$1" = unreadable ] && prefix=("${NOPERM[@]}")
  lay "$1" "$2"
  (cd "$CASE_DIR" && exec "${prefix[@]}" /usr/bin/time -f '%e %M' -o "$WORK_DIR/time" \
     timeout 20 "$REPLAY" "$SCRIPT") >"$WORK_DIR/out" 2>"$WORK_DIR/err"
  STATUS=$?
  read_time
}

# Sets SECS and KB from GNU time's report (which has a line of its own first when the
# program's status is not 0).
read_time() {
  SECS=99; KB=0
  read -r SECS KB < <(grep -v '^Command' "$WORK_DIR/time" 2>/dev/null)
}

printf '%-8s  %-13s  %-10s  %6s  %7s  %7s  %s\n' runner file kind status time memory "line on standard error"
headless normal H_grund_3.pcx
BASE_HEADLESS=$KB
check headless - normal "$STATUS" 0 "$SECS" "$KB" "$WORK_DIR/err" "$BASE_HEADLESS"
for file in $FILES; do
  want=0
  case "$file" in *.pcx) want=1;; esac
  for kind in $KINDS; do
    if [ "$kind" = unreadable ] && [ -n "$UNREADABLE_SKIP" ]; then
      echo "headless  $file  unreadable: skipped, $UNREADABLE_SKIP"
      continue
    fi
    headless "$kind" "$file"
    check headless "$file" "$kind" "$STATUS" "$want" "$SECS" "$KB" "$WORK_DIR/err" "$BASE_HEADLESS"
  done
done

# ---- the real game under Xvfb, sound through SDL2_mixer on the dummy audio driver
start_xvfb

# real KIND FILE: runs the game on the case; a game that comes to its window is ended with
# Escape. Sets STATUS SECS KB; standard error in $WORK_DIR/game.err.
real() {
  local prefix=()
  [ "$1" = unreadable ] && prefix=("${NOPERM[@]}")
  lay "$1" "$2"
  (cd "$CASE_DIR" && SDL_AUDIODRIVER=dummy exec "${prefix[@]}" /usr/bin/time -f '%e %M' \
     -o "$WORK_DIR/time" timeout 30 "$GAME") >"$WORK_DIR/out" 2>"$WORK_DIR/game.err" &
  GAME_PID=$!
  case "$1:$2" in
    normal:*|*:Philosop.xm|*:w3.zub) escape_when_drawn;;
    *) wait_for_exit 25; STATUS=$EXIT_STATUS;;
  esac
  read_time
}

# The game's window is up, its sound started (it comes last in start-up): Escape ends it.
escape_when_drawn() {
  local window
  window=$(wait_for_window) || { STATUS="no window"; return; }
  sleep 0.5
  xdotool windowfocus "$window" >/dev/null 2>&1
  xdotool key Escape
  wait_for_exit 15
  STATUS=$EXIT_STATUS
}

real normal H_grund_3.pcx
BASE_REAL=$KB
# The real game's time includes its window, the half second before Escape and its end.
check game - normal "$STATUS" 0 "$SECS" "$KB" "$WORK_DIR/game.err" "$BASE_REAL"
for file in $FILES; do
  want=0
  case "$file" in *.pcx) want=1;; esac
  for kind in $KINDS; do
    if [ "$kind" = unreadable ] && [ -n "$UNREADABLE_SKIP" ]; then
      echo "game      $file  unreadable: skipped, $UNREADABLE_SKIP"
      continue
    fi
    real "$kind" "$file"
    check game "$file" "$kind" "$STATUS" "$want" "$SECS" "$KB" "$WORK_DIR/game.err" "$BASE_REAL"
  done
done

[ "$FAILURES" = 0 ] || fail "$FAILURES check(s) failed"
echo "PASS"
