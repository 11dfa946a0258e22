/* Preloaded into the game by startup_time.sh. It notes the wall-clock time of a few steps of
 * start-up (the libraries loaded, the window created and shown, the sound device open) and,
 * at the first picture sent to the screen, writes them to the file named by
 * ZOLBAX_FIRST_PRESENT, one "step seconds" line each, and ends the process. It wraps the SDL
 * calls through which the backend does those steps (the window surface at 1:1, the renderer
 * otherwise), so the game itself needs no hook. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef struct SDL_Window SDL_Window;
typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Rect SDL_Rect;

enum { kMaxSteps = 16 };
static const char* stepNames[kMaxSteps];
static struct timespec stepTimes[kMaxSteps];
static int steps;

static void note(const char* name) {
  if (steps == kMaxSteps) return;
  clock_gettime(CLOCK_REALTIME, &stepTimes[steps]);
  stepNames[steps++] = name;
}

#define REAL(name, type) ((type)dlsym(RTLD_NEXT, name))

__attribute__((constructor)) static void librariesLoaded(void) { note("libraries"); }

static void presented(void) {
  note("first-frame");
  const char* path = getenv("ZOLBAX_FIRST_PRESENT");
  FILE* out = path != NULL ? fopen(path, "w") : NULL;
  for (int i = 0; i < steps; ++i) {
    fprintf(out != NULL ? out : stderr, "%s %ld.%09ld\n", stepNames[i], (long)stepTimes[i].tv_sec,
            stepTimes[i].tv_nsec);
  }
  if (out != NULL) fclose(out);
  _exit(0);
}

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
  SDL_Window* window = REAL("SDL_CreateWindow", SDL_Window* (*)(const char*, int, int, int, int, unsigned))(
      title, x, y, w, h, flags);
  note("window-created");
  return window;
}

void SDL_ShowWindow(SDL_Window* window) {
  REAL("SDL_ShowWindow", void (*)(SDL_Window*))(window);
  note("window-shown");
}

int Mix_OpenAudio(int frequency, unsigned short format, int channels, int chunksize) {
  const int result = REAL("Mix_OpenAudio", int (*)(int, unsigned short, int, int))(frequency, format, channels, chunksize);
  note("sound-open");
  return result;
}

int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  note("present-called");
  const int result = REAL("SDL_UpdateWindowSurfaceRects", int (*)(SDL_Window*, const SDL_Rect*, int))(window, rects, count);
  presented();
  return result;
}

int SDL_UpdateWindowSurface(SDL_Window* window) {
  note("present-called");
  const int result = REAL("SDL_UpdateWindowSurface", int (*)(SDL_Window*))(window);
  presented();
  return result;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  note("present-called");
  REAL("SDL_RenderPresent", void (*)(SDL_Renderer*))(renderer);
  presented();
}
