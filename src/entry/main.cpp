// The game on the real platform: the command line, then the game itself.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "platform/sdl/sdl_backend.h"

#ifndef ZOLBAX_VERSION
#define ZOLBAX_VERSION "1.0.0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage: zolbax [OPTION]...\n"
    "A board game for two players, or one player against the computer.\n"
    "\n"
    "Options:\n"
    "  --window         start in a 1024 x 768 window (it can be resized; the picture\n"
    "                   is scaled with its aspect kept) instead of full screen\n"
    "  --no-sound       play without sound; no sound device is opened\n"
    "  --record FILE    write the whole session to FILE as a zolbax-replay script\n"
    "  --help           show this help and end\n"
    "  --version        show the version and end\n"
    "\n"
    "While playing:\n"
    "  Escape           end the game at once\n"
    "  Right arrow      hold it down to pause everything until it is released\n"
    "  Alt+Enter        switch between a window and full screen\n"
    "\n"
    "The pictures, music and samples are read from data/ in the current directory,\n"
    "or else from where the game is installed. Without a sound device the game\n"
    "plays silently.\n";

enum class Parse { Play, Help, Version, Wrong };

Parse parse(int argc, char** argv, sdlbackend::Options& options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) return Parse::Help;
    if (std::strcmp(arg, "--version") == 0) return Parse::Version;
    if (std::strcmp(arg, "--window") == 0) {
      options.window = true;
    } else if (std::strcmp(arg, "--no-sound") == 0) {
      options.silent = true;
    } else if (std::strcmp(arg, "--record") == 0) {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        std::fprintf(stderr, "zolbax: --record needs the name of a file\n");
        return Parse::Wrong;
      }
      options.recordPath = argv[++i];
    } else if (std::strncmp(arg, "--record=", 9) == 0) {
      if (arg[9] == '\0') {
        std::fprintf(stderr, "zolbax: --record needs the name of a file\n");
        return Parse::Wrong;
      }
      options.recordPath = arg + 9;
    } else {
      std::fprintf(stderr, "zolbax: unknown option '%s'\n", arg);
      return Parse::Wrong;
    }
  }
  return Parse::Play;
}

}  // namespace

int main(int argc, char** argv) {
  sdlbackend::Options options;
  switch (parse(argc, argv, options)) {
    case Parse::Help:
      std::fputs(kUsage, stdout);
      return 0;
    case Parse::Version:
      std::printf("zolbax %s\n", ZOLBAX_VERSION);
      return 0;
    case Parse::Wrong:
      std::fputs(kUsage, stderr);
      return 2;
    case Parse::Play:
      break;
  }
  if (!sdlbackend::configure(options)) return 1;
  const int status = winMain();
  // The player asked for a recording and did not get it whole: that is a failure too.
  if (!sdlbackend::finish() && status == 0) return 1;
  return status;
}
