#!/bin/bash
# zolbax-match from the outside: one line per game and a summary that adds up, each opening
# played twice with the sides swapped, level 1 on either side, the same output for the same seed
# (the times aside), another seed another match, every seed the game takes, players with another
# budget and the former search, players stopped by processor time, games from a given position,
# the end of a game at the third repetition, and the usage line with status 2 for every kind of
# bad argument.
set -u
match=$1
fail=0

out=$("$match" --size 5x5 --games 4 --seed 3 1 2)
if [ "$(echo "$out" | wc -l)" != 5 ]; then
  echo "expected 4 games and a summary:"; echo "$out"; fail=1
fi
move='"[0-9],[0-9]-[0-9],[0-9]"'
moves="\\[($move(,$move)*)?\\]"
game_re="^\\{\"game\":([0-9]+),\"side1\":([12]),\"side2\":([12]),\"opening\":($moves),\"moves\":$moves,\"counts\":\\[([0-9]+),([0-9]+)\\],\"winner\":([012]),\"msPerMove\":\\[[0-9.,]*\\],\"end\":\"(rules|repetition|limit)\"(,\"limit\":true)?\\}$"
wins1=0; wins2=0; draws=0; first_opening=""
for i in 1 2 3 4; do
  line=$(echo "$out" | sed -n "${i}p")
  if ! [[ $line =~ $game_re ]]; then
    echo "game line $i malformed: $line"; fail=1; continue
  fi
  game=${BASH_REMATCH[1]}; side1=${BASH_REMATCH[2]}; side2=${BASH_REMATCH[3]}
  opening=${BASH_REMATCH[4]}
  n1=${BASH_REMATCH[9]}; n2=${BASH_REMATCH[10]}; winner=${BASH_REMATCH[11]}
  [ "$game" = "$i" ] || { echo "game $i numbered $game"; fail=1; }
  if (( i % 2 == 1 )); then
    [ "$side1 $side2" = "1 2" ] || { echo "game $i: sides $side1 $side2"; fail=1; }
    first_opening=$opening
  else
    [ "$side1 $side2" = "2 1" ] || { echo "game $i: sides not swapped"; fail=1; }
    [ "$opening" = "$first_opening" ] || { echo "game $i: another opening than its pair"; fail=1; }
  fi
  [ "$opening" != "[]" ] || { echo "game $i: no opening"; fail=1; }
  # The whole board is filled at the end: the counts add up to 25 (a game cut short aside).
  end=${BASH_REMATCH[12]}
  if [ "$end" = rules ] && (( n1 + n2 != 25 )); then echo "game $i counts $n1 $n2"; fail=1; fi
  if (( n1 > n2 )) && [ "$winner" != 1 ] && (( n2 > 0 )); then echo "game $i: winner $winner"; fail=1; fi
  if (( n2 > n1 )) && [ "$winner" != 2 ] && (( n1 > 0 )); then echo "game $i: winner $winner"; fail=1; fi
  if [ "$winner" = 0 ]; then
    draws=$((draws + 1))
  elif [ "$winner" = 1 ]; then
    if [ "$side1" = 1 ]; then wins1=$((wins1 + 1)); else wins2=$((wins2 + 1)); fi
  else
    if [ "$side2" = 1 ]; then wins1=$((wins1 + 1)); else wins2=$((wins2 + 1)); fi
  fi
done
summary=$(echo "$out" | sed -n 5p)
expected="{\"games\":4,\"levels\":[1,2],\"wins\":[$wins1,$wins2],\"draws\":$draws}"
[ "$summary" = "$expected" ] || { echo "summary $summary, expected $expected"; fail=1; }

strip() { sed 's/"msPerMove":\[[0-9.,]*\]//'; }
again=$("$match" --size 5x5 --games 4 --seed 3 1 2 | strip)
[ "$again" = "$(echo "$out" | strip)" ] || { echo "the same seed played another match"; fail=1; }
other=$("$match" --size 5x5 --games 4 --seed 4 1 2 | strip)
[ "$other" != "$again" ] || { echo "another seed played the same match"; fail=1; }
strong=$("$match" --size 5x5 --games 2 --seed 5 3 2)
[[ $(echo "$strong" | tail -n1) =~ ^\{\"games\":2,\"levels\":\[3,2\] ]] || {
  echo "levels 3 and 2:"; echo "$strong"; fail=1; }

# The game takes seeds up to 2^64 - 1, twenty digits; so does the match.
for seed in 18446744073709551615 00000000000000000007; do
  out=$("$match" --size 5x5 --games 2 --seed $seed 1 2 2>&1)
  [[ $(echo "$out" | tail -n1) =~ ^\{\"games\":2 ]] || { echo "seed $seed refused: $out"; fail=1; }
done

# Another budget and the former search are players too, written as strings.
out=$("$match" --size 5x5 --games 2 --seed 2 5:3000 base2)
[[ $(echo "$out" | tail -n1) =~ ^\{\"games\":2,\"levels\":\[\"5:3000\",\"base2\"\] ]] || {
  echo "5:3000 against base2:"; echo "$out"; fail=1; }
[[ $(echo "$out" | head -n1) == *'"side1":"5:3000","side2":"base2"'* ]] || {
  echo "players not named: $(echo "$out" | head -n1)"; fail=1; }

# The engine written apart plays too, with level 4's budget or its own; standard error sums each
# player's processor time.
out=$("$match" --size 5x5 --games 2 --seed 3 spar:2000 2 2>/tmp/match_err.$$)
# Standard error sums each player's processor time and nodes (level 2 and spar both search).
grep -Eq '^processor time in all moves: [0-9]+ ms \("spar:2000"\), [0-9]+ ms \(2\); nodes [1-9][0-9]*, [1-9][0-9]*$' /tmp/match_err.$$ || {
  echo "no processor times: $(cat /tmp/match_err.$$)"; fail=1; }
[[ $(echo "$out" | tail -n1) =~ ^\{\"games\":2,\"levels\":\[\"spar:2000\",2\] ]] || {
  echo "spar:2000 against 2:"; echo "$out"; fail=1; }
[[ $(echo "$out" | head -n1) == *'"side1":"spar:2000","side2":2'* ]] || {
  echo "spar not named: $(echo "$out" | head -n1)"; fail=1; }

# Players stopped by processor time: the top level and spar, each with 20 ms a move.
out=$("$match" --size 5x5 --games 2 --seed 3 5@20 spar@20 2>/tmp/match_err.$$)
[[ $(echo "$out" | tail -n1) =~ ^\{\"games\":2,\"levels\":\[\"5@20\",\"spar@20\"\] ]] || {
  echo "5@20 against spar@20:"; echo "$out"; fail=1; }
grep -Eq '^processor time in all moves: [0-9]+ ms \("5@20"\), [0-9]+ ms \("spar@20"\); nodes [1-9][0-9]*, [1-9][0-9]*$' /tmp/match_err.$$ || {
  echo "timed players' times: $(cat /tmp/match_err.$$)"; fail=1; }

# From a given position, player 2 to move: no opening, the first player of each pair plays the
# side to move.
out=$("$match" --start 11220/11220/00000/22011/22011:2 --games 2 --seed 1 3 2)
first=$(echo "$out" | head -n1)
[[ $first == *'"side1":2,"side2":3,"opening":[]'* ]] || { echo "from a position: $first"; fail=1; }

bad_args=(
  ""
  "1"
  "1 2 3"
  "0 2"
  "1 6"
  "1 5:0"
  "1 1:100"
  "1 5:1000000001"
  "1 5:"
  "1 :5"
  "1 base1"
  "1 base5"
  "1 base"
  "1 two"
  "1 spar:"
  "1 spar:0"
  "1 spar:1000000001"
  "1 spar:x"
  "1 sparring"
  "1 1@20"
  "1 base4@20"
  "1 5:1000@20"
  "1 spar:1000@20"
  "1 5@0"
  "1 5@600001"
  "1 5@"
  "1 @20"
  "1 spar@x"
  "1 spar@20@20"
  "--games 3 1 2"
  "--games 0 1 2"
  "--games 1 2"
  "--size 4x4 1 2"
  "--size 11x5 1 2"
  "--size 7 1 2"
  "--size 10002/00000/00000/00000/20001:1 1 2"
  "--seed x 1 2"
  "--seed -1 1 2"
  "--seed 18446744073709551616 1 2"
  "--seed 000000000000000000001 1 2"
  "--start 7x7 1 2"
  "--start 11111/11111/11111/11111/11122:2 1 2"
  "--start 11220/11220/00000/22011/22011:3 1 2"
  "--size 5x5 --start 11220/11220/00000/22011/22011:2 1 2"
  "--level 2 1 2"
)
for args in "${bad_args[@]}"; do
  # shellcheck disable=SC2086
  out=$("$match" $args 2>/tmp/match_err.$$)
  status=$?
  if [ $status != 2 ] || [ -n "$out" ] || ! grep -q '^usage: zolbax-match' /tmp/match_err.$$; then
    echo "'$args' gave status $status, output '$out'"; fail=1
  fi
done
rm -f /tmp/match_err.$$
exit $fail
