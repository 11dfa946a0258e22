#!/bin/bash
# zolbax-perft from the outside: the published counts from the 7 x 7 start to depth 6, a board
# written out row by row giving the same counts as its size, each depth's line printed as soon as
# it is counted (a count far too deep to finish still shows the first ones), and the usage line
# with status 2 for every kind of bad argument.
set -u
perft=$1
fail=0

expected=$'1 16\n2 256\n3 6460\n4 155888\n5 4752668\n6 141865520'
got=$("$perft" 7x7 6)
if [ "$got" != "$expected" ]; then
  echo "7x7 6 printed:"; echo "$got"; fail=1
fi

a=$("$perft" 5x5 4)
b=$("$perft" 10002/00000/00000/00000/20001:1 4)
if [ "$a" != "$b" ] || [ "$(echo "$a" | wc -l)" != 4 ]; then
  echo "5x5 4 and its rows differ:"; echo "$a"; echo "$b"; fail=1
fi

# Depth 64 would run for ages: stopped after a few seconds, the shallow depths are out already.
timeout 5 "$perft" 7x7 64 >/tmp/perft_out.$$
first=$(head -n 5 /tmp/perft_out.$$)
rm -f /tmp/perft_out.$$
if [ "$first" != "$(echo "$expected" | head -n 5)" ]; then
  echo "7x7 64 stopped after 5 s had printed:"; echo "$first"; fail=1
fi

bad_args=(
  ""
  "7x7"
  "7x7 6 1"
  "7x7 0"
  "7x7 -1"
  "7x7 six"
  "7x7 65"
  "4x7 3"
  "11x7 3"
  "7x7x7 3"
  "10002/00000/00000/00000/20001 3"
  "10002/00000/00000/00000/20001:3 3"
  "10002/0000/00000/00000/20001:1 3"
  "10002/00000/00030/00000/20001:1 3"
  "1002/0000/0000/0000/2001:1 3"
)
for args in "${bad_args[@]}"; do
  # shellcheck disable=SC2086
  out=$("$perft" $args 2>/tmp/perft_err.$$)
  status=$?
  err=$(cat /tmp/perft_err.$$)
  if [ $status != 2 ] || [ -n "$out" ] || [[ "$err" != usage:* ]] || [ "$(echo "$err" | wc -l)" != 1 ]; then
    echo "arguments '$args': status $status, stdout '$out', stderr '$err'"; fail=1
  fi
done
rm -f /tmp/perft_err.$$
exit $fail
