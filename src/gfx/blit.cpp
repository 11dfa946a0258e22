#include "gfx/blit.h"

#include <cstdio>

void blitKeyed(int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
               int32_t dstY, const uint8_t* pixels, const Pixel16* colours, int32_t srcPitch,
               Pixel16 key) {
  // Rows above the screen and columns left of it are skipped; the copy ends at the first
  // row at or below the bottom edge; columns right of the edge are skipped.
  const uint8_t* src = pixels + static_cast<intptr_t>(srcY) * srcPitch + srcX;
  for (int32_t r = 0; r < height; ++r, src += srcPitch) {
    const int32_t y = dstY + r;
    if (y < 0) continue;
    if (y >= kScreenHeight) {
      // The bottom edge only ends the copy at a pixel left of column 1024.
      if (dstX < kScreenWidth) return;
      continue;
    }
    Pixel16* row = screenRow(y);
    for (int32_t c = 0; c < width; ++c) {
      const int32_t x = dstX + c;
      if (x < 0 || x >= kScreenWidth) continue;
      const Pixel16 v = colours[src[c]];
      if (v != key) row[x] = v;
    }
  }
}

void drawText(const char* text, int32_t x, int32_t y) {
  const IndexedImage& font = pictures.fontImage.image;
  const Pixel16* colours = pictures.fontImage.colours;
  for (; *text != '\0'; ++text, x += 8) {
    const int g = static_cast<unsigned char>(*text) - 32;
    if (g < 0 || g > 58) continue;  // no glyph: leave the cell as it is
    for (int i = 0; i < 12; ++i) {
      Pixel16* row = screenRow(y + i);
      const uint8_t* glyph = font.pixels + i * font.width + g * 8;
      for (int j = 0; j < 8; ++j) {
        const Pixel16 v = colours[glyph[j]];
        if (v != 0) row[x + j] = v;
      }
    }
  }
}

void drawNumber(int32_t value, int32_t x, int32_t y) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%d", value);
  const Picture& bg = pictures.backgroundImage;
  blitKeyed(x, y, 24, 12, x, y, bg.image.pixels, bg.colours, 1024, 0);
  int32_t textX = x;
  if (value < 10) textX += 4;
  if (value < 100) textX += 4;
  drawText(digits, textX, y);
}

void drawBackground() {
  const Picture& bg = pictures.backgroundImage;
  blitKeyed(0, 0, kScreenWidth, kScreenHeight, 0, 0, bg.image.pixels, bg.colours, 1024, 0);
}
