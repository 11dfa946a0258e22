// The SDL backend's screen: a borderless window covering the screen (or a window the player
// sizes), the choice of how the picture reaches it (the window's own surface scaled by the
// game, or a renderer and a texture), the scaler, and the display operations.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window_icon.h"  // made by the asset forge during the build (build/generated)

using namespace sdlbackend;

namespace {

void buildColourTable(Backend& s) {
  for (uint32_t p = 0; p < 65536; ++p) {
    const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, bl = p & 31;
    // Spread each field over the full 8 bits so that white is white on the screen.
    const uint32_t r8 = (r << 3) | (r >> 2), g8 = (g << 2) | (g >> 4), b8 = (bl << 3) | (bl >> 2);
    s.toArgb[p] = 0xFF000000u | (r8 << 16) | (g8 << 8) | b8;
  }
}

// ---- the window and what shows the picture in it --------------------------------------

// Puts the game's icon on the window (the task bar and the window switcher show it). A window
// without its icon is still a window to play in: a failure is reported and otherwise ignored.
void setIcon(SDL_Window* window) {
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSize, kWindowIconSize, 32,
      kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (!check(icon != nullptr, "SDL_CreateRGBSurfaceWithFormatFrom(icon)")) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// Makes the window: full screen at the size of the desktop it is on, or a 1024 x 768 window
// in the middle of it. Making the full-screen window as large as the desktop keeps it
// covering the screen where no window manager acts on the full-screen request.
bool openWindow(Backend& s, int display) {
  Uint32 flags = SDL_WINDOW_HIDDEN;
  int x, y, w, h;
  if (s.fullScreen) {
    SDL_Rect bounds{0, 0, kWidth, kHeight};
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
      check(false, "SDL_GetDisplayBounds");
      bounds = SDL_Rect{0, 0, kWidth, kHeight};
    }
    x = bounds.x;
    y = bounds.y;
    w = bounds.w;
    h = bounds.h;
    flags |= SDL_WINDOW_BORDERLESS;
  } else {
    x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    w = kWidth;
    h = kHeight;
    flags |= SDL_WINDOW_RESIZABLE;
  }
  s.window = SDL_CreateWindow(s.title.c_str(), x, y, w, h, flags);
  if (!check(s.window != nullptr, "SDL_CreateWindow")) return false;
  setIcon(s.window);
  if (!s.fullScreen) SDL_SetWindowMinimumSize(s.window, kWidth / 4, kHeight / 4);
  // The full-screen request is made only to a window manager: without one, nobody answers it
  // and the video layer waits in vain a tenth of a second before the first picture. The
  // borderless window at the desktop's size covers the screen either way.
  if (s.fullScreen && sdlbackend::windowManagerRuns(s.window)) {
    check(SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0,
          "SDL_SetWindowFullscreen");
  }
  return true;
}

void showAndFocus(Backend& s) {
  SDL_ShowWindow(s.window);
  SDL_RaiseWindow(s.window);
  // Without a window manager nobody else gives the new window the keyboard.
  SDL_SetWindowInputFocus(s.window);
}

// Whether the forced choice of path (ZOLBAX_PRESENT=surface or renderer) or else the machine
// says: no direct rendering device at all means no graphics card.
const char* forcedPath() {
  const char* forced = std::getenv("ZOLBAX_PRESENT");
  if (forced != nullptr && (std::strcmp(forced, "surface") == 0 || std::strcmp(forced, "renderer") == 0)) {
    return forced;
  }
  return nullptr;
}

bool renderDeviceExists() {
#if defined(__linux__)
  for (int i = 128; i < 136; ++i) {
    char path[32];
    std::snprintf(path, sizeof path, "/dev/dri/renderD%d", i);
    if (access(path, F_OK) == 0) return true;
  }
  return false;
#else
  return true;
#endif
}

// A renderer that draws on the processor (SDL's own, or OpenGL through a software rasterizer)
// scales the whole picture in every present: far dearer than scaling the changed rectangles.
bool rendererIsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0 || (info.flags & SDL_RENDERER_ACCELERATED) == 0 ||
      std::strcmp(info.name, "software") == 0) {
    return true;
  }
  if (std::strncmp(info.name, "opengl", 6) != 0) return false;
  // The OpenGL renderer's context is current: ask it who draws.
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (name == nullptr) return false;
  const char* text = reinterpret_cast<const char*>(name);
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software", "SVGA3D"}) {
    if (std::strstr(text, soft) != nullptr) return true;
  }
  return false;
}

bool createRenderer(Backend& s) {
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC,
                          SDL_RENDERER_ACCELERATED, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries) {
    s.renderer = SDL_CreateRenderer(s.window, -1, flags);
    if (s.renderer != nullptr) return true;
  }
  return check(false, "SDL_CreateRenderer");
}

// Picks the cheap path for this window: the window surface unless a real graphics card serves
// a renderer. On the renderer path the renderer is left made.
bool chooseDirect(Backend& s) {
  const char* forced = forcedPath();
  const bool surfaceWorks = SDL_GetWindowSurface(s.window) != nullptr;
  if (forced != nullptr) {
    if (std::strcmp(forced, "surface") == 0 && surfaceWorks) return true;
    if (std::strcmp(forced, "renderer") == 0) return false;
  }
  if (!surfaceWorks) return false;
  if (!renderDeviceExists()) return true;
  // A full screen of exactly the picture's size needs no scaling at all.
  int w = 0, h = 0;
  SDL_GetWindowSize(s.window, &w, &h);
  if (s.fullScreen && w == kWidth && h == kHeight) return true;
  if (!createRenderer(s)) return true;
  if (!rendererIsSoftware(s.renderer)) return false;
  SDL_DestroyRenderer(s.renderer);
  s.renderer = nullptr;
  // The window surface of a window that had an OpenGL renderer is asked for anew.
  return SDL_GetWindowSurface(s.window) != nullptr;
}

bool setLogicalSize(Backend& s) {
  // Scaled to fit with its aspect kept: black bars fill the rest.
  return check(SDL_RenderSetLogicalSize(s.renderer, kWidth, kHeight) == 0, "SDL_RenderSetLogicalSize");
}

bool createTexture(Backend& s) {
  s.rendererW = s.rendererH = 0;  // the new texture's scale mode is chosen at its first present
  s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                kWidth, kHeight);
  return check(s.texture != nullptr, "SDL_CreateTexture");
}

void dropPresentation(Backend& s) {
  if (s.texture) SDL_DestroyTexture(s.texture);
  if (s.renderer) SDL_DestroyRenderer(s.renderer);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.surfaceMapped = nullptr;
  s.direct = false;
}

// Sends the `count` changed rectangles of the back buffer to the screen (the whole window when
// it must be painted again).
bool present(Backend& s, const platform::Rect* changed, int count) {
  if (s.direct) {
    SDL_Surface* surface = SDL_GetWindowSurface(s.window);
    if (surface == nullptr) return false;
    const bool whole = s.needPresent || surface != s.surfaceMapped || surface->w != s.mappedW ||
                       surface->h != s.mappedH;
    s.needPresent = false;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    if (whole) {
      mapSurface(s, surface);
      SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
      paintSurface(s, surface, s.picture);
    }
    SDL_Rect sent[sdlbackend::kMaxChanged];
    int n = 0;
    if (!whole) {
      for (int i = 0; i < count; ++i) {
        const SDL_Rect d = onSurface(s, changed[i]);
        if (d.w <= 0 || d.h <= 0) continue;
        paintSurface(s, surface, d);
        if (n < sdlbackend::kMaxChanged) {
          sent[n++] = d;
        } else {
          SDL_UnionRect(&sent[n - 1], &d, &sent[n - 1]);
        }
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
      ++counters.presents;
      return check(SDL_UpdateWindowSurface(s.window) == 0, "SDL_UpdateWindowSurface");
    }
    if (n == 0) return true;
    ++counters.presents;
    return check(SDL_UpdateWindowSurfaceRects(s.window, sent, n) == 0, "SDL_UpdateWindowSurfaceRects");
  }
  if (s.renderer == nullptr || s.texture == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    const platform::Rect& r = changed[i];
    for (int y = r.y; y < r.y + r.h; ++y) {
      const uint16_t* src = &s.backBuffer[static_cast<size_t>(y) * kWidth];
      uint32_t* dst = &s.staging[static_cast<size_t>(y) * kWidth];
      for (int x = r.x; x < r.x + r.w; ++x) dst[x] = s.toArgb[src[x]];
    }
    const SDL_Rect area{r.x, r.y, r.w, r.h};
    const uint32_t* first = &s.staging[static_cast<size_t>(r.y) * kWidth + r.x];
    check(SDL_UpdateTexture(s.texture, &area, first, kWidth * 4) == 0, "SDL_UpdateTexture");
    s.needPresent = true;
  }
  if (!s.needPresent) return true;
  s.needPresent = false;
  ++counters.presents;
  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(s.renderer, &outW, &outH) == 0 && (outW != s.rendererW || outH != s.rendererH)) {
    // Smaller than the picture, the texture is filtered so that thin lines and letters are
    // averaged in, not dropped; as large or larger, every pixel stays sharp.
    s.rendererW = outW;
    s.rendererH = outH;
    const bool smaller = outW < kWidth || outH < kHeight;
    SDL_SetTextureScaleMode(s.texture, smaller ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  }
  SDL_SetRenderDrawColor(s.renderer, 0, 0, 0, 255);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
  return true;
}

// Sets up what shows the picture in a new window, as the game's display set-up did for the
// first one, and shows the picture last shown.
bool rebuildPresentation(Backend& s) {
  s.direct = chooseDirect(s);
  if (!s.direct) {
    if ((s.renderer == nullptr && !createRenderer(s)) || !setLogicalSize(s) || !createTexture(s)) return false;
    if (s.staging.size() != s.backBuffer.size()) s.staging.assign(s.backBuffer.size(), 0);
  }
  s.needPresent = true;
  // The back buffer holds the picture of the last flip: the game draws only between a lock
  // and the flip that follows it.
  const platform::Rect whole{0, 0, kWidth, kHeight};
  if (s.created) return present(s, &whole, 1);
  return true;
}

}  // namespace

namespace sdlbackend {

// Alt+Enter: the same picture, in a window instead of full screen or the other way round. The
// window is made anew in the other mode; the mouse stays as the game holds it.
void switchScreenMode(Backend& s) {
  if (s.window == nullptr) return;
  const int display = SDL_max(SDL_GetWindowDisplayIndex(s.window), 0);
  if (s.acquired) SDL_SetRelativeMouseMode(SDL_FALSE);
  dropPresentation(s);
  SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.fullScreen = !s.fullScreen;
  bool ok = openWindow(s, display);
  if (!ok) {
    s.fullScreen = !s.fullScreen;  // back to the mode that worked before
    ok = openWindow(s, display);
  }
  if (ok) {
    showAndFocus(s);
    if (s.presenting) ok = rebuildPresentation(s);
  }
  if (!ok) {
    // Without a window there is nothing to play in: the game is asked to close.
    s.windowLost = true;
    return;
  }
  if (s.acquired) {
    if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
      std::fprintf(stderr, "zolbax: relative mouse mode unavailable: %s\n", SDL_GetError());
    }
    flushMotion(s);
  }
}

// ---- the calls the recording wraps (sdl_recording.cpp)

bool createWindow(const char* title) {
  Backend& s = b();
  if (!check(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0,
             "SDL_InitSubSystem(video)")) {
    return false;
  }
  std::atexit(SDL_Quit);
  sdlbackend::forgiveLateWakeups();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // At 1:1 the window's own surface goes straight to the X server (shared memory); SDL
  // would otherwise route it through an OpenGL texture, which without a GPU costs far more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  s.title = title;
  return openWindow(s, 0);
}

platform::Failure openScreen(int width, int height, int bitsPerPixel) {
  Backend& s = b();
  // The display object: the presentation path into the window.
  if (s.window == nullptr) return failedStep(platform::Step::DisplayCreate);
  s.direct = chooseDirect(s);
  s.presenting = true;
  if (!s.direct && s.renderer == nullptr && !createRenderer(s)) {
    return failedStep(platform::Step::DisplayCreate);
  }
  if (!s.direct && s.renderer == nullptr) return failedStep(platform::Step::DisplayCooperative);
  // The mode: the picture's size, shown 1:1 or scaled into the window.
  bool ok;
  if (bitsPerPixel != 16 || width != kWidth || height != kHeight) {
    ok = false;
  } else if (s.direct) {
    ok = SDL_GetWindowSurface(s.window) != nullptr;
  } else {
    ok = s.renderer != nullptr && setLogicalSize(s);
  }
  if (!ok) return failedStep(platform::Step::DisplayMode);
  // The primary surface with its back buffer.
  if (!s.direct) {
    if (!createTexture(s)) return failedStep(platform::Step::DisplayPrimary);
    s.staging.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  }
  s.backBuffer.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  buildColourTable(s);
  s.mappedFormat = SDL_PIXELFORMAT_UNKNOWN;
  s.created = true;
  s.needPresent = true;
  return platform::Failure{};
}

bool displayLock(platform::LockedSurface& out) {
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

}  // namespace sdlbackend

namespace platform {

void showWindow() {
  Backend& s = b();
  if (s.window == nullptr) return;
  showAndFocus(s);
}

void destroyWindow() {
  Backend& s = b();
  if (s.window == nullptr) return;
  releaseMouseMode(s);
  dropPresentation(s);
  SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.presenting = false;
}

// ---- display --------------------------------------------------------------------

bool displayUnlock() {
  Backend& s = b();
  if (!s.locked) return false;
  s.locked = false;
  return true;
}

bool displayFlip(const Rect* changed, int count) {
  Backend& s = b();
  if (!s.created || s.locked) return false;
  ++counters.flips;
  for (int i = 0; i < count; ++i) counters.rowsUploaded += static_cast<uint64_t>(changed[i].h);
  if (s.window == nullptr) return false;
  return present(s, changed, count);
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
  s.presenting = false;
}

}  // namespace platform
