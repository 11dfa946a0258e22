/* Preloaded into the game by escape_time.sh. It notes the wall-clock time at which the game's
 * event loop takes the Escape key from SDL, and the time at which the process has run its exit
 * path to the end (this library's destructor runs after the game's own exit handlers, SDL_Quit
 * included), and writes both to the file named by ZOLBAX_ESCAPE_STAMP as "escape SECONDS" and
 * "ended SECONDS". So the time measured is the game's own, not that of the tool that pressed
 * the key or of the shell that waits for the process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* The first members of SDL2's SDL_KeyboardEvent, as far as they are read here. */
typedef struct {
  uint32_t type, timestamp, windowID;
  uint8_t state, repeat, padding2, padding3;
  int32_t scancode, sym;
} KeyEvent;
enum { kKeyDown = 0x300, kSymEscape = 27 };

static struct timespec escapeAt;
static int escapeSeen;

static double seconds(struct timespec t) { return (double)t.tv_sec + (double)t.tv_nsec / 1e9; }

int SDL_PollEvent(void* event) {
  static int (*real)(void*);
  if (real == NULL) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
  const int got = real(event);
  if (got && event != NULL && !escapeSeen) {
    const KeyEvent* key = (const KeyEvent*)event;
    if (key->type == kKeyDown && key->sym == kSymEscape) {
      clock_gettime(CLOCK_REALTIME, &escapeAt);
      escapeSeen = 1;
    }
  }
  return got;
}

__attribute__((destructor)) static void ended(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const char* path = getenv("ZOLBAX_ESCAPE_STAMP");
  if (path == NULL || !escapeSeen) return;
  FILE* f = fopen(path, "w");
  if (f == NULL) return;
  fprintf(f, "escape %.6f\nended %.6f\n", seconds(escapeAt), seconds(now));
  fclose(f);
}
