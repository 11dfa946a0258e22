#include "gfx/display.h"

#include "platform/platform.h"

thread_local DisplayState display;

void resetDisplay() { display = DisplayState{}; }

uint8_t depthFromMasks(uint32_t red, uint32_t green, uint32_t blue) {
  return (red | green | blue) == 0xFFFF ? 16 : 15;
}

const char* setUpDisplay() {
  const platform::Failure failure = platform::openScreen(kScreenWidth, kScreenHeight, 16);
  // What the steps before the failed one made is the game's to release.
  const auto reached = [&](platform::Step step) {
    return !failure.failed() || failure.step > step;
  };
  if (reached(platform::Step::DisplayCreate)) display.directDraw = true;
  if (reached(platform::Step::DisplayPrimary)) display.primarySurface = true;
  switch (failure.step) {
    case platform::Step::DisplayCreate: return "Couldn't create DirectDraw Object. \n";
    case platform::Step::DisplayCooperative: return "Couldn't set cooperative level.\n";
    case platform::Step::DisplayMode: return "Couldn't set the display mode.\n";
    case platform::Step::DisplayPrimary: return "Couldn't create primary surface.\n";
    case platform::Step::None: return nullptr;
    default: return "Couldn't create a back surface.\n";
  }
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

namespace {

int64_t area(const platform::Rect& r) { return static_cast<int64_t>(r.w) * r.h; }

platform::Rect unite(const platform::Rect& a, const platform::Rect& b) {
  const int32_t left = a.x < b.x ? a.x : b.x;
  const int32_t top = a.y < b.y ? a.y : b.y;
  const int32_t right = a.x + a.w > b.x + b.w ? a.x + a.w : b.x + b.w;
  const int32_t bottom = a.y + a.h > b.y + b.h ? a.y + a.h : b.y + b.h;
  return platform::Rect{left, top, right - left, bottom - top};
}

bool meets(const platform::Rect& a, const platform::Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool contains(const platform::Rect& outer, const platform::Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

// Adds `r` to the changed region.
void addToRegion(const platform::Rect& r) {
  ChangedRegion& region = display.changed;
  for (int i = 0; i < region.count; ++i) {
    if (contains(region.rects[i], r)) return;
  }
  if (region.count < ChangedRegion::kCapacity) {
    region.rects[region.count++] = r;
    return;
  }
  // Full: grow the rectangle that grows least by taking the new one in.
  int best = 0;
  int64_t bestGrowth = -1;
  for (int i = 0; i < region.count; ++i) {
    const int64_t growth = area(unite(region.rects[i], r)) - area(region.rects[i]);
    if (bestGrowth < 0 || growth < bestGrowth) {
      best = i;
      bestGrowth = growth;
    }
  }
  region.rects[best] = unite(region.rects[best], r);
}

}  // namespace

void markChanged(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  // Clipped to the screen, in 64 bits so that no far-off rectangle can overflow.
  const int64_t left = x < 0 ? 0 : x;
  const int64_t top = y < 0 ? 0 : y;
  const int64_t right = static_cast<int64_t>(x) + width > kScreenWidth ? kScreenWidth : static_cast<int64_t>(x) + width;
  const int64_t bottom = static_cast<int64_t>(y) + height > kScreenHeight ? kScreenHeight : static_cast<int64_t>(y) + height;
  if (left >= right || top >= bottom) return;
  const platform::Rect r{static_cast<int32_t>(left), static_cast<int32_t>(top),
                         static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
  HandMarks& hand = display.hand;
  if (hand.marking) {
    for (int k = 0; k < hand.count; ++k) {
      if (contains(hand.rects[k], r)) return;
    }
    if (hand.count < 2) {
      hand.rects[hand.count++] = r;
    } else {
      hand.rects[1] = unite(hand.rects[1], r);
    }
    return;
  }
  addToRegion(r);
}

void clearChanged() {
  display.changed.count = 0;
  display.hand.count = 0;
}

bool flipPages() {
  // The hand's rectangles join the region unless it stands where it was shown, drawn the same,
  // over pixels nothing else has changed since.
  HandMarks& hand = display.hand;
  if (hand.count > 0) {
    bool still = hand.now == hand.shown;
    for (int i = 0; still && i < display.changed.count; ++i) {
      for (int k = 0; k < hand.count; ++k) {
        if (meets(display.changed.rects[i], hand.rects[k])) still = false;
      }
    }
    if (!still) {
      for (int k = 0; k < hand.count; ++k) addToRegion(hand.rects[k]);
    }
    hand.count = 0;
  }
  // A flip that failed showed nothing: what changed stays to be sent by the next one.
  if (!platform::displayFlip(display.changed.rects, display.changed.count)) {
    hand.shown.valid = false;  // the screen may not show the hand drawn last
    return false;
  }
  hand.shown = hand.now;
  clearChanged();
  return true;
}

void releaseDisplay() {
  if (!display.directDraw) return;
  if (display.primarySurface) {
    platform::displayReleasePrimary();
    display.primarySurface = false;
  }
  platform::displayReleaseObject();
  display.directDraw = false;
}
