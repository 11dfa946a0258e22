#!/usr/bin/env bash
# The web build against the native one, on this machine: the processor time of every golden
# replay through build/zolbax-replay and through node build-web/zolbax-replay.js, of the whole
# song with samples through both mixers (zolbax-mixdown), and of games at the computer's top
# level (zolbax-match); then what the web build weighs, raw and gzip-compressed.
#
# usage: bench/web_speed.sh [BUILD [BUILD_WEB]]   (default: build/ and build-web/)
#   REPEAT=N   runs of each measurement (3); the median is reported
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)"
web="$(cd "${2:-$root/build-web}" && pwd)"
repeat="${REPEAT:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The median processor time (user + system, seconds) of running "$@" in the current folder.
cpu() {
  local times=()
  for _ in $(seq "$repeat"); do
    /usr/bin/time -f "%U %S" -o "$work/time" "$@" > /dev/null 2> /dev/null || true
    times+=("$(awk '{printf "%.3f", $1 + $2}' "$work/time")")
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf (a > 0 ? "%.2f" : "-"), b / a}'; }

echo "processor time, median of $repeat (seconds)     native      node   node/native"
# Each golden replay as it is, then without its screenshots (the game code alone: the native
# tool's libpng compression is the larger part of a screenshot's cost).
for shots in with without; do
  total_n=0 total_w=0
  for scenario in "$root"/tests/golden/scenarios/*.txt; do
    name="$(basename "$scenario" .txt)"
    filter='s|@SHOTS@|'"$work"'/shots|g'
    [ "$shots" = without ] && filter='/^screenshot /d'
    sed "$filter" "$scenario" > "$work/script.txt"
    n="$(cd "$native" && cpu ./zolbax-replay "$work/script.txt")"
    w="$(cd "$web" && cpu node zolbax-replay.js "$work/script.txt")"
    printf '  golden %-24s %9s %9s %9s\n' "$name" "$n" "$w" "$(ratio "$n" "$w")"
    total_n="$(awk -v a="$total_n" -v b="$n" 'BEGIN {print a + b}')"
    total_w="$(awk -v a="$total_w" -v b="$w" 'BEGIN {print a + b}')"
  done
  printf '  golden %-24s %9s %9s %9s\n' "(all, $shots screenshots)" "$total_n" "$total_w" \
    "$(ratio "$total_n" "$total_w")"
done

# 112 seconds of sound: the song, its restart, and samples on many channels.
mix=(4939200 0:click 3000:clone 44100:flip 44100:flip 44100:flip 44100:result 100000:jump)
n="$(cd "$native" && cpu ./zolbax-mixdown "$work/n.raw" "${mix[@]}")"
w="$(cd "$web" && cpu node zolbax-mixdown.js "$work/w.raw" "${mix[@]}")"
printf '  %-31s %9s %9s %9s\n' "mixer, 112 s of sound" "$n" "$w" "$(ratio "$n" "$w")"
echo "  (the node figure includes starting node and compiling the module, about 0.1 s)"

# Two games at the top level on the 7 x 7 board (each opening played with the sides swapped).
top="$(grep -o 'kMaxLevel = [0-9]*' "$root/src/rules/engine.h" | grep -o '[0-9]*$')"
(cd "$native" && ./zolbax-match --games 2 "$top" "$top" > "$work/match.txt")
moves="$(grep -o '"moves":\[[^]]*\]' "$work/match.txt" | grep -o '"[0-9]*,[0-9]*-[0-9]*,[0-9]*"' | wc -l)"
n="$(cd "$native" && cpu ./zolbax-match --games 2 "$top" "$top")"
w="$(cd "$web" && cpu node zolbax-match.js --games 2 "$top" "$top")"
printf '  %-31s %9s %9s %9s\n' "level $top against itself, 2 games" "$n" "$w" "$(ratio "$n" "$w")"
if [ "$moves" -gt 0 ]; then
  printf '  %-31s %9s %9s\n' "  per move ($moves moves), ms" \
    "$(awk -v t="$n" -v m="$moves" 'BEGIN {printf "%.1f", 1000 * t / m}')" \
    "$(awk -v t="$w" -v m="$moves" 'BEGIN {printf "%.1f", 1000 * t / m}')"
fi

echo
echo "the web build's files (bytes)                raw  gzip -9 (each file alone, as a web server sends it)"
size() {
  local raw=0 packed=0 f
  for f in "${@:2}"; do
    raw=$((raw + $(wc -c < "$f")))
    packed=$((packed + $(gzip -9 -c "$f" | wc -c)))
  done
  printf '  %-36s %9s %9s\n' "$1" "$raw" "$packed"
}
size "zolbax-replay.js + .wasm" "$web/zolbax-replay.js" "$web/zolbax-replay.wasm"
size "zolbax-mixdown.js + .wasm (mixer)" "$web/zolbax-mixdown.js" "$web/zolbax-mixdown.wasm"
mapfile -t data < <(find "$web/data" -type f ! -name '.*' | sort)
size "data/ (${#data[@]} files)" "${data[@]}"
