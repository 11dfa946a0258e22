// The SDL backend's system side: the backend object, the checks, the process and its files.
#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/data_file.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"

// Where the installed data lies, seen from the folder of the installed binary.
#ifndef ZOLBAX_DATA_FROM_BINARY
#define ZOLBAX_DATA_FROM_BINARY "../share/zolbax"
#endif

namespace sdlbackend {

FlipCounters counters;

namespace {

Backend* backend = nullptr;
Options chosen;

// The folder of the running binary, with a final slash ("" when unknown).
std::string binaryFolder() {
  char* base = SDL_GetBasePath();
  if (base == nullptr) return "";
  std::string folder(base);
  SDL_free(base);
  return folder;
}

}  // namespace

Backend& b() {
  if (backend == nullptr) {
    backend = new Backend{};
    backend->fullScreen = !chosen.window;
  }
  return *backend;
}

bool check(bool ok, const char* what) {
  if (!ok) std::fprintf(stderr, "zolbax: %s failed: %s\n", what, SDL_GetError());
  return ok;
}

platform::Failure failedStep(platform::Step step) { return platform::Failure{step, SDL_GetError()}; }

}  // namespace sdlbackend

using namespace sdlbackend;

namespace platform {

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
  return startRecording(chosen, dataFolders);
}

const sdlbackend::Options& sdlbackend::options() { return chosen; }
