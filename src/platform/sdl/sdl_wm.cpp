// Asks the X server whether a window manager runs, and which connection the window's events
// arrive on. Kept apart from the rest of the backend:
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
