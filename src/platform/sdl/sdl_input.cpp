// The SDL backend's input: the game's keys and the window's events, the mouse in relative
// mode, and the Right-arrow pause.
#include <SDL.h>
#include <poll.h>

#include <cstdio>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"

namespace sdlbackend {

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

}  // namespace sdlbackend

using namespace sdlbackend;

namespace {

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
}  // namespace

namespace sdlbackend {

using platform::EventKind;
using platform::Failure;
using platform::InputResult;
using platform::Step;

bool pollEvent(platform::Event& out) {
  Backend& s = b();
  bool forGame = false;
  if (s.windowLost) {
    s.windowLost = false;
    out = {EventKind::CloseRequest, 0};
    forGame = true;
  }
  SDL_Event e;
  while (!forGame && SDL_PollEvent(&e)) forGame = observe(s, e, out);
  return forGame;
}

void waitForEvent(uint32_t ms) {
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

// ---- mouse and keyboard ---------------------------------------------------------

Failure openMouse() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return failedStep(Step::InputCreate);
  b().inputDevice = true;
  if (b().window == nullptr) return failedStep(Step::InputCooperative);
  return Failure{};
}

namespace {

InputResult acquire(Backend& s) {
  if (!s.inputDevice) return InputResult::Error;
  // After the window lost the focus, the mouse is ours again only once it has it back.
  if (s.focusLost && !s.hasFocus) return InputResult::NotAcquired;
  if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
    // Not fatal: without relative mode the motion still arrives, only the pointer may leave.
    std::fprintf(stderr, "zolbax: relative mouse mode unavailable: %s\n", SDL_GetError());
  }
  flushMotion(s);
  s.acquired = true;
  s.focusLost = false;
  return InputResult::Ok;
}

}  // namespace

InputResult inputAcquire() { return acquire(b()); }

InputResult inputRead(platform::MouseReading& out) {
  Backend& s = b();
  if (!s.acquired) return s.focusLost ? InputResult::Lost : InputResult::NotAcquired;
  out = platform::MouseReading{};
  out.dx = s.pendingDX;
  out.dy = s.pendingDY;
  s.pendingDX = 0;
  s.pendingDY = 0;
  const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  out.buttons[0] = (buttons & SDL_BUTTON_LMASK) ? 0x80 : 0;
  out.buttons[1] = (buttons & SDL_BUTTON_RMASK) ? 0x80 : 0;
  out.buttons[2] = (buttons & SDL_BUTTON_MMASK) ? 0x80 : 0;
  return InputResult::Ok;
}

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
  if (!held) return false;
  SDL_Delay(1);
  return true;
}

}  // namespace sdlbackend

namespace platform {

InputResult inputUnacquire() {
  Backend& s = b();
  if (s.acquired) releaseMouseMode(s);
  s.acquired = false;
  return InputResult::Ok;
}

void inputReleaseDevice() {
  inputUnacquire();
  b().inputDevice = false;
}
void inputRelease() {}

}  // namespace platform
