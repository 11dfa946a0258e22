// The computer opponent (always player 2): one move ahead, one reply deep.
#pragma once

#include <cstdint>

struct ComputerState {
  uint32_t rng = 1;  // never reseeded
};
extern ComputerState computer;
void resetComputer();

// Draws the next number 0..32767 from the generator.
int32_t drawRandom();
void computerMove();
