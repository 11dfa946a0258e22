#!/usr/bin/env bash
# Builds the picture-decoder fuzzer with clang, seeds it with the forged pictures and a few
# hand-made malformed ones, runs it, and merges what it found into the kept corpus.
#
# usage: fuzz/run.sh SECONDS DATA_DIR [BUILD_DIR]
#   SECONDS   how long to fuzz (600 for the usual ten minutes)
#   DATA_DIR  a forged data/ directory (build/data) for the well-formed seeds
#   BUILD_DIR default build-fuzz/ beside build/
# A crash leaves its input in BUILD_DIR/crashes/; keep it in fuzz/regressions/ once fixed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="$1"
data="$2"
dir="${3:-$root/build-fuzz}"

CXX=clang++-14 cmake -S "$root/fuzz" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j 2

seeds="$dir/seeds"
work="$dir/corpus"
mkdir -p "$seeds" "$work" "$dir/crashes"
cp "$data"/*.pcx "$seeds/"
"$root/fuzz/make_seeds.sh" "$seeds"

kept=("$root/fuzz/corpus")
[ -d "$root/fuzz/regressions" ] && kept+=("$root/fuzz/regressions")
mkdir -p "$root/fuzz/corpus"

# Inputs bigger than the largest pictures but the background add nothing but slowness.
nice "$dir/pcx_fuzz" -max_len=65536 -max_total_time="$seconds" -print_final_stats=1 \
  -artifact_prefix="$dir/crashes/" "$work" "$seeds" "${kept[@]}" 2>&1 | tee "$dir/fuzz.log"

# Keep the smallest set of inputs that reaches everything found so far, and the hand-made
# malformed pictures by name: each stands for a fault a decoder could have.
"$dir/pcx_fuzz" -merge=1 -max_len=65536 "$root/fuzz/corpus" "$work" "$seeds" 2>&1 | tail -n 3
cp "$seeds"/m_*.pcx "$root/fuzz/corpus/"
