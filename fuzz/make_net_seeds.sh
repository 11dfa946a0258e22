#!/usr/bin/env bash
# Writes the network messages that seed the message fuzzer into DIR: one well-formed message of
# each kind (n_*) and hand-made malformed ones (m_*), each standing for a fault a decoder could
# have.
# usage: fuzz/make_net_seeds.sh DIR
set -euo pipefail
out="$1"
mkdir -p "$out"
seed() { printf "$2" >"$out/$1"; }

# hello: kind 1, magic, protocol 1, role, version length, version, token flag [, token]
seed n_hello              '\x01ZBXN\x01\x00\x01\x051.0.0\x00'
seed n_hello_token        '\x01ZBXN\x01\x00\x02\x051.0.0\x01\xef\xcd\xab\x89\x67\x45\x23\x01'
seed n_hello_protocol_9   '\x01ZBXN\x09\x00'
seed n_refuse_protocol    '\x02\x01\x01\x00'
seed n_refuse_busy        '\x02\x02\x01\x00'
# change: kind 3, sequence, change kind, fields
seed n_move               '\x03\x01\x00\x00\x00\x01\x02\x03\x04\x05\x10\x32\x54\x76\x98\xba\xdc\xfe'
seed n_jump               '\x03\x02\x00\x00\x00\x01\x09\x09\x07\x07\x00\x00\x00\x00\x00\x00\x00\x00'
seed n_start              '\x03\x03\x00\x00\x00\x02'
seed n_stop               '\x03\x04\x00\x00\x00\x03'
seed n_board_size         '\x03\x05\x00\x00\x00\x04\x01\x00'
seed n_colour             '\x03\xff\xff\xff\xff\x05\x02\x01\x01'
seed n_bye                '\x04\x02'

seed m_empty              ''
seed m_unknown_kind       '\x07'
seed m_bad_magic          '\x01ZBXM\x01\x00\x01\x00\x00'
seed m_hello_cut          '\x01ZBXN\x01\x00\x01\x05\x31'
seed m_version_too_long   '\x01ZBXN\x01\x00\x01\x19aaaaaaaaaaaaaaaaaaaaaaaaa\x00'
seed m_version_format     '\x01ZBXN\x01\x00\x01\x02%n\x00'
seed m_token_cut          '\x01ZBXN\x01\x00\x01\x00\x01\x01\x02'
seed m_move_off_board     '\x03\x01\x00\x00\x00\x01\x0a\x00\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00'
seed m_move_too_far       '\x03\x01\x00\x00\x00\x01\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00'
seed m_move_cut           '\x03\x01\x00\x00\x00\x01\x00\x00\x01\x01\x00\x00'
seed m_sequence_zero      '\x03\x00\x00\x00\x00\x02'
seed m_change_kind_9      '\x03\x01\x00\x00\x00\x09'
seed m_colour_player_3    '\x03\x01\x00\x00\x00\x05\x03\x00\x01'
seed m_trailing           '\x04\x01\x00'
head -c 65 /dev/zero | tr '\0' '\3' >"$out/m_too_long"
