# Shared by the real-window tests: a private Xvfb screen and the real game in it.
# Source it, then call start_xvfb, start_game, wait_for_window; cleanup runs on exit.

XVFB_PID=""
WM_PID=""
GAME_PID=""
WORK_DIR="$(mktemp -d /tmp/zolbax-window.XXXXXX)"

# The game goes first, while its X server still runs (a game that loses its server in the
# middle of closing may never finish); one that doesn't end in 3 s is killed outright.
cleanup() {
  if [ -n "$GAME_PID" ]; then
    kill "$GAME_PID" 2>/dev/null
    for _ in $(seq 1 30); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$GAME_PID" 2>/dev/null
  fi
  if [ -n "$WM_PID" ]; then
    kill "$WM_PID" 2>/dev/null
    for _ in $(seq 1 30); do kill -0 "$WM_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$WM_PID" 2>/dev/null
  fi
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null
    for _ in $(seq 1 30); do kill -0 "$XVFB_PID" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$XVFB_PID" 2>/dev/null
  fi
  rm -rf "$WORK_DIR"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_xvfb [WxH]: starts Xvfb on the first free display from 90 on, with a screen of the
# given size (1024x768 unless given).
start_xvfb() {
  local n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  # -noreset: by default the server starts over when its last client leaves, and a client
  # that connects meanwhile (the game, right after the readiness check below) is turned away.
  Xvfb ":$n" -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset >"$WORK_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "Xvfb did not start: $(cat "$WORK_DIR/xvfb.log")"
}

# game_locale: the locale the game starts with: German (LANG=C, nothing else set) unless
# GAME_LOCALE lists variables to set, e.g. GAME_LOCALE="LANG=en_GB.UTF-8", so that a test sees
# the same screen whatever the machine's locale is.
game_locale() {
  unset LANGUAGE LC_ALL LC_MESSAGES
  export LANG=C
  local assignment
  for assignment in ${GAME_LOCALE:-}; do export "$assignment"; done
}

# start_wm: starts a window manager (openbox, with its defaults) on the Xvfb screen and waits
# until it has taken the screen over.
start_wm() {
  command -v openbox >/dev/null || fail "openbox is missing (scripts/setup.sh installs it)"
  mkdir -p "$WORK_DIR/wm-config"
  XDG_CONFIG_HOME="$WORK_DIR/wm-config" openbox --sm-disable >"$WORK_DIR/wm.log" 2>&1 &
  WM_PID=$!
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$WM_PID" 2>/dev/null || fail "the window manager ended: $(cat "$WORK_DIR/wm.log")"
    sleep 0.1
  done
  fail "the window manager did not start: $(cat "$WORK_DIR/wm.log")"
}

# start_game BINARY DIR: runs the game from DIR (which holds data/); sound goes to a file.
start_game() {
  (cd "$2" && game_locale && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK_DIR/audio.raw" exec "$1") \
    >"$WORK_DIR/game.out" 2>"$WORK_DIR/game.err" &
  GAME_PID=$!
}

# Waits until the game's window exists; prints its id.
# A loaded machine may take a while to start the game; 30 s is far beyond a normal start.
wait_for_window() {
  local id=""
  for _ in $(seq 1 300); do
    id=$(xdotool search --name "^Zolbax$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before showing its window: $(cat "$WORK_DIR/game.err")"
    sleep 0.1
  done
  fail "no game window after 30 s; the game's standard error: $(cat "$WORK_DIR/game.err")"
}

# Waits up to $1 seconds for the game to end; sets EXIT_STATUS to its status, or "running".
# (Call it directly, not in $(...): only this shell can collect the game's status.)
wait_for_exit() {
  EXIT_STATUS="running"
  for _ in $(seq 1 $(( $1 * 10 ))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      EXIT_STATUS=0
      wait "$GAME_PID" || EXIT_STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.1
  done
}

# Presses Escape in the game's window ($1) and fails unless the game ends with status 0.
escape_and_expect_status_zero() {
  xdotool windowfocus "$1" >/dev/null 2>&1
  xdotool key Escape
  wait_for_exit 10
  [ "$EXIT_STATUS" = "0" ] || fail "exit status after Escape: $EXIT_STATUS; stderr: $(cat "$WORK_DIR/game.err")"
}

# move DX DY STEPS: moves the mouse by (DX, DY) in STEPS relative steps, MOVE_PAUSE seconds
# apart (0.05 unless set), so that the game reads them as separate motions.
move() {
  local dx=$1 dy=$2 steps=$3 i sx sy
  for ((i = 1; i <= steps; i++)); do
    sx=$((dx * i / steps - dx * (i - 1) / steps))
    sy=$((dy * i / steps - dy * (i - 1) / steps))
    xdotool mousemove_relative -- "$sx" "$sy"
    sleep "${MOVE_PAUSE:-0.05}"
  done
}

# ---- X window dumps (xwd -root), compared rectangle by rectangle ---------------------------

# read_layout NAME: the layout of dump $WORK_DIR/NAME.xwd: header size, bits per pixel, bytes
# per line, colour map entries.
read_layout() {
  set -- $(od -An -v -tu4 --endian=big -N 100 "$WORK_DIR/$1.xwd")
  XWD_HEADER=$1
  XWD_BPP=${12}
  XWD_LINE=${13}
  XWD_COLOURS=${20}
  [ "$XWD_BPP" -ge 8 ] || fail "unexpected dump layout: $XWD_BPP bits per pixel"
}

# same_at A XA YA B XB YB W H: true when the W x H rectangle at (XA, YA) of dump A equals the
# one at (XB, YB) of dump B. One cmp over the band of rows; only differences that fall inside
# the rectangle's columns count.
same_at() {
  local a="$WORK_DIR/$1.xwd" xa=$2 ya=$3 b="$WORK_DIR/$4.xwd" xb=$5 yb=$6 w=$7 h=$8
  read_layout "$1"
  local base=$((XWD_HEADER + XWD_COLOURS * 12)) bytes=$((XWD_BPP / 8))
  local at=$((base + ya * XWD_LINE + xa * bytes)) bt=$((base + yb * XWD_LINE + xb * bytes))
  cmp -l -i "$at:$bt" -n $(((h - 1) * XWD_LINE + w * bytes)) "$a" "$b" 2>/dev/null |
    awk -v line="$XWD_LINE" -v width=$((w * bytes)) '($1 - 1) % line < width { found = 1; exit } END { exit found }'
}
# same A B X Y W H: the same rectangle in two dumps.
same() { same_at "$1" "$3" "$4" "$2" "$3" "$4" "$5" "$6"; }

# settle NAME X Y W H [X Y W H ...]: takes dumps (with the calling script's `shot NAME`) until
# two in a row agree on the given rectangles, and keeps the last one as NAME. SETTLE_PAUSE is
# the pause between two dumps (0.2 s unless set).
settle() {
  local name=$1
  shift
  shot "$name.a"
  for _ in $(seq 1 50); do
    sleep "${SETTLE_PAUSE:-0.2}"
    shot "$name"
    local args=("$@") steady=1
    while [ ${#args[@]} -ge 4 ]; do
      same "$name.a" "$name" "${args[@]:0:4}" || steady=0
      args=("${args[@]:4}")
    done
    [ $steady = 1 ] && return 0
    mv "$WORK_DIR/$name.xwd" "$WORK_DIR/$name.a.xwd"
  done
  fail "the screen never came to rest at $*"
}

# colours NAME Y: the number of different pixel values in row Y of dump NAME.
colours() {
  read_layout "$1"
  od -An -v -tx$((XWD_BPP / 8)) -j $((XWD_HEADER + XWD_COLOURS * 12 + $2 * XWD_LINE)) \
    -N $((1024 * XWD_BPP / 8)) "$WORK_DIR/$1.xwd" | tr -s ' ' '\n' | grep . | sort -u | wc -l
}
