// Asks the X server whether a window manager runs. Kept apart from the rest of the backend:
// Xlib's macros (None, KeyPress, ...) would clash with the platform layer's names.
#include <SDL.h>
#include <SDL_syswm.h>

namespace sdlbackend {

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

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
XErrorHandler xlibDefault = nullptr;

// SDL 2.26 wakes a waiting event loop by sending an event to a window from a second
// connection; when Alt+Enter or the end of the game has just destroyed that window, the server
// answers BadWindow, which Xlib's default handler turns into the end of the process with
// status 1. That answer is harmless; every other error goes to the default handler.
int forgiveStaleWakeup(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == 25 /* X_SendEvent */) return 0;
  return xlibDefault != nullptr ? xlibDefault(display, error) : 0;
}
}  // namespace
#endif

// Installed before SDL starts its video: SDL hands errors on to the handler it found and puts
// that one back when it ends, so this one stays in force until the last connection closes.
void forgiveStaleWakeups() {
#if defined(SDL_VIDEO_DRIVER_X11)
  static bool installed = false;
  if (installed) return;
  installed = true;
  xlibDefault = XSetErrorHandler(forgiveStaleWakeup);
#endif
}

}  // namespace sdlbackend
