#!/usr/bin/env bash
# The computer's top level: the time a move natively, in WebAssembly under node, and in the
# browser (headless Chromium), on the same positions: the first PLIES moves of the top level
# playing itself on each board size (bench/top_move.cpp). The runs must play the same moves with
# the same node counts (the search counts nodes, never time); the script fails when they don't.
# Wall times suffer from whatever else the machine runs; the processor time (user + system: of
# the process natively and under node, of the page's renderer processes in the browser; node's
# start and the module's compilation included) is steadier, and is given beside them.
#
# usage: bench/web_top_level.sh [BUILD [BUILD_WEB]]   (default: build/ and build-web/)
# environment: PLIES (8), SIZES ("6x6 10x10"), BROWSER (1: the browser too; 0: native and node)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
native="$(cd "${1:-$root/build}" && pwd)/bench/top_move"
web="$(cd "${2:-$root/build-web}" && pwd)/top_move.js"
plies="${PLIES:-8}"
read -r -a sizes <<< "${SIZES:-6x6 10x10}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for tool in "$native" "$web"; do
  [ -e "$tool" ] || { echo "no $tool: build the target top_move (native and web)"; exit 1; }
done
runs=(native node)
[ "${BROWSER:-1}" = 1 ] && runs+=(browser)

# run RUN SIZE: the tool's lines in $work/RUN-SIZE.txt, its processor seconds in .cpu
run() {
  local args=(--plies "$plies" "$2") out="$work/$1-$2"
  case "$1" in
    native) /usr/bin/time -f "%U %S" -o "$out.time" "$native" "${args[@]}" > "$out.txt" ;;
    node) /usr/bin/time -f "%U %S" -o "$out.time" node "$web" "${args[@]}" > "$out.txt" ;;
    browser) node --experimental-websocket "$root/bench/top_move_browser.mjs" "$web" "${args[@]}" > "$out.txt"
             sed -n 's/^renderer processor \([0-9.]*\) s$/\1 0/p' "$out.txt" > "$out.time" ;;
  esac
  awk '{print $1 + $2}' "$out.time" > "$out.cpu"
}
moves() { grep ' ply ' "$1" | sed 's/ ms .*//'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-6s %-8s %6s %10s %10s %12s %18s %16s\n' size run moves "median ms" "mean ms" "mean/native" \
  "processor ms/move" "processor/native"
for size in "${sizes[@]}"; do
  base="" cpubase=""
  for r in "${runs[@]}"; do
    run "$r" "$size"
    if ! diff <(moves "$work/native-$size.txt") <(moves "$work/$r-$size.txt") > "$work/diff.txt"; then
      echo "the $r run played other moves than the native one on $size:"
      head -20 "$work/diff.txt"
      exit 1
    fi
    read -r count median mean < <(grep "^$size level" "$work/$r-$size.txt" |
      sed -E 's/.*: ([0-9]+) moves.*median ([0-9.]+) ms, mean ([0-9.]+) ms.*/\1 \2 \3/')
    cpu="$(cat "$work/$r-$size.cpu")"
    [ -z "$base" ] && base="$mean" cpubase="$cpu"
    printf '%-6s %-8s %6s %10s %10s %12s %18s %16s\n' "$size" "$r" "$count" "$median" "$mean" \
      "$(awk -v a="$mean" -v b="$base" 'BEGIN {printf "%.2f", a / b}')" \
      "$(awk -v c="$cpu" -v n="$count" 'BEGIN {printf "%.1f", 1000 * c / n}')" \
      "$(awk -v a="$cpu" -v b="$cpubase" 'BEGIN {printf "%.2f", a / b}')"
  done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "each run played the same moves with the same node counts: ${runs[*]}"
