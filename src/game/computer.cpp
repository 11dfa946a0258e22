#include "game/computer.h"

ComputerState computer;

void resetComputer() { computer = ComputerState{}; }

int32_t drawRandom() {
  computer.rng = computer.rng * 214013u + 2531011u;
  return static_cast<int32_t>((computer.rng >> 16) & 0x7FFF);
}

// The search comes with the computer opponent.
void computerMove() {}
