// The browser backend's window, events, clock, display and input (web_backend.h). The sound,
// the process and the files are in web_system.cpp.
#include "platform/web/web_backend.h"

#include <emscripten.h>

#include <cstring>
#include <deque>
#include <vector>

#include "platform/platform.h"

// ---- what the page does for the backend (its side is web/zolbax.js: Module.zolbaxPage)

// Shows or hides the canvas; the page sizes it to 1024 x 768 and makes its lookup table.
EM_JS(void, web_show_canvas, (int shown), {
  if (Module.zolbaxPage) Module.zolbaxPage.showCanvas(shown != 0);
});

// Puts the changed rectangles of the 5-6-5 back buffer on the canvas: each pixel through the
// page's table to RGBA (each field spread over 8 bits, as the desktop shows it), only there.
EM_JS(void, web_present, (const uint16_t* pixels, const int32_t* rects, int count), {
  var page = Module.zolbaxPage;
  if (!page || !page.context) return;
  page.frames = (page.frames || 0) + 1;  // every tick's flip, with or without a change
  if (count <= 0) return;
  var words = page.words, table = page.table, first = pixels >> 1;
  for (var i = 0; i < count; ++i) {
    var r = (rects >> 2) + 4 * i;
    var x = HEAP32[r], y = HEAP32[r + 1], w = HEAP32[r + 2], h = HEAP32[r + 3];
    if (x < 0) { w += x; x = 0; }
    if (y < 0) { h += y; y = 0; }
    if (x + w > 1024) w = 1024 - x;
    if (y + h > 768) h = 768 - y;
    if (w <= 0 || h <= 0) continue;
    for (var row = y; row < y + h; ++row) {
      var from = first + row * 1024 + x, to = row * 1024 + x;
      for (var col = 0; col < w; ++col) words[to + col] = table[HEAPU16[from + col]];
    }
    page.context.putImageData(page.image, 0, 0, x, y, w, h);
    page.pixels = (page.pixels || 0) + w * h;
  }
  if (!page.flips) page.firstPicture = performance.now();  // ms since the page was opened
  page.flips = (page.flips || 0) + 1;
});

namespace {

struct Backend {
  bool window = false;
  bool primary = false, backBufferAttached = false, locked = false;
  std::vector<uint16_t> backBuffer;
  std::deque<platform::Event> events;
  bool rightArrow = false;
  // The pointer's position in the picture, clamped to the cursor's range, and the position last
  // handed to the game: a read hands over the difference.
  int32_t pointerX = webbackend::kCursorStartX, pointerY = webbackend::kCursorStartY;
  int32_t handedX = webbackend::kCursorStartX, handedY = webbackend::kCursorStartY;
  bool left = false, right = false;
  // A press seen since the last read: the read reports the button held even if it was released
  // again before the tick came, so that a quick tap is a click.
  bool leftPressed = false, rightPressed = false;
  bool inputDevice = false, acquired = false;
};
Backend s;

int32_t clampTo(int32_t v, int32_t max) { return v < 0 ? 0 : (v > max ? max : v); }

}  // namespace

namespace webbackend {
bool rightArrowDown() { return s.rightArrow; }
}  // namespace webbackend

// ---- from the page ------------------------------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void zolbax_key(int code, int alt) {
  // Only the keys the game knows; the queue is bounded as a window system's is.
  if (platform::keyName(code) == nullptr || s.events.size() >= 256) return;
  s.events.push_back({platform::EventKind::KeyDown, code, alt != 0});
}

EMSCRIPTEN_KEEPALIVE void zolbax_right_arrow(int held) { s.rightArrow = held != 0; }

EMSCRIPTEN_KEEPALIVE void zolbax_pointer(int x, int y) {
  s.pointerX = clampTo(x, webbackend::kCursorMaxX);
  s.pointerY = clampTo(y, webbackend::kCursorMaxY);
}

EMSCRIPTEN_KEEPALIVE void zolbax_buttons(int left, int right) {
  if (left != 0 && !s.left) s.leftPressed = true;
  if (right != 0 && !s.right) s.rightPressed = true;
  s.left = left != 0;
  s.right = right != 0;
}

EMSCRIPTEN_KEEPALIVE void zolbax_focus(int has) {
  // A page that loses the focus sees no button go up: let them go.
  if (has == 0) s.left = s.right = false;
}

}  // extern "C"

namespace platform {

// ---- window system --------------------------------------------------------------------

bool createWindow(const char*, const char*) {
  s.window = true;
  return true;
}
void showWindow() { web_show_canvas(1); }
void destroyWindow() {
  if (s.window) web_show_canvas(0);
  s.window = false;
}

bool pollEvent(Event& out) {
  if (s.events.empty()) return false;
  out = s.events.front();
  s.events.pop_front();
  return true;
}
// The page never sleeps: the next pass is called when it is due (entry/web_main.cpp).
void waitForEvent(uint32_t) {}

uint32_t clockMs() {
  // Milliseconds since the page was opened, on the 32-bit counter.
  return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now()));
}

// ---- display --------------------------------------------------------------------------

Failure openScreen(int width, int height, int bits) {
  if (width != webbackend::kWidth || height != webbackend::kHeight || bits != 16) {
    return Failure{Step::DisplayMode, "the page shows 1024 x 768 at 16 bits only"};
  }
  s.backBuffer.assign(static_cast<size_t>(webbackend::kWidth) * webbackend::kHeight, 0);
  s.primary = true;
  s.backBufferAttached = true;
  return Failure{};
}
bool displayLock(LockedSurface& out) {
  if (!s.backBufferAttached || s.locked) return false;
  s.locked = true;
  out.pixels = s.backBuffer.data();
  out.pitch = webbackend::kWidth * 2;
  out.redMask = 0xF800;
  out.greenMask = 0x07E0;
  out.blueMask = 0x001F;
  return true;
}
bool displayUnlock() {
  if (!s.locked) return false;
  s.locked = false;
  return true;
}
bool displayFlip(const Rect* changed, int count) {
  if (!s.primary || s.locked) return false;
  static_assert(sizeof(Rect) == 16, "the page reads a rectangle as four 32-bit values");
  if (s.window) web_present(s.backBuffer.data(), count > 0 ? &changed[0].x : nullptr, count);
  return true;
}
void displayReleasePrimary() {
  s.primary = false;
  s.backBufferAttached = false;
  s.locked = false;
}
void displayReleaseObject() {}

// ---- mouse and keyboard ---------------------------------------------------------------

Failure openMouse() {
  s.inputDevice = true;
  return Failure{};
}
InputResult inputAcquire() {
  if (!s.inputDevice) return InputResult::Error;
  s.acquired = true;
  return InputResult::Ok;
}
InputResult inputUnacquire() {
  s.acquired = false;
  return InputResult::Ok;
}
InputResult inputRead(MouseReading& out) {
  if (!s.acquired) return InputResult::NotAcquired;
  out = MouseReading{};
  // The game adds this to its cursor and clamps it to the same range: its cursor lands on the
  // pointer's position exactly.
  out.dx = s.pointerX - s.handedX;
  out.dy = s.pointerY - s.handedY;
  s.handedX = s.pointerX;
  s.handedY = s.pointerY;
  out.buttons[0] = (s.left || s.leftPressed) ? 0x80 : 0;
  out.buttons[1] = (s.right || s.rightPressed) ? 0x80 : 0;
  s.leftPressed = s.rightPressed = false;
  return InputResult::Ok;
}
void inputReleaseDevice() {
  s.inputDevice = false;
  s.acquired = false;
}
void inputRelease() {}

// The page runs no pass while the Right arrow is held (entry/web_main.cpp), so within a pass it is
// never held: the pause holds the game without holding the page.
bool rightArrowHeld() { return false; }

}  // namespace platform
