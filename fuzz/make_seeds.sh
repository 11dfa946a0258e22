#!/usr/bin/env bash
# Writes the hand-made malformed pictures that seed the fuzzer into DIR.
# usage: fuzz/make_seeds.sh DIR
set -euo pipefail
out="$1"
mkdir -p "$out"

# header W H ENCODING: the 128-byte header of a W x H 8-bit picture.
header() {
  local w=$(($1 - 1)) h=$(($2 - 1))
  printf '\x0a\x05'"$(printf '\\x%02x' "$3")"'\x08\0\0\0\0'
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((w & 255)) $((w >> 8)) $((h & 255)) $((h >> 8)))"
  head -c 116 /dev/zero
}
# palette: the marker and 768 bytes.
palette() {
  printf '\x0c'
  for i in $(seq 0 255); do printf "$(printf '\\x%02x\\x%02x\\x%02x' $i $((255 - i)) $(((i * 7) & 255)))"; done
}
# A 4 x 2 picture, two runs of four.
pixels='\xc4\x01\xc4\x02'

{ header 4 2 1; } >"$out/m_header_cut_short.pcx"
truncate -s 100 "$out/m_header_cut_short.pcx"
{ header 4 2 1; } >"$out/m_header_only.pcx"
{ header 4 2 1; printf '\xc4'; } >"$out/m_run_without_value.pcx"
{ header 4 2 1; printf "$pixels"; } >"$out/m_no_palette.pcx"
{ header 4 2 1; printf "$pixels"; palette; } >"$out/m_palette_cut_short.pcx"
truncate -s 600 "$out/m_palette_cut_short.pcx"
{ header 4 2 1; printf "$pixels"; palette; } >"$out/m_palette_one_byte_short.pcx"
truncate -s -1 "$out/m_palette_one_byte_short.pcx"
{ header 4 2 1; printf '\xc0\x07\xc0\x07\xc0\x07'"$pixels"; palette; } >"$out/m_zero_runs.pcx"
{ header 2 2 1; printf '\x01\x02\xff\x05'; palette; } >"$out/m_run_past_the_end.pcx"
{ header 65536 65536 1; printf "$pixels"; palette; } >"$out/m_huge_size.pcx"
{ header 4 2 0; printf '\xc3\x07\xff\x00\x01\x02\x03\x04'; palette; } >"$out/m_no_encoding.pcx"
{ header 4 2 7; printf '\xc3\x07\xff\x00\x01\x02\x03\x04'; palette; } >"$out/m_unknown_encoding.pcx"
{ header 1 1 1; printf '\xc1\xc5'; palette; } >"$out/m_one_pixel.pcx"
{ header 4 2 1; printf "$pixels"; palette; head -c 50 /dev/zero; } >"$out/m_trailing_bytes.pcx"
