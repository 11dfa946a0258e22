#include "gfx/blit.h"

#include <cstring>

namespace {

// Copies n pixels of one row through `colours`, leaving the screen as it is wherever the
// converted colour equals `key`.
//
// Eight pixels at a time: the eight table look-ups are gathered into one vector, compared
// with the key at once, and merged with what the screen holds, so a keyed pixel is written
// back with its own old value. No branch depends on the picture, which keeps sprites with
// ragged transparent edges as fast as solid pictures.
inline void copyRowKeyed(const uint8_t* src, Pixel16* dst, int32_t n, const Pixel16* colours,
                         Pixel16 key) {
  int32_t i = 0;
#if defined(__GNUC__)
  typedef uint16_t Lanes __attribute__((vector_size(16)));
  const Lanes keys = {key, key, key, key, key, key, key, key};
  for (; i + 8 <= n; i += 8) {
    const uint8_t* s = src + i;
    const Lanes v = {colours[s[0]], colours[s[1]], colours[s[2]], colours[s[3]],
                     colours[s[4]], colours[s[5]], colours[s[6]], colours[s[7]]};
    const Lanes drawn = reinterpret_cast<Lanes>(v != keys);
    Lanes old;
    std::memcpy(&old, dst + i, sizeof old);
    const Lanes merged = (v & drawn) | (old & ~drawn);
    std::memcpy(dst + i, &merged, sizeof merged);
  }
#endif
  for (; i < n; ++i) {
    const Pixel16 v = colours[src[i]];
    if (v != key) dst[i] = v;
  }
}

}  // namespace

void blitKeyed(int32_t srcX, int32_t srcY, int32_t width, int32_t height, int32_t dstX,
               int32_t dstY, const uint8_t* pixels, const Pixel16* colours, int32_t srcPitch,
               Pixel16 key) {
  // The edges, pixel by pixel, come to this: a pixel right of column 1023 is skipped; the
  // first pixel left of that in a row at or below row 768 ends the copy; pixels above row 0
  // or left of column 0 are skipped. So a picture that starts right of the screen or below
  // it draws nothing, rows stop at the bottom edge, and every row draws the same range of
  // columns: the one inside both the rectangle and the screen, worked out once here.
  if (width <= 0 || height <= 0) return;
  if (dstX >= kScreenWidth || dstY >= kScreenHeight) return;
  const int64_t left = dstX;
  const int64_t top = dstY;
  const int64_t firstCol = left < 0 ? -left : 0;
  const int64_t endCol = left + width > kScreenWidth ? kScreenWidth - left : width;
  const int64_t firstRow = top < 0 ? -top : 0;
  const int64_t endRow = top + height > kScreenHeight ? kScreenHeight - top : height;
  if (firstCol >= endCol || firstRow >= endRow) return;

  const int32_t count = static_cast<int32_t>(endCol - firstCol);
  markChanged(static_cast<int32_t>(left + firstCol), static_cast<int32_t>(top + firstRow), count,
              static_cast<int32_t>(endRow - firstRow));
  const uint8_t* src = pixels + (static_cast<intptr_t>(srcY) + firstRow) * srcPitch + srcX + firstCol;
  uint8_t* dstRow = reinterpret_cast<uint8_t*>(screenRow(static_cast<int>(top + firstRow)))
                    + (left + firstCol) * static_cast<intptr_t>(sizeof(Pixel16));
  const intptr_t dstPitch = display.view.pitch;
  for (int64_t r = firstRow; r < endRow; ++r, src += srcPitch, dstRow += dstPitch) {
    copyRowKeyed(src, reinterpret_cast<Pixel16*>(dstRow), count, colours, key);
  }
}

void drawText(const char* text, int32_t x, int32_t y) {
  const IndexedImage& font = pictures.fontImage.image;
  const Pixel16* colours = pictures.fontImage.colours;
  for (; *text != '\0'; ++text, x += 8) {
    const int g = static_cast<unsigned char>(*text) - 32;
    if (g < 0 || g > 58) continue;  // no glyph: leave the cell as it is
    const uint8_t* glyph = font.pixels + g * 8;
    markChanged(x, y, 8, 12);
    for (int i = 0; i < 12; ++i, glyph += font.width) {
      Pixel16* cell = screenRow(y + i) + x;
      for (int j = 0; j < 8; ++j) {
        const Pixel16 v = colours[glyph[j]];
        if (v != 0) cell[j] = v;
      }
    }
  }
}

void drawNumber(int32_t value, int32_t x, int32_t y) {
  // Decimal digits, most significant first; at most 11 characters and the terminator.
  char digits[12];
  char reversed[11];
  int count = 0;
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  int at = 0;
  if (value < 0) digits[at++] = '-';
  while (count > 0) digits[at++] = reversed[--count];
  digits[at] = '\0';

  restoreBackground(x, y, 24, 12);
  int32_t textX = x;
  if (value < 10) textX += 4;
  if (value < 100) textX += 4;
  drawText(digits, textX, y);
}

void drawBackground() { restoreBackground(0, 0, kScreenWidth, kScreenHeight); }

void restoreBackground(int32_t x, int32_t y, int32_t width, int32_t height) {
  const Picture& bg = pictures.backgroundImage;
  blitKeyed(x, y, width, height, x, y, bg.image.pixels, bg.colours, bg.image.width, 0);
}

bool backgroundShown(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > kScreenWidth ||
      y + height > kScreenHeight) {
    return false;
  }
  const Picture& bg = pictures.backgroundImage;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* src = bg.image.pixels + static_cast<intptr_t>(y + r) * bg.image.width + x;
    const Pixel16* dst = screenRow(y + r) + x;
    for (int32_t i = 0; i < width; ++i) {
      const Pixel16 v = bg.colours[src[i]];
      if (v != 0 && dst[i] != v) return false;
    }
  }
  return true;
}
