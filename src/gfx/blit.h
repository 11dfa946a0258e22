// Clipped, colour-keyed copies of picture rectangles into the locked back buffer, and the
// bitmap text built on them.
#pragma once

#include <cstdint>

#include "gfx/pcx.h"

// Copies a width x height rectangle from (srcX, srcY) of `pixels` (rows of srcPitch bytes)
// to screen (dstX, dstY) through `colours`, leaving out pixels that convert to `key`.
// Clips against the 1024 x 768 screen.
void blitKeyed(int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
               int32_t dstY, const uint8_t* pixels, const Pixel16* colours, int32_t srcPitch,
               Pixel16 key);
// Writes `text` (characters 32 to 90) in the 8 x 12 font, first glyph's corner at (x, y).
void drawText(const char* text, int32_t x, int32_t y);
// Restores the 24 x 12 field at (x, y) from the background and centres `value` in it.
void drawNumber(int32_t value, int32_t x, int32_t y);
// Draws the whole background picture.
void drawBackground();
// Copies a rectangle of the background picture to the same place on the screen.
void restoreBackground(int32_t x, int32_t y, int32_t width, int32_t height);
// Whether restoreBackground would leave the rectangle as it is: every pixel the background
// would write already shows. False for a rectangle not wholly on the screen.
bool backgroundShown(int32_t x, int32_t y, int32_t width, int32_t height);
