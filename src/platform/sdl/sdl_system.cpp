// The SDL backend's system side: the backend object, the checks, the clock, the process and
// its files, and the session's recording file.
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
#include "platform/record_file.h"
#include "platform/sdl/recorder.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"

// Where the installed data lies, seen from the folder of the installed binary.
#ifndef ZOLBAX_DATA_FROM_BINARY
#define ZOLBAX_DATA_FROM_BINARY "../share/zolbax"
#endif

namespace sdlbackend {

FlipCounters counters;
recorder::Recorder* session = nullptr;

namespace {

Backend* backend = nullptr;
Options chosen;
platform::RecordFile sessionFile;
bool sessionFailureReported = false;  // the failure to write was said when it happened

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

// A set-up step's result, which a recording keeps when it failed.
bool setupStep(bool ok, const char* name) {
  if (!ok && session != nullptr) session->setupFailure(name);
  return ok;
}
int setupStep(int result, const char* name) {
  setupStep(result == platform::kInputOk, name);
  return result;
}

}  // namespace sdlbackend

using namespace sdlbackend;

namespace platform {

uint32_t clockMs() {
  const uint32_t now = SDL_GetTicks();
  return session != nullptr ? session->clockRead(now) : now;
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
const char* recordingFailure() {
  using sdlbackend::session;
  using sdlbackend::sessionFile;
  return session != nullptr && sessionFile.error() != 0 ? std::strerror(sessionFile.error()) : nullptr;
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
  for (const std::string& line : chosen.recordedSetup) session->setupLine(line);
  return true;
}

void sdlbackend::recordLine(const std::string& line) {
  if (session != nullptr) session->scriptLine(line);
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
