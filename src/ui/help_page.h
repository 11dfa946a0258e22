// The help page (F1): every key, mouse action and command-line option a player can use, in
// the game's language and font, on a dark page over the board. Any key or click closes it and
// puts back the board as it was; the game waits behind it (its ticks do not count).
#pragma once

#include <cstdint>

#include "gfx/display.h"

// The page's place over the board.
constexpr int32_t kHelpLeft = 290, kHelpTop = 80, kHelpWidth = 620, kHelpHeight = 610;

struct HelpState {
  bool shown = false;
  Pixel16 saved[kHelpHeight][kHelpWidth];  // the screen under the page
};
extern HelpState help;
void resetHelp();

// The page's lines in the current language (a null entry ends them); for the tests.
const char* const* helpLines();

// Draws the page over the board, keeping what it covers.
void openHelp();
// Puts back what the page covered.
void closeHelp();
