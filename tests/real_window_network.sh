#!/usr/bin/env bash
# Two real games on two X screens play each other over 127.0.0.1 with the mouse: the host waits
# (its screen says so), the guest joins, the host starts the game and clones, the guest clones;
# then the host leaves with Escape and the guest's screen says the game has ended. Both sides
# recorded the session: each recording replays the whole game on one machine, without a
# network, to the same board.
#
# usage: real_window_network.sh ZOLBAX BUILD_DIR XSHOT SHOTCHECK ZOLBAX_REPLAY
# KEEP_SHOTS=DIR keeps the screenshots and the recordings.
set -u
GAME="$1"; DIR="$2"; XSHOT="$3"; SHOTCHECK="$4"; REPLAY="$5"
. "$(dirname "$0")/xvfb_lib.sh"
. "$(dirname "$0")/real_window_players_lib.sh"
command -v xdotool >/dev/null || fail "xdotool is missing"

HOST_XVFB="" HOST_GAME="" GUEST_GAME=""
finish() {
  keep_shots
  for pid in $HOST_GAME $GUEST_GAME; do kill "$pid" 2>/dev/null; done
  sleep 0.5
  for pid in $HOST_GAME $GUEST_GAME; do kill -9 "$pid" 2>/dev/null; done
  [ -n "$HOST_XVFB" ] && kill "$HOST_XVFB" 2>/dev/null
  cleanup
}
trap finish EXIT

# Two screens: the host's and the guest's, each with its own hand position.
start_xvfb; HOST_DISPLAY=$DISPLAY; HOST_XVFB=$XVFB_PID; XVFB_PID=""
start_xvfb; GUEST_DISPLAY=$DISPLAY
HOST_HX=512 HOST_HY=384 GUEST_HX=512 GUEST_HY=384
on() {  # on host|guest: the following mouse work and shots go to that screen
  if [ "$1" = host ]; then GUEST_HX=$HX GUEST_HY=$HY; HX=$HOST_HX HY=$HOST_HY; export DISPLAY=$HOST_DISPLAY
  else HOST_HX=$HX HOST_HY=$HY; HX=$GUEST_HX HY=$GUEST_HY; export DISPLAY=$GUEST_DISPLAY; fi
}
HX=512 HY=384
press() { goto "$1" "$2"; click_button 1; }

# A free port: the system's choice, given back at once.
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

run_side() {  # run_side NAME DISPLAY ARGS...
  local name=$1 display=$2
  shift 2
  (cd "$DIR" && game_locale && DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK_DIR/$name.raw" \
     exec "$GAME" --lang en --record "$WORK_DIR/$name.txt" "$@") >"$WORK_DIR/$name.out" 2>"$WORK_DIR/$name.err" &
}

on host
run_side host "$HOST_DISPLAY" --host "$PORT"; HOST_GAME=$!; GAME_PID=$HOST_GAME
wait_for_window >/dev/null || exit 1
wait_drawn host-waiting
xdotool windowfocus "$(game_window)" >/dev/null 2>&1
on guest
run_side guest "$GUEST_DISPLAY" --join "127.0.0.1:$PORT"; GUEST_GAME=$!; GAME_PID=$GUEST_GAME
wait_for_window >/dev/null || exit 1
wait_drawn guest-first
xdotool windowfocus "$(game_window)" >/dev/null 2>&1
sleep 1.5  # the greeting

on host
press 180 169      # START
sleep 1            # the four stones grow on both screens
press 435 225      # the host's stone in the top-left corner
press 500 290      # cloned to (1,1)
sleep 1.5
on guest
press 755 225      # the guest's stone in the top-right corner
press 690 290      # cloned to (4,1)
sleep 1.5
shot guest-played >/dev/null

on host
xdotool key Escape
for _ in $(seq 1 50); do kill -0 "$HOST_GAME" 2>/dev/null || break; sleep 0.1; done
kill -0 "$HOST_GAME" 2>/dev/null && fail "the host did not end with Escape"
wait "$HOST_GAME"; [ $? = 0 ] || fail "the host ended with an error: $(cat "$WORK_DIR/host.err")"
HOST_GAME=""; GAME_PID=$GUEST_GAME
on guest
sleep 1            # the guest sees the host leave
shot guest-lost >/dev/null
xdotool key Escape
for _ in $(seq 1 50); do kill -0 "$GUEST_GAME" 2>/dev/null || break; sleep 0.1; done
wait "$GUEST_GAME"; [ $? = 0 ] || fail "the guest ended with an error: $(cat "$WORK_DIR/guest.err")"
GUEST_GAME=""; GAME_PID=""

# The recordings: the other side's news as lines of their own, no network.
grep -q '^net-script host$' "$WORK_DIR/host.txt" || fail "the host's recording does not say it is the host"
grep -q '^net-script guest$' "$WORK_DIR/guest.txt" || fail "the guest's recording does not say it is the guest"
grep -q -- '--host\|--join' "$WORK_DIR/host.txt" "$WORK_DIR/guest.txt" && fail "a recording names the network options"
grep -q '^peer connected$' "$WORK_DIR/host.txt" || fail "the host's recording lacks the guest's arrival"
grep -q '^peer move 5 0 4 1 [0-9a-f]\{16\}$' "$WORK_DIR/host.txt" || fail "the host's recording lacks the guest's move"
grep -q '^peer start$' "$WORK_DIR/guest.txt" || fail "the guest's recording lacks the host's START"
grep -q '^peer move 0 0 1 1 [0-9a-f]\{16\}$' "$WORK_DIR/guest.txt" || fail "the guest's recording lacks the host's move"
grep -q '^peer lost [0-9]*$' "$WORK_DIR/guest.txt" || fail "the guest's recording lacks the host's leaving"
echo "recordings: host $(grep -c '^peer' "$WORK_DIR/host.txt") peer lines, guest $(grep -c '^peer' "$WORK_DIR/guest.txt")"

# Each recording replayed alone, up to its Escape: the same board on both.
for side in host guest; do
  last=$(grep -n '^escape$' "$WORK_DIR/$side.txt" | tail -n 1 | cut -d: -f1)
  { head -n $((last - 1)) "$WORK_DIR/$side.txt"; echo dump; } >"$WORK_DIR/$side-replay.txt"
  state=$(cd "$DIR" && "$REPLAY" "$WORK_DIR/$side-replay.txt" | grep '"tick"' | tail -n 1)
  for want in '"owners":\["100002","010020","000000","000000","000000","200001"\]' '"pieces":\[3,3\]' \
              '"opponentMode":2' '"currentPlayer":1'; do
    echo "$state" | grep -q "$want" || fail "the $side's recording replays without $want: $state"
  done
  case $side in
    host) echo "$state" | grep -q '"net":"connected","netApplied":1' || fail "host's replay: $state" ;;
    guest) echo "$state" | grep -q '"net":"lost","netApplied":2' || fail "guest's replay: $state" ;;
  esac
done
echo "both recordings replay to the board the two screens showed"
echo "PASS"
