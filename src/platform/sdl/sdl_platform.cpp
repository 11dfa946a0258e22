// The real backend: an SDL2 window showing the 1024 x 768 back buffer, the mouse in relative
// mode, the keyboard, the millisecond clock. Sound lives in sdl_sound.cpp.
#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/data_file.h"
#include "platform/platform.h"
#include "platform/record_file.h"
#include "platform/sdl/recorder.h"
#include "platform/sdl/scaler.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/window_icon.h"  // made by the asset forge during the build (build/generated)

// Where the installed data lies, seen from the folder of the installed binary.
#ifndef ZOLBAX_DATA_FROM_BINARY
#define ZOLBAX_DATA_FROM_BINARY "../share/zolbax"
#endif

namespace sdlbackend {
// Whether a window manager runs that can act on a full-screen request (sdl_wm.cpp).
bool windowManagerRuns(SDL_Window* window);
// Keeps a wake-up event that SDL sends to a window just closed from ending the program.
void forgiveLateWakeups();
// The X connection's file descriptor, -1 when not on X11 (sdl_wm.cpp).
int windowSystemConnection(SDL_Window* window);
}  // namespace sdlbackend

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Backend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::string title;
  bool fullScreen = true;  // covering the screen, or a window the player can size
  // How the picture reaches the window. Without a graphics card (or on a full screen of exactly
  // 1024 x 768) the game scales only the changed rectangles itself into the window's own
  // surface and sends just those; where a real graphics card serves, a renderer scales the
  // whole picture from a texture that receives only the changed rectangles.
  bool direct = false;               // the window surface, scaled by the game; else the renderer
  bool presenting = false;           // the game has set its display up (renderer or surface)
  bool created = false;              // the flipping chain exists
  std::vector<uint16_t> backBuffer;  // what the game draws into
  std::vector<uint32_t> staging;     // changed rectangles converted for the texture
  uint32_t toArgb[65536];            // 5-6-5 pixel to ARGB8888 (texture)
  uint32_t toSurface[65536];         // 5-6-5 pixel to the window surface's format
  // The window surface the table and the scale maps below were made for, and its size.
  SDL_Surface* surfaceMapped = nullptr;
  SDL_PixelFormatEnum mappedFormat = SDL_PIXELFORMAT_UNKNOWN;
  int mappedW = 0, mappedH = 0;
  // Where the picture lies in the window surface (the rest is black bars), and for each of
  // its columns and rows the back buffer's column and row it shows (nearest neighbour).
  SDL_Rect picture{0, 0, 0, 0};
  std::vector<uint16_t> sourceColumn, sourceRow;
  // The first column (row) of the picture that shows back-buffer column (row) i or one after
  // it; [firstColumn[x0], firstColumn[x1]) is what shows columns [x0, x1).
  int32_t firstColumn[kWidth + 1];
  int32_t firstRow[kHeight + 1];
  // A picture smaller than the back buffer averages what it can't show pixel for pixel; the
  // scaler also says which picture pixels show a changed rectangle then.
  sdlbackend::Scaler scaler;
  // The renderer's output size its texture's scale mode was chosen for.
  int rendererW = 0, rendererH = 0;
  bool locked = false;
  bool needPresent = true;           // the window must be painted again even if nothing changed
  bool windowLost = false;           // a new window could not be made: the game must end

  bool inputDevice = false;
  bool acquired = false;
  bool focusLost = false;  // since the last acquisition
  bool hasFocus = true;
  int32_t pendingDX = 0, pendingDY = 0;
};
Backend* backend = nullptr;
sdlbackend::FlipCounters counters;
sdlbackend::Options chosen;
recorder::Recorder* session = nullptr;  // while the session is recorded
platform::RecordFile sessionFile;
bool sessionFailureReported = false;  // the failure to write was said when it happened

Backend& b() {
  if (backend == nullptr) {
    backend = new Backend{};
    backend->fullScreen = !chosen.window;
  }
  return *backend;
}

// Every SDL call that can fail is reported here, with SDL's own text.
bool check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "zolbax: %s failed: %s\n", what, SDL_GetError());
  return ok;
}

// A set-up step's result, which a recording keeps when it failed.
bool setupStep(bool ok, const char* name) {
  if (!ok && session != nullptr) session->setupFailure(name);
  return ok;
}
int setupStep(int result, const char* name) {
  setupStep(result == platform::kInputOk, name);
  return result;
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

// The colour table and the scale maps for a window surface of a new size or format. Runs
// when the window is made or resized, never per tick.
void mapSurface(Backend& s, SDL_Surface* surface) {
  if (s.mappedFormat != surface->format->format) {
    for (uint32_t p = 0; p < 65536; ++p) {
      const uint32_t argb = s.toArgb[p];
      s.toSurface[p] = SDL_MapRGB(surface->format, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
    }
    s.mappedFormat = static_cast<SDL_PixelFormatEnum>(surface->format->format);
  }
  // The largest picture of the 4:3 shape that fits, in the middle.
  const int64_t w = surface->w, h = surface->h;
  int64_t pw = w, ph = w * kHeight / kWidth;
  if (ph > h) {
    ph = h;
    pw = h * kWidth / kHeight;
  }
  if (pw < 1) pw = 1;
  if (ph < 1) ph = 1;
  s.picture = SDL_Rect{static_cast<int>((w - pw) / 2), static_cast<int>((h - ph) / 2),
                       static_cast<int>(pw), static_cast<int>(ph)};
  // Each picture pixel shows the back-buffer pixel under its centre.
  s.sourceColumn.resize(static_cast<size_t>(pw));
  for (int64_t x = 0; x < pw; ++x) s.sourceColumn[x] = static_cast<uint16_t>((2 * x + 1) * kWidth / (2 * pw));
  s.sourceRow.resize(static_cast<size_t>(ph));
  for (int64_t y = 0; y < ph; ++y) s.sourceRow[y] = static_cast<uint16_t>((2 * y + 1) * kHeight / (2 * ph));
  int32_t x = 0;
  for (int i = 0; i <= kWidth; ++i) {
    while (x < pw && s.sourceColumn[x] < i) ++x;
    s.firstColumn[i] = x;
  }
  int32_t y = 0;
  for (int i = 0; i <= kHeight; ++i) {
    while (y < ph && s.sourceRow[y] < i) ++y;
    s.firstRow[i] = y;
  }
  s.scaler.resize(static_cast<int>(pw), static_cast<int>(ph));
  s.surfaceMapped = surface;
  s.mappedW = surface->w;
  s.mappedH = surface->h;
}

// The part of the window surface that shows back-buffer rectangle `r` (possibly empty).
SDL_Rect onSurface(const Backend& s, const platform::Rect& r) {
  int x0, x1, y0, y1;
  s.scaler.columnsFor(r.x, r.w, x0, x1);
  s.scaler.rowsFor(r.y, r.h, y0, y1);
  return SDL_Rect{s.picture.x + x0, s.picture.y + y0, x1 - x0, y1 - y0};
}

// Scales the window-surface rectangle `d` (inside the picture) from the back buffer.
template <typename Out>
void scaleInto(Backend& s, SDL_Surface* surface, const SDL_Rect& d) {
  const int x0 = d.x - s.picture.x;
  const uint16_t* columns = s.sourceColumn.data() + x0;
  int lastSource = -1;
  Out* lastRow = nullptr;
  for (int y = d.y; y < d.y + d.h; ++y) {
    Out* dst = reinterpret_cast<Out*>(static_cast<uint8_t*>(surface->pixels) +
                                      static_cast<size_t>(y) * surface->pitch) + d.x;
    const int source = s.sourceRow[y - s.picture.y];
    if (source == lastSource) {
      // Rows that show the same back-buffer row are copies of the first.
      std::memcpy(dst, lastRow, static_cast<size_t>(d.w) * sizeof(Out));
      continue;
    }
    const uint16_t* src = &s.backBuffer[static_cast<size_t>(source) * kWidth];
    for (int i = 0; i < d.w; ++i) dst[i] = static_cast<Out>(s.toSurface[src[columns[i]]]);
    lastSource = source;
    lastRow = dst;
  }
}

// Scales the window-surface rectangle `d` (inside a picture smaller than the back buffer) by
// averaging.
template <typename Out>
void averageInto(Backend& s, SDL_Surface* surface, const SDL_Rect& d) {
  const SDL_PixelFormat* f = surface->format;
  Out* origin = reinterpret_cast<Out*>(static_cast<uint8_t*>(surface->pixels) +
                                       static_cast<size_t>(s.picture.y) * surface->pitch) + s.picture.x;
  // What SDL_MapRGB makes of a colour on a surface without a palette.
  const auto pack = [f](uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<Out>(((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
                            ((b >> f->Bloss) << f->Bshift) | f->Amask);
  };
  const int x0 = d.x - s.picture.x, y0 = d.y - s.picture.y;
  s.scaler.paint(s.backBuffer.data(), s.toArgb, origin, surface->pitch / static_cast<long>(sizeof(Out)), x0,
                 x0 + d.w, y0, y0 + d.h, pack);
}

void paintSurface(Backend& s, SDL_Surface* surface, const SDL_Rect& d) {
  if (d.w <= 0 || d.h <= 0) return;
  const int bytes = surface->format->BytesPerPixel;
  if (s.scaler.averaging() && surface->format->palette == nullptr) {
    if (bytes == 4) averageInto<uint32_t>(s, surface, d);
    else if (bytes == 2) averageInto<uint16_t>(s, surface, d);
    return;
  }
  if (bytes == 4) scaleInto<uint32_t>(s, surface, d);
  else if (bytes == 2) scaleInto<uint16_t>(s, surface, d);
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

bool isSwitchKey(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN && e.key.repeat == 0 && (e.key.keysym.mod & KMOD_ALT) != 0 &&
         (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER);
}

// The game's code of a key, 0 for a key the game is never told of.
int gameKey(SDL_Keycode sym) {
  if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
  if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return '1' + (sym - SDLK_KP_1);
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return platform::kKeyF1 + (sym - SDLK_F1);
  switch (sym) {
    case SDLK_KP_0: return '0';
    case SDLK_ESCAPE: return platform::kKeyEscape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return platform::kKeyReturn;
    case SDLK_BACKSPACE: return platform::kKeyBackspace;
    case SDLK_SPACE: return platform::kKeySpace;
    default: return 0;
  }
}

// Handles what the backend itself must see of an event; true when the game should see it too.
bool observe(Backend& s, const SDL_Event& e, platform::Event& out) {
  switch (e.type) {
    case SDL_QUIT:
      out = {platform::EventKind::CloseRequest, 0};
      return true;
    case SDL_KEYDOWN:
      if (isSwitchKey(e)) {
        switchScreenMode(s);
        return false;
      }
      if (e.key.repeat != 0) return false;
      out = {platform::EventKind::KeyDown, gameKey(e.key.keysym.sym),
             (e.key.keysym.mod & KMOD_ALT) != 0};
      return out.key != 0;
    case SDL_MOUSEMOTION:
      if (s.acquired) {
        s.pendingDX += e.motion.xrel;
        s.pendingDY += e.motion.yrel;
      }
      return false;
    case SDL_WINDOWEVENT:
      // A window replaced by Alt+Enter still reports its going; only the one we show counts.
      if (s.window == nullptr || e.window.windowID != SDL_GetWindowID(s.window)) return false;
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

// The folder of the running binary, with a final slash ("" when unknown).
std::string binaryFolder() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return "";
  std::string folder(base);
  SDL_free(base);
  return folder;
}

}  // namespace

namespace platform {

bool createWindow(const char*, const char* title) {
  Backend& s = b();
  if (!check(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0,
             "SDL_InitSubSystem(video)")) {
    return setupStep(false, "window");
  }
  std::atexit(SDL_Quit);
  sdlbackend::forgiveLateWakeups();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // At 1:1 the window's own surface goes straight to the X server (shared memory); SDL
  // would otherwise route it through an OpenGL texture, which without a GPU costs far more.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  s.title = title;
  return setupStep(openWindow(s, 0), "window");
}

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

bool pollEvent(Event& out) {
  Backend& s = b();
  if (session != nullptr) {
    session->eventPolled(SDL_GetTicks());
    sdlbackend::writeRecording();
  }
  bool forGame = false;
  if (s.windowLost) {
    s.windowLost = false;
    out = {EventKind::CloseRequest, 0};
    forGame = true;
  }
  SDL_Event e;
  while (!forGame && SDL_PollEvent(&e)) forGame = observe(s, e, out);
  if (forGame && session != nullptr) {
    session->gameEvent(out.kind == EventKind::CloseRequest, out.key, out.alt);
  }
  return forGame;
}

void waitForEvent(uint32_t ms) {
  // A recorded session's clock stands still during a pass: wait for the same moment in real time.
  if (session != nullptr) ms = session->realWait(ms, SDL_GetTicks());
  if (ms == 0) return;
  Backend& s = b();
  const int connection = s.window != nullptr ? sdlbackend::windowSystemConnection(s.window) : -1;
  if (connection < 0) {
    SDL_WaitEventTimeout(nullptr, static_cast<int>(ms));
    return;
  }
  // On X11 the wait is on the server connection itself, not SDL_WaitEventTimeout: while SDL
  // waits, every event it queues (the Escape that ends the game among them) makes it send a
  // wake-up message to the window over a second connection, and the server may carry that
  // out only after the window, closed at once on the first connection, is gone: Xlib then
  // ends the process with a BadWindow error. Here nothing is ever sent to the window.
  SDL_PumpEvents();  // reads what the server sent so far; leaves nothing in Xlib's own queue
  if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  pollfd wait{connection, POLLIN, 0};
  ::poll(&wait, 1, static_cast<int>(ms));
}

uint32_t clockMs() {
  const uint32_t now = SDL_GetTicks();
  return session != nullptr ? session->clockRead(now) : now;
}

// ---- display --------------------------------------------------------------------

bool displayCreate() {
  Backend& s = b();
  if (s.window == nullptr) return setupStep(false, "display-create");
  s.direct = chooseDirect(s);
  s.presenting = true;
  if (s.direct || s.renderer != nullptr) return true;
  return setupStep(createRenderer(s), "display-create");
}

bool displaySetCooperative() {
  Backend& s = b();
  return setupStep(s.direct || s.renderer != nullptr, "display-cooperative");
}

bool displaySetMode(int width, int height, int bitsPerPixel) {
  Backend& s = b();
  bool ok;
  if (bitsPerPixel != 16 || width != kWidth || height != kHeight) {
    ok = false;
  } else if (s.direct) {
    ok = SDL_GetWindowSurface(s.window) != nullptr;
  } else {
    ok = s.renderer != nullptr && setLogicalSize(s);
  }
  return setupStep(ok, "display-mode");
}

bool displayCreatePrimary() {
  Backend& s = b();
  if (!s.direct) {
    if (!createTexture(s)) return setupStep(false, "display-primary");
    s.staging.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  }
  s.backBuffer.assign(static_cast<size_t>(kWidth) * kHeight, 0);
  buildColourTable(s);
  s.mappedFormat = SDL_PIXELFORMAT_UNKNOWN;
  s.created = true;
  s.needPresent = true;
  return true;
}

bool displayGetBackBuffer() { return setupStep(b().created, "display-backbuffer"); }

bool displayLock(LockedSurface& out) {
  Backend& s = b();
  const bool ok = s.created && !s.locked;
  if (session != nullptr) session->lockResult(ok);
  if (!ok) return false;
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

// ---- mouse and keyboard ---------------------------------------------------------

int inputCreate() {
  return setupStep(SDL_WasInit(SDL_INIT_VIDEO) ? kInputOk : kInputGenericError, "input-create");
}
int inputCreateDevice() {
  b().inputDevice = true;
  return kInputOk;
}
int inputSetDataFormat() { return kInputOk; }
int inputSetCooperative() {
  return setupStep(b().window != nullptr ? kInputOk : kInputGenericError, "input-cooperative");
}

namespace {

int acquire(Backend& s) {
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

}  // namespace

int inputAcquire() {
  const int result = acquire(b());
  if (session != nullptr) session->mouseAcquire(result);
  return result;
}

int inputUnacquire() {
  Backend& s = b();
  if (s.acquired) releaseMouseMode(s);
  s.acquired = false;
  return kInputOk;
}

int inputRead(MouseReading& out) {
  Backend& s = b();
  if (!s.acquired) {
    const int result = s.focusLost ? kInputLost : kInputNotAcquired;
    if (session != nullptr) session->mouseRead(result, 0, 0, false, false);
    return result;
  }
  out = MouseReading{};
  out.dx = s.pendingDX;
  out.dy = s.pendingDY;
  s.pendingDX = 0;
  s.pendingDY = 0;
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  out.buttons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
  out.buttons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
  out.buttons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
  if (session != nullptr) {
    session->mouseRead(kInputOk, out.dx, out.dy, out.buttons[0] != 0, out.buttons[1] != 0);
  }
  return kInputOk;
}

void inputReleaseDevice() {
  inputUnacquire();
  b().inputDevice = false;
}
void inputRelease() {}

bool rightArrowHeld() {
  Backend& s = b();
  // Keep the window system served while the key is held; events stay queued for later, but
  // Alt+Enter is served at once.
  SDL_PumpEvents();
  SDL_Event keys[16];
  const int n = SDL_PeepEvents(keys, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int i = 0; i < n; ++i) {
    if (!isSwitchKey(keys[i])) continue;
    // Take the key-down events out, switch, and put back all but the switch keys.
    const int taken = SDL_PeepEvents(keys, 16, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    for (int k = 0; k < taken; ++k) {
      if (isSwitchKey(keys[k])) {
        switchScreenMode(s);
      } else {
        SDL_PushEvent(&keys[k]);
      }
    }
    break;
  }
  const bool held = SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_RIGHT] != 0;
  if (session != nullptr) session->rightArrowPoll(held);
  if (!held) return false;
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
  if (!sdlbackend::finish() && status == 0) status = 1;
  std::fflush(stdout);
  std::exit(status);
}

// A relative folder that is not in the current directory is looked for beside the binary
// (a build folder) and then where the game is installed.
bool changeDirectory(const char* path) {
  if (chdir(path) == 0) return true;
  if (path[0] == '/' || path[0] == '\0') return false;
  const std::string folder = binaryFolder();
  if (folder.empty()) return false;
  for (const std::string& base : {folder, folder + ZOLBAX_DATA_FROM_BINARY + "/"}) {
    if (chdir((base + path).c_str()) == 0) return true;
  }
  return false;
}
DataFile openDataFile(const char* name, uint64_t maxBytes) { return openDataFileAt(name, maxBytes); }

}  // namespace platform

// ---- the backend's own interface --------------------------------------------------------

sdlbackend::FlipCounters sdlbackend::flipCounters() { return counters; }

bool sdlbackend::configure(const Options& options) {
  chosen = options;
  if (backend != nullptr) backend->fullScreen = !chosen.window;
  if (chosen.recordPath == nullptr) return true;
  // The game's data, wherever it may be read from, is never recorded over.
  std::vector<std::string> dataFolders{"data"};
  const std::string folder = binaryFolder();
  if (!folder.empty()) {
    dataFolders.push_back(folder + "data");
    dataFolders.push_back(folder + ZOLBAX_DATA_FROM_BINARY + "/data");
  }
  const std::string problem = sessionFile.open(chosen.recordPath, dataFolders);
  if (!problem.empty()) {
    std::fprintf(stderr, "zolbax: can't write the recording %s: %s\n", chosen.recordPath,
                 problem.c_str());
    return false;
  }
  session = new recorder::Recorder{};
  for (const std::string& option : chosen.recordedOptions) session->option(option);
  return true;
}

bool sdlbackend::finish() {
  if (session == nullptr) return true;
  session->finish(SDL_GetTicks());
  writeRecording();
  const bool written = sessionFile.close();
  delete session;
  session = nullptr;
  if (written) return true;
  if (!sessionFailureReported) {
    std::fprintf(stderr, "zolbax: the recording %s could not be written: %s\n", chosen.recordPath,
                 std::strerror(sessionFile.error()));
  }
  return false;
}

const sdlbackend::Options& sdlbackend::options() { return chosen; }
recorder::Recorder* sdlbackend::recording() { return session; }

void sdlbackend::writeRecording() {
  if (session == nullptr || !sessionFile.isOpen()) return;
  const std::string text = session->take();
  // After a failed write the rest is dropped: a recording with a gap would replay wrongly. The
  // file keeps the whole lines written before, and the player hears of it at once.
  if (text.empty() || sessionFile.error() != 0) return;
  if (!sessionFile.append(text) && !sessionFailureReported) {
    sessionFailureReported = true;
    std::fprintf(stderr,
                 "zolbax: the recording %s could not be written: %s; it holds the session up to "
                 "here\n",
                 chosen.recordPath, std::strerror(sessionFile.error()));
  }
}
