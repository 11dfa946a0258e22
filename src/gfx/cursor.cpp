#include "gfx/cursor.h"

#include "game/board.h"
#include "gfx/blit.h"
#include "gfx/pcx.h"
#include "io/mouse.h"

CursorState cursor;

void resetCursor() {
  for (auto& column : cursor.cursorSave) {
    for (int32_t& entry : column) entry = kNothingSaved;
  }
  cursor.cursorSaveX = 0;
  cursor.cursorSaveY = 0;
}

void eraseCursor() {
  for (int i = 0; i < kCursorWidth; ++i) {
    for (int j = 0; j < kCursorHeight; ++j) {
      const int32_t saved = cursor.cursorSave[i][j];
      if (saved != kNothingSaved) {
        screenAt(cursor.cursorSaveX + i, cursor.cursorSaveY + j) = static_cast<Pixel16>(saved);
      }
    }
  }
}

void captureUnderCursor() {
  cursor.cursorSaveX = mouse.cursorX;
  cursor.cursorSaveY = mouse.cursorY;
  const Picture& mask = pictures.handMaskImage;
  for (int i = 0; i < kCursorWidth; ++i) {
    for (int j = 0; j < kCursorHeight; ++j) {
      const int x = mouse.cursorX + i;
      const int y = mouse.cursorY + j;
      const bool covered = mask.colours[mask.image.pixels[j * kCursorWidth + i]] != 0;
      cursor.cursorSave[i][j] =
          (x < kScreenWidth && y < kScreenHeight && covered) ? screenAt(x, y) : kNothingSaved;
    }
  }
}

void drawCursor() {
  eraseCursor();
  captureUnderCursor();
  const Picture& hand = pictures.handImage;
  blitKeyed(0, 0, kCursorWidth, kCursorHeight, mouse.cursorX, mouse.cursorY, hand.image.pixels,
            hand.colours, kCursorWidth, 0);
  if (game.gameRunning) {
    const Pixel16* tint = pictures.stoneColours[game.currentPlayer == 1 ? 1 : 2];
    blitKeyed(0, 0, kCursorWidth, kCursorHeight, mouse.cursorX, mouse.cursorY,
              pictures.handStoneImage.image.pixels, tint, kCursorWidth, 0);
  } else {
    const Picture& idle = pictures.handIdleImage;
    blitKeyed(0, 0, kCursorWidth, kCursorHeight, mouse.cursorX, mouse.cursorY,
              idle.image.pixels, idle.colours, kCursorWidth, 0);
  }
}
