// The hand cursor, drawn by the program into the back buffer over whatever lies beneath,
// with the pixels under its mask saved so that they can be put back.
#pragma once

#include <cstdint>

#include "gfx/display.h"

constexpr int kCursorWidth = 70;
constexpr int kCursorHeight = 44;
// Marks a saved entry that holds nothing; a screen pixel of value 1 is therefore never restored.
constexpr int32_t kNothingSaved = 1;

struct CursorState {
  int32_t cursorSave[80][50];  // [column][row]; columns 0..69 and rows 0..43 are used
  int32_t cursorSaveX = 0;
  int32_t cursorSaveY = 0;
};
extern thread_local CursorState cursor;
// Every saved entry back to "nothing saved".
void resetCursor();

// Puts the saved pixels back.
void eraseCursor();
// Saves the pixels under the mask at the current cursor position.
void captureUnderCursor();
// Erases, captures and draws the hand at the current cursor position, then the overlay given
// (a 70 x 44 picture's pixels, drawn through `overlayColours`).
void drawCursor(const uint8_t* overlayPixels, const Pixel16* overlayColours);
