#include "gfx/cursor.h"

#include "gfx/blit.h"
#include "gfx/pcx.h"
#include "io/mouse.h"

thread_local CursorState cursor;

void resetCursor() {
  for (auto& column : cursor.cursorSave) {
    for (int32_t& entry : column) entry = kNothingSaved;
  }
  cursor.cursorSaveX = 0;
  cursor.cursorSaveY = 0;
}

void eraseCursor() {
  display.hand.marking = true;
  markChanged(cursor.cursorSaveX, cursor.cursorSaveY, kCursorWidth, kCursorHeight);
  display.hand.marking = false;
  display.hand.now.valid = false;
  // Only on-screen pixels are ever saved, so every entry that holds one names a pixel on
  // the screen.
  for (int j = 0; j < kCursorHeight; ++j) {
    Pixel16* row = nullptr;
    for (int i = 0; i < kCursorWidth; ++i) {
      const int32_t saved = cursor.cursorSave[i][j];
      if (saved == kNothingSaved) continue;
      if (row == nullptr) row = screenRow(cursor.cursorSaveY + j) + cursor.cursorSaveX;
      row[i] = static_cast<Pixel16>(saved);
    }
  }
}

void captureUnderCursor() {
  cursor.cursorSaveX = mouse.cursorX;
  cursor.cursorSaveY = mouse.cursorY;
  // The part of the hand box that lies on the screen. The cursor never leaves the screen to
  // the left or the top; the guard keeps a position set by other means from reading outside.
  const int x0 = mouse.cursorX;
  const int y0 = mouse.cursorY;
  const int columns = x0 < 0 ? 0 : (kScreenWidth - x0 < kCursorWidth ? kScreenWidth - x0 : kCursorWidth);
  const int rows = y0 < 0 ? 0 : (kScreenHeight - y0 < kCursorHeight ? kScreenHeight - y0 : kCursorHeight);
  const Picture& mask = pictures.handMaskImage;
  for (int j = 0; j < kCursorHeight; ++j) {
    if (j >= rows || columns <= 0) {
      for (int i = 0; i < kCursorWidth; ++i) cursor.cursorSave[i][j] = kNothingSaved;
      continue;
    }
    const Pixel16* row = screenRow(y0 + j) + x0;
    const uint8_t* maskRow = mask.image.pixels + j * kCursorWidth;
    int i = 0;
    for (; i < columns; ++i) {
      cursor.cursorSave[i][j] = mask.colours[maskRow[i]] != 0 ? row[i] : kNothingSaved;
    }
    for (; i < kCursorWidth; ++i) cursor.cursorSave[i][j] = kNothingSaved;
  }
}

void drawCursor(const uint8_t* overlayPixels, const Pixel16* overlayColours) {
  // The old hand goes first, so that it is not saved along with what lies under the new one.
  eraseCursor();
  captureUnderCursor();
  const Picture& hand = pictures.handImage;
  display.hand.marking = true;
  blitKeyed(0, 0, kCursorWidth, kCursorHeight, mouse.cursorX, mouse.cursorY, hand.image.pixels,
            hand.colours, kCursorWidth, 0);
  blitKeyed(0, 0, kCursorWidth, kCursorHeight, mouse.cursorX, mouse.cursorY, overlayPixels,
            overlayColours, kCursorWidth, 0);
  display.hand.marking = false;
  display.hand.now = HandMarks::Drawn{true, mouse.cursorX, mouse.cursorY, overlayPixels,
                                      overlayColours};
}
