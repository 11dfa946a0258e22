#!/usr/bin/env bash
# Builds the network-message fuzzer with clang, seeds it with one message of each kind and a few
# hand-made malformed ones, and runs it. With --keep it then merges what it found into the kept
# corpus (fuzz/net_corpus), which the tests replay; without, the source tree is left as it is
# (the short run of the test suite).
#
# usage: fuzz/run_net.sh SECONDS [BUILD_DIR] [--keep]
#   SECONDS   how long to fuzz (600 for the usual ten minutes)
#   BUILD_DIR default build-fuzz/ beside build/
# A crash leaves its input in BUILD_DIR/net-crashes/ and fails the run; keep it in
# fuzz/net_regressions/ once fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="$1"
dir="${2:-$root/build-fuzz}"
keep="${3:-}"

CXX=clang++-14 cmake -S "$root/fuzz" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j 2 --target net_fuzz

seeds="$dir/net-seeds"
work="$dir/net-corpus"
mkdir -p "$seeds" "$work" "$dir/net-crashes"
"$root/fuzz/make_net_seeds.sh" "$seeds"

kept=("$root/fuzz/net_corpus")
[ -d "$root/fuzz/net_regressions" ] && kept+=("$root/fuzz/net_regressions")

# No message is longer than 64 bytes; a few more let the fuzzer try the length checks.
nice "$dir/net_fuzz" -max_len=96 -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$dir/net-crashes/" "$work" "$seeds" "${kept[@]}" 2>&1 | tee "$dir/net-fuzz.log"

if [ "$keep" = "--keep" ]; then
  mkdir -p "$root/fuzz/net_corpus"
  "$dir/net_fuzz" -merge=1 -max_len=96 "$root/fuzz/net_corpus" "$work" "$seeds" 2>&1 | tail -n 3
  cp "$seeds"/m_* "$seeds"/n_* "$root/fuzz/net_corpus/"
fi
