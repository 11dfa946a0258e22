// The display: a 1024 x 768 back buffer of 16-bit pixels that keeps its content from one
// tick to the next, in one of two layouts (5-6-5 or 5-5-5) that the screen decides.
#pragma once

#include <cstdint>

#include "platform/platform.h"

using Pixel16 = uint16_t;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// Where the locked back buffer lies. Valid between lockBackBuffer and unlockBackBuffer.
struct BackBufferView {
  Pixel16* screenPixels = nullptr;
  int32_t pitch = 0;  // bytes from one row to the next
};

// What the drawing calls changed since the last flip: a short list of rectangles on the
// screen, together covering every pixel written. Its room is fixed; when it is full, a new
// rectangle is merged into the one it enlarges least, so the region only ever grows to cover
// more, never less, and nothing is allocated.
struct ChangedRegion {
  static constexpr int kCapacity = 32;
  platform::Rect rects[kCapacity];
  int count = 0;
};

// The hand is erased and drawn again in every tick, where it stands still as much as where it
// moves; its own rectangles are therefore kept apart from the region until the flip. Drawn at
// the same place with the same pictures as in the last frame shown, and with nothing else
// changed beneath it, it changes no pixel on the screen and its rectangles are dropped.
struct HandMarks {
  struct Drawn {
    bool valid = false;  // false: erased and not drawn again
    int32_t x = 0;
    int32_t y = 0;
    const void* overlayPixels = nullptr;
    const void* overlayColours = nullptr;
    bool operator==(const Drawn& o) const {
      return valid && o.valid && x == o.x && y == o.y && overlayPixels == o.overlayPixels &&
             overlayColours == o.overlayColours;
    }
  };
  bool marking = false;     // the hand is being erased or drawn: marks go to `rects`
  platform::Rect rects[2];  // what the hand's own writes covered since the last flip
  int count = 0;
  Drawn now;                // the hand in the back buffer
  Drawn shown;              // the hand in the last frame sent
};

struct DisplayState {
  bool directDraw = false;      // the display object exists
  bool primarySurface = false;  // the flipping chain exists
  uint8_t colourDepth = 0;      // 16 for 5-6-5, 15 for 5-5-5, 0 before start-up
  BackBufferView view;
  ChangedRegion changed;
  HandMarks hand;
};
extern thread_local DisplayState display;
void resetDisplay();

// Three 8-bit channels to a pixel of the current layout (low bits dropped).
// (Here rather than in display.cpp: the per-pixel loops of the grid and the marks call these
// for every pixel, and inlined they cost a fraction.)
inline Pixel16 packRgb(uint16_t r, uint16_t g, uint16_t b) {
  if (display.colourDepth == 16) {
    return static_cast<Pixel16>((r >> 3) * 2048 + (g >> 2) * 32 + (b >> 3));
  }
  return static_cast<Pixel16>((r >> 3) * 1024 + (g >> 3) * 32 + (b >> 3));
}
// One channel ("r", "g" or "b") of a pixel, its bits at the top of the byte; 255 for any other letter.
inline uint8_t channelOf(Pixel16 p, const char* channel) {
  const bool wide = display.colourDepth == 16;
  switch (channel[0]) {
    case 'r':
      return static_cast<uint8_t>(wide ? (p >> 11) * 8 : ((p >> 10) & 31) * 8);
    case 'g':
      return static_cast<uint8_t>(wide ? ((p >> 5) & 63) * 4 : ((p >> 5) & 31) * 8);
    case 'b':
      return static_cast<uint8_t>((p & 31) * 8);
    default:
      return 255;
  }
}
// 16 when the three masks OR to 0xFFFF, otherwise 15.
uint8_t depthFromMasks(uint32_t red, uint32_t green, uint32_t blue);

// The display set-up steps in order. Returns nullptr when all of them worked, else the message
// of the step that failed (the steps after it are not tried); the caller ends start-up.
const char* setUpDisplay();
// Locks the back buffer once to read its pixel layout into colourDepth.
void detectPixelLayout();

// Adds a rectangle that the caller is about to write (or has written) to the changed region;
// the part outside the screen is left out. Every write to the back buffer goes with one.
void markChanged(int32_t x, int32_t y, int32_t width, int32_t height);
// Forgets the changed region (after a flip has sent it).
void clearChanged();

bool lockBackBuffer();
bool unlockBackBuffer();
// Shows the back buffer: sends the changed region and starts a new, empty one.
bool flipPages();
void releaseDisplay();

// Pixel (x, y) of the locked back buffer; rows are stepped by the pitch.
inline Pixel16* screenRow(int y) {
  return reinterpret_cast<Pixel16*>(reinterpret_cast<uint8_t*>(display.view.screenPixels) +
                                    static_cast<intptr_t>(y) * display.view.pitch);
}
inline Pixel16& screenAt(int x, int y) { return screenRow(y)[x]; }
