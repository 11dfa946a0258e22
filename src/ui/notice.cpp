/*
 * Shows one centred line of text in a strip of the screen and counts its ticks down in noticeTick,
 * which puts the background back when the count reaches zero.
 */
#include "ui/notice.h"

#include "gfx/blit.h"
#include "gfx/cursor.h"

NoticeState notice;

void resetNotice() { notice = NoticeState{}; }

namespace {

// The dark strip above the board's frame.
constexpr int32_t kStripLeft = 240, kStripTop = 3, kStripWidth = 716, kStripHeight = 13;
constexpr int kMaxChars = static_cast<int>(sizeof notice.text) - 1;
// At 8 pixels a character, 89 characters take 712 of the 716 pixels.
static_assert(kMaxChars * 8 <= kStripWidth);

void clearStrip() {
  eraseCursor();
  restoreBackground(kStripLeft, kStripTop, kStripWidth, kStripHeight);
  captureUnderCursor();
}

}  // namespace

void showNotice(const char* line, int32_t ticks) {
  int n = 0;
  for (; line[n] != '\0' && n < kMaxChars; ++n) {
    char c = line[n];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    notice.text[n] = (c >= 32 && c <= 90) ? c : ' ';
  }
  notice.text[n] = '\0';
  notice.ticksLeft = ticks;
  // Wipes the previous line, whose ends would stick out beside a shorter new one.
  clearStrip();
  eraseCursor();
  // Centred: 10 characters take 80 pixels, so they start (716 - 80) / 2 = 318 pixels into the
  // strip.
  drawText(notice.text, kStripLeft + (kStripWidth - 8 * n) / 2, kStripTop);
  captureUnderCursor();
}

void noticeTick() {
  if (notice.ticksLeft <= 0) return;
  notice.ticksLeft -= 1;
  if (notice.ticksLeft == 0) clearStrip();
}
