#include "gfx/display.h"

#include "platform/platform.h"

DisplayState display;

void resetDisplay() { display = DisplayState{}; }

uint8_t depthFromMasks(uint32_t red, uint32_t green, uint32_t blue) {
  return (red | green | blue) == 0xFFFF ? 16 : 15;
}

const char* setUpDisplay() {
  if (!platform::displayCreate()) {
    return "Couldn't create DirectDraw Object. \n";
  }
  display.directDraw = true;
  if (!platform::displaySetCooperative()) {
    return "Couldn't set cooperative level.\n";
  }
  if (!platform::displaySetMode(kScreenWidth, kScreenHeight, 16)) {
    return "Couldn't set the display mode.\n";
  }
  if (!platform::displayCreatePrimary()) {
    return "Couldn't create primary surface.\n";
  }
  display.primarySurface = true;
  if (!platform::displayGetBackBuffer()) {
    return "Couldn't create a back surface.\n";
  }
  return nullptr;
}

void detectPixelLayout() {
  // A failed lock leaves the masks at 0, which reads as 5-5-5: the same as any
  // other layout that is not exactly 5-6-5.
  platform::LockedSurface surface;
  platform::displayLock(surface);
  display.colourDepth = depthFromMasks(surface.redMask, surface.greenMask, surface.blueMask);
  platform::displayUnlock();
}

bool lockBackBuffer() {
  platform::LockedSurface surface;
  if (!platform::displayLock(surface)) return false;
  display.view.screenPixels = surface.pixels;
  display.view.pitch = surface.pitch;
  return true;
}

bool unlockBackBuffer() { return platform::displayUnlock(); }

bool flipPages() { return platform::displayFlip(); }

void releaseDisplay() {
  if (!display.directDraw) return;
  if (display.primarySurface) {
    platform::displayReleasePrimary();
    display.primarySurface = false;
  }
  platform::displayReleaseObject();
  display.directDraw = false;
}
