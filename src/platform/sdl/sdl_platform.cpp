// The real backend: an SDL2 window showing the 1024 x 768 back buffer, the mouse in relative
// mode, the keyboard, the millisecond clock. Sound lives in sdl_sound.cpp.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Backend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // On a screen of exactly 1024 x 768 the picture goes 1:1 into the window's own surface and
  // only the changed rectangle is sent to the screen; otherwise a renderer scales it.
  bool direct = false;
  bool created = false;              // the flipping chain exists
  std::vector<uint16_t> backBuffer;  // what the game draws into
  std::vector<uint16_t> shown;       // the picture last shown, to find what changed
  std::vector<uint32_t> staging;     // changed rows converted for the texture
  uint32_t toArgb[65536];            // 5-6-5 pixel to ARGB8888 (texture)
  uint32_t toSurface[65536];         // 5-6-5 pixel to the window surface's format
  SDL_Surface* surfaceMapped = nullptr;  // the window surface toSurface was made for
  bool locked = false;
  bool needPresent = true;           // the window must be painted again even if nothing changed

  bool inputDevice = false;
  bool acquired = false;
  bool focusLost = false;  // since the last acquisition
  bool hasFocus = true;
  int32_t pendingDX = 0, pendingDY = 0;
};
Backend* backend = nullptr;
sdlbackend::FlipCounters counters;

Backend& b() {
  if (backend == nullptr) backend = new Backend{};
  return *backend;
}

// Every SDL call that can fail is reported here, with SDL's own text.
bool check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "zolbax: %s failed: %s\n", what, SDL_GetError());
  return ok;
}

void buildColourTable(Backend& s) {
  for (uint32_t p = 0; p < 65536; ++p) {
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, bl = p & 31;
    // Spread each field over the full 8 bits so that white is white on the screen.
    const uint32_t r8 = (r << 3) | (r >> 2), g8 = (g << 2) | (g >> 4), b8 = (bl << 3) | (bl >> 2);
    s.toArgb[p] = 0xFF000000u | (r8 << 16) | (g8 << 8) | b8;
  }
}

void flushMotion(Backend& s) {
  int dx, dy;
  SDL_GetRelativeMouseState(&dx, &dy);
  s.pendingDX = 0;
  s.pendingDY = 0;
}

void releaseMouseMode(Backend& s) {
  SDL_SetRelativeMouseMode(SDL_FALSE);
  flushMotion(s);
}

// Handles what the backend itself must see of an event; true when the game should see it too.
bool observe(Backend& s, const SDL_Event& e, platform::Event& out) {
  switch (e.type) {
    case SDL_QUIT:
      out = {platform::EventKind::CloseRequest, 0};
      return true;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0) {
        out = {platform::EventKind::KeyDown, platform::kKeyEscape};
        return true;
      }
      return false;
    case SDL_MOUSEMOTION:
      if (s.acquired) {
        s.pendingDX += e.motion.xrel;
        s.pendingDY += e.motion.yrel;
      }
      return false;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          s.hasFocus = false;
          if (s.acquired) {
            s.focusLost = true;
            s.acquired = false;
            releaseMouseMode(s);
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          s.hasFocus = true;
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
          s.needPresent = true;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          out = {platform::EventKind::CloseRequest, 0};
          return true;
        default:
          break;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

namespace platform {

bool createWindow(const char*, const char* title) {
  Backend& s = b();
  if (!check(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0,
             "SDL_InitSubSystem(video)")) {
    return false;
  }
  std::atexit(SDL_Quit);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // At 1:1 the window's own surface goes straight to the X server (shared memory); SDL
  // would otherwise route it through an OpenGL texture, which without a GPU costs far more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
  s.window = SDL_CreateWindow(title, 0, 0, kWidth, kHeight, flags);
  return check(s.window != nullptr, "SDL_CreateWindow");
}

void showWindow() {
  Backend& s = b();
  if (s.window == nullptr) return;
  SDL_ShowWindow(s.window);
  SDL_RaiseWindow(s.window);
}

void destroyWindow() {
  Backend& s = b();
  if (s.window == nullptr) return;
  releaseMouseMode(s);
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.window = nullptr;
}

bool pollEvent(Event& out) {
  Backend& s = b();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (observe(s, e, out)) return true;
  }
  return false;
}

void waitForEvent(uint32_t ms) {
  if (ms == 0) return;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
}

uint32_t clockMs() { return SDL_GetTicks(); }

// ---- display --------------------------------------------------------------------

bool displayCreate() {
  Backend& s = b();
  if (s.window == nullptr) return false;
  SDL_DisplayMode desktop;
  const int index = SDL_GetWindowDisplayIndex(s.window);
  s.direct = index >= 0 && SDL_GetDesktopDisplayMode(index, &desktop) == 0 && desktop.w == kWidth &&
             desktop.h == kHeight && SDL_GetWindowSurface(s.window) != nullptr;
  if (s.direct) return true;
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                          SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries) {
    s.renderer = SDL_CreateRenderer(s.window, -1, flags);
    if (s.renderer != nullptr) return true;
  }
  return check(false, "SDL_CreateRenderer");
}

bool displaySetCooperative() {
  Backend& s = b();
  return s.direct || s.renderer != nullptr;
}

bool displaySetMode(int width, int height, int bitsPerPixel) {
  Backend& s = b();
  if (bitsPerPixel != 16 || width != kWidth || height != kHeight) return false;
  if (s.direct) return SDL_GetWindowSurface(s.window) != nullptr;
  if (s.renderer == nullptr) return false;
  return check(SDL_RenderSetLogicalSize(s.renderer, width, height) == 0, "SDL_RenderSetLogicalSize");
}

bool displayCreatePrimary() {
  Backend& s = b();
  if (!s.direct) {
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kWidth, kHeight);
    if (!check(s.texture != nullptr, "SDL_CreateTexture")) return false;
    s.staging.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  }
  s.backBuffer.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  s.shown.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  buildColourTable(s);
  s.created = true;
  s.needPresent = true;
  return true;
}

bool displayGetBackBuffer() { return b().created; }

bool displayLock(LockedSurface& out) {
  Backend& s = b();
  if (!s.created || s.locked) return false;
  s.locked = true;
  out.pixels = s.backBuffer.data();
  out.pitch = kWidth * 2;
  out.redMask = 0xF800;
  out.greenMask = 0x07E0;
  out.blueMask = 0x001F;
  return true;
}

bool displayUnlock() {
  Backend& s = b();
  if (!s.locked) return false;
  s.locked = false;
  return true;
}

namespace {

// The rectangle of the back buffer that differs from what was last shown; `shown` is brought
// up to date. Empty (w == 0) when nothing changed.
SDL_Rect takeChanges(Backend& s) {
  int top = -1, bottom = -1, left = kWidth, right = -1;
  for (int y = 0; y < kHeight; ++y) {
    uint16_t* now = &s.backBuffer[static_cast<size_t>(y) * kWidth];
    uint16_t* was = &s.shown[static_cast<size_t>(y) * kWidth];
    if (std::memcmp(now, was, kWidth * 2) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    int l = 0, r = kWidth - 1;
    while (now[l] == was[l]) ++l;
    while (now[r] == was[r]) --r;
    if (l < left) left = l;
    if (r > right) right = r;
    std::memcpy(was + l, now + l, static_cast<size_t>(r - l + 1) * 2);
  }
  if (top < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{left, top, right - left + 1, bottom - top + 1};
}

// Writes a rectangle of the shown picture into the window surface.
void paintSurface(Backend& s, SDL_Surface* surface, const SDL_Rect& r) {
  if (s.surfaceMapped != surface) {
    for (uint32_t p = 0; p < 65536; ++p) {
      const uint32_t argb = s.toArgb[p];
      s.toSurface[p] = SDL_MapRGB(surface->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    s.surfaceMapped = surface;
  }
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  const int bytes = surface->format->BytesPerPixel;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint16_t* src = &s.shown[static_cast<size_t>(y) * kWidth];
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
    if (bytes == 4) {
      uint32_t* dst = reinterpret_cast<uint32_t*>(row);
      for (int x = r.x; x < r.x + r.w; ++x) dst[x] = s.toSurface[src[x]];
    } else if (bytes == 2) {
      uint16_t* dst = reinterpret_cast<uint16_t*>(row);
      for (int x = r.x; x < r.x + r.w; ++x) dst[x] = static_cast<uint16_t>(s.toSurface[src[x]]);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
}

}  // namespace

bool displayFlip() {
  Backend& s = b();
  if (!s.created || s.locked) return false;
  ++counters.flips;
  SDL_Rect changed = takeChanges(s);
  if (changed.w > 0) counters.rowsUploaded += static_cast<uint64_t>(changed.h);

  if (s.direct) {
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (surface == nullptr || surface->w < kWidth || surface->h < kHeight) return false;
    // A new or exposed surface gets the whole picture; otherwise only what changed.
    if (s.needPresent || surface != s.surfaceMapped) changed = SDL_Rect{0, 0, kWidth, kHeight};
    s.needPresent = false;
    if (changed.w == 0) return true;
    paintSurface(s, surface, changed);
    ++counters.presents;
    return check(SDL_UpdateWindowSurfaceRects(s.window, &changed, 1) == 0, "SDL_UpdateWindowSurfaceRects");
  }

  if (changed.w > 0) {
    for (int y = changed.y; y < changed.y + changed.h; ++y) {
      const uint16_t* src = &s.shown[static_cast<size_t>(y) * kWidth];
      uint32_t* dst = &s.staging[static_cast<size_t>(y) * kWidth];
      for (int x = changed.x; x < changed.x + changed.w; ++x) dst[x] = s.toArgb[src[x]];
    }
    const uint32_t* first = &s.staging[static_cast<size_t>(changed.y) * kWidth + changed.x];
    check(SDL_UpdateTexture(s.texture, &changed, first, kWidth * 4) == 0, "SDL_UpdateTexture");
    s.needPresent = true;
  }
  if (!s.needPresent) return true;
  s.needPresent = false;
  ++counters.presents;
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
  return true;
}

void displayReleasePrimary() {
  Backend& s = b();
  if (s.texture) SDL_DestroyTexture(s.texture);
  s.texture = nullptr;
  s.created = false;
}

void displayReleaseObject() {
  Backend& s = b();
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  s.direct = false;
}

// ---- mouse and keyboard ---------------------------------------------------------

int inputCreate() { return SDL_WasInit(SDL_INIT_VIDEO) ? kInputOk : kInputGenericError; }
int inputCreateDevice() {
  b().inputDevice = true;
  return kInputOk;
}
int inputSetDataFormat() { return kInputOk; }
int inputSetCooperative() { return b().window != nullptr ? kInputOk : kInputGenericError; }

int inputAcquire() {
  Backend& s = b();
  if (!s.inputDevice) return kInputGenericError;
  // After the window lost the focus, the mouse is ours again only once it has it back.
  if (s.focusLost && !s.hasFocus) return kInputNotAcquired;
  if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
    // Not fatal: without relative mode the motion still arrives, only the pointer may leave.
    std::fprintf(stderr, "zolbax: relative mouse mode unavailable: %s\n", SDL_GetError());
  }
  flushMotion(s);
  s.acquired = true;
  s.focusLost = false;
  return kInputOk;
}

int inputUnacquire() {
  Backend& s = b();
  if (s.acquired) releaseMouseMode(s);
  s.acquired = false;
  return kInputOk;
}

int inputRead(MouseReading& out) {
  Backend& s = b();
  if (!s.acquired) return s.focusLost ? kInputLost : kInputNotAcquired;
  out = MouseReading{};
  out.dx = s.pendingDX;
  out.dy = s.pendingDY;
  s.pendingDX = 0;
  s.pendingDY = 0;
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  out.buttons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
  out.buttons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
  out.buttons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
  return kInputOk;
}

void inputReleaseDevice() {
  inputUnacquire();
  b().inputDevice = false;
}
void inputRelease() {}

bool rightArrowHeld() {
  // Keep the window system served while the key is held; events stay queued for later.
  SDL_PumpEvents();
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  if (keys[SDL_SCANCODE_RIGHT] == 0) return false;
  SDL_Delay(1);
  return true;
}

// ---- process, files and diagnostics ---------------------------------------------

void writeStdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}
void writeStderr(const char* text) { std::fputs(text, stderr); }
void debugOutput(const char* text) { std::fputs(text, stderr); }
void messageBox(const char* text, const char* caption) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, b().window);
}
[[noreturn]] void exitProcess(int status) {
  std::fflush(stdout);
  std::exit(status);
}

bool changeDirectory(const char* path) { return chdir(path) == 0; }
std::FILE* openFile(const char* name) { return std::fopen(name, "rb"); }

}  // namespace platform

sdlbackend::FlipCounters sdlbackend::flipCounters() { return counters; }
