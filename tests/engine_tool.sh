#!/bin/bash
# zolbax-engine from the outside: a table of inputs, each with the answer lines it must give
# (search lines "info ..." aside, checked on their own), good commands and malformed ones; a
# malformed line changes nothing; a line too long is refused; the moves answered along a game are
# legal; the same question gives the same answer; quit and the end of the input end the program.
set -u
engine=$1
fail=0

# Runs the engine on the input, keeps its output without the info lines.
answers() { printf '%b' "$1" | "$engine" | grep -v '^info '; }

# input | expected answer lines (each a regular expression, joined by ';')
cases=(
  'position 6x6\ngo level 1\n|^bestmove [0-9],[0-9]-[0-9],[0-9]$'
  'position 6x6\ngo level 2\n|^bestmove (0,0|5,5)-[0-9],[0-9]$'
  'position 6x6\ngo level 5 seed 9\n|^bestmove (0,0|5,5)-[0-9],[0-9]$'
  'position 7x7\ngo nodes 5000\n|^bestmove (0,0|6,6)-[0-9],[0-9]$'
  'position 7x7\ngo movetime 50\n|^bestmove (0,0|6,6)-[0-9],[0-9]$'
  # The clone into the last empty square fills the board 18 : 18; every jump into it loses.
  'position 011222/111222/111222/111222/111222/111222:1\ngo level 4\n|^bestmove [01],[01]-0,0$'
  # Of three clones only the one to (4,0) does not lose.
  'position 212200/212221/112220/112222/111222/111222:1\ngo level 5\n|^bestmove [0-9],[0-9]-4,0$'
  # Player 2 to move without stones, and without an empty square: no move.
  'position 11111/11111/11111/11111/11110:2\ngo level 3\n|^bestmove none$'
  'position 11111/11111/11111/11111/11122:2\ngo nodes 100\n|^bestmove none$'
  'position 11111/11111/11111/11111/11122:2\ngo level 1\n|^bestmove none$'
  # Malformed lines answer an error and leave the position as it was: player 2 has no move.
  'position 11111/11111/11111/11111/11122:2\nposition 7x7x\ngo level 2\n|^error position ;^bestmove none$'
  'position 11111/11111/11111/11111/11122:2\nposition\ngo level 2\n|^error position ;^bestmove none$'
  'position 11111/11111/11111/11111/11122:2\nposition 5x5 extra\ngo level 2\n|^error position ;^bestmove none$'
  'position 11111/11111/11111/11111/11122:3\n|^error position '
  'position 1111/11111/11111/11111/11122:1\n|^error position '
  'position 4x4\n|^error position '
  'go\n|^error go '
  'go level\n|^error go '
  'go level 0\n|^error go '
  'go level 6\n|^error go '
  'go level 2 seed\n|^error go '
  'go level 2 seed x\n|^error go '
  'go level 2 seed 18446744073709551616\n|^error go '
  'go level 2 pepper 3\n|^error go '
  'go level -1\n|^error go '
  'go nodes 0\n|^error go '
  'go nodes 1000000001\n|^error go '
  'go nodes 12 13\n|^error go '
  'go movetime 0\n|^error go '
  'go movetime 3600001\n|^error go '
  'go depth 3\n|^error go '
  'go level 2.5\n|^error go '
  'stop\n|^error unknown command'
  'Position 7x7\n|^error unknown command'
  '\n|^error '
  'quit now\n|^error unknown command'
  # Blanks around the words do not matter; a carriage return before the line's end neither.
  '  position\t7x7  \r\n go   level 2 \n|^bestmove (0,0|6,6)-[0-9],[0-9]$'
  # quit ends the program at once; so does the end of the input, a last line without its end
  # still read.
  'quit\ngo level 2\n|'
  'position 7x7\ngo level 2|^bestmove (0,0|6,6)-[0-9],[0-9]$'
  # A default position: the start of a 7 x 7 game.
  'go level 2\n|^bestmove (0,0|6,6)-[0-9],[0-9]$'
)
for c in "${cases[@]}"; do
  input=${c%%|*}
  expected=${c#*|}
  got=$(answers "$input")
  IFS=';' read -r -a want <<<"$expected"
  mapfile -t lines <<<"$got"
  [ -z "$got" ] && lines=()
  if [ ${#lines[@]} != ${#want[@]} ]; then
    echo "input '$input': expected ${#want[@]} answers, got:"; echo "$got"; fail=1; continue
  fi
  for i in "${!want[@]}"; do
    if ! [[ ${lines[$i]} =~ ${want[$i]} ]]; then
      echo "input '$input': answer $((i + 1)) '${lines[$i]}' does not match '${want[$i]}'"; fail=1
    fi
  done
done

# A line far too long is refused, and the next one still read.
long=$(head -c 10000 /dev/zero | tr '\0' '1')
got=$(printf 'position %s\ngo level 2\n' "$long" | "$engine" | grep -v '^info ')
[[ $got == $'error line longer than 4096 characters\nbestmove '* ]] || {
  echo "a long line gave: ${got:0:200}"; fail=1; }

# The search reports its iterations: depths 1, 2, ... then the move.
got=$(printf 'position 8x8\ngo nodes 20000\n' | "$engine")
depths=$(echo "$got" | sed -n 's/^info depth \([0-9]*\) score -\{0,1\}[0-9]* nodes [0-9]*$/\1/p' | tr '\n' ' ')
[[ $depths == "1 2 3 "* ]] || { echo "info lines: $got"; fail=1; }
[[ $(echo "$got" | tail -n1) == bestmove* ]] || { echo "last line: $(echo "$got" | tail -n1)"; fail=1; }

# The same question, the same answer; another seed may pick another of the equal moves.
a=$(answers 'position 8x8\ngo level 3 seed 4\n')
b=$(answers 'position 8x8\ngo level 3 seed 4\n')
[ "$a" = "$b" ] || { echo "level 3 seed 4 answered $a, then $b"; fail=1; }

# Every move answered along a game is legal: the source holds a stone of the side to move, the
# target is empty and within two steps. The move is then made here and the game goes on.
board="1000002/0000000/0000000/0000000/0000000/0000000/2000001:1"
for turn in 1 2 3 4 5 6; do
  move=$(answers "position $board\ngo level $(( turn % 4 + 2 ))\n" | sed -n 's/^bestmove //p')
  [[ $move =~ ^([0-9]),([0-9])-([0-9]),([0-9])$ ]] || { echo "move '$move' on $board"; fail=1; break; }
  fc=${BASH_REMATCH[1]}; fr=${BASH_REMATCH[2]}; tc=${BASH_REMATCH[3]}; tr=${BASH_REMATCH[4]}
  IFS='/:' read -r -a rows <<<"$board"
  side=${rows[7]}
  [ "${rows[$fr]:$fc:1}" = "$side" ] || { echo "$move: no stone of $side at the source on $board"; fail=1; }
  [ "${rows[$tr]:$tc:1}" = 0 ] || { echo "$move: the target is not empty on $board"; fail=1; }
  dc=$(( tc > fc ? tc - fc : fc - tc )); dr=$(( tr > fr ? tr - fr : fr - tr ))
  (( dc <= 2 && dr <= 2 && dc + dr > 0 )) || { echo "$move: too far on $board"; fail=1; }
  # Make the move: the target becomes the side's, a jump empties the source, neighbours turn.
  other=$(( 3 - side ))
  for r in 0 1 2 3 4 5 6; do
    row=""
    for c in 0 1 2 3 4 5 6; do
      ch=${rows[$r]:$c:1}
      if (( c == tc && r == tr )); then ch=$side
      elif (( c == fc && r == fr && (dc == 2 || dr == 2) )); then ch=0
      elif [ "$ch" = "$other" ] && (( c - tc <= 1 && tc - c <= 1 && r - tr <= 1 && tr - r <= 1 )); then ch=$side
      fi
      row+=$ch
    done
    rows[$r]=$row
  done
  board="${rows[0]}/${rows[1]}/${rows[2]}/${rows[3]}/${rows[4]}/${rows[5]}/${rows[6]}:$other"
done
exit $fail
