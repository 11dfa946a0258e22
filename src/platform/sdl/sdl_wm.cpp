// Asks the X server whether a window manager runs, and which connection the window's events
// arrive on. Kept apart from the rest of the backend:
// Xlib's macros (None, KeyPress, ...) would clash with the platform layer's names.
#include <SDL.h>
#include <SDL_syswm.h>
#include <cstring>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xproto.h>
#endif

namespace sdlbackend {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

XErrorHandler previousHandler = nullptr;

// While the game waits for an event, SDL wakes its own wait by sending an event to the game's
// window over a second connection. When Escape has just closed the window, that event can
// reach the X server after the window is gone; the server then reports the window missing,
// and Xlib's own handler would end the program with status 1 on its way out. Nothing is lost
// with that event: the report is dropped. Every other error goes on as before.
int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace
#endif

// Once, after SDL's video has started: its late wake-up events may meet a closed window.
void forgiveLateWakeups() {
#if defined(SDL_VIDEO_DRIVER_X11)
  static bool installed = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (installed || driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  previousHandler = XSetErrorHandler(onXError);
  installed = true;
#endif
}

// Whether a window manager runs that can act on a full-screen request. Only X11 can tell; on
// any other video system the request is always made.
bool windowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* x = info.info.x11.display;
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int rc = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &after, &data);
  const bool runs = rc == Success && data != nullptr && count == 1;
  if (data != nullptr) XFree(data);
  return runs;
#else
  static_cast<void>(window);
  return true;
#endif
}

// The file descriptor of the X server connection that the window's events arrive on, or -1
// when the window is not on X11.
int windowSystemConnection(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return -1;
  return ConnectionNumber(info.info.x11.display);
#else
  static_cast<void>(window);
  return -1;
#endif
}

}  // namespace sdlbackend
