// The SDL backend's recording, in one layer: the platform operations whose results a replay
// needs (the set-up steps, the sound layer's start, the message queue, the clock, the mouse,
// the back buffer's lock and the Right-arrow pause) are answered here by the backend's files
// and told to the recorder, whose text goes to the recording file. Without a recording each
// of them is the backend's call and nothing more.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/record_file.h"
#include "platform/sdl/recorder.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_internal.h"

namespace {

recorder::Recorder* session = nullptr;  // while the session is recorded
platform::RecordFile sessionFile;
const char* sessionPath = "";
bool sessionFailureReported = false;  // the failure to write was said when it happened

// Writes what the recorder has produced so far to the recording file.
void writeRecording() {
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
                 sessionPath, std::strerror(sessionFile.error()));
  }
}

// A set-up step that failed, kept by the recording as the replay's `fail` command of its name.
platform::Failure recordedStep(const platform::Failure& result) {
  if (result.failed() && session != nullptr) session->setupFailure(platform::stepName(result.step));
  return result;
}

}  // namespace

// ---- the session's recording file -----------------------------------------------------

bool sdlbackend::startRecording(const Options& options, const std::vector<std::string>& dataFolders) {
  const std::string problem = sessionFile.open(options.recordPath, dataFolders);
  if (!problem.empty()) {
    std::fprintf(stderr, "zolbax: can't write the recording %s: %s\n", options.recordPath,
                 problem.c_str());
    return false;
  }
  sessionPath = options.recordPath;
  session = new recorder::Recorder{};
  for (const std::string& option : options.recordedOptions) session->option(option);
  for (const std::string& line : options.recordedSetup) session->setupLine(line);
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
    std::fprintf(stderr, "zolbax: the recording %s could not be written: %s\n", sessionPath,
                 std::strerror(sessionFile.error()));
  }
  return false;
}

// ---- the recorded platform operations ---------------------------------------------------

namespace platform {

const char* recordingFailure() {
  return session != nullptr && sessionFile.error() != 0 ? std::strerror(sessionFile.error()) : nullptr;
}

bool createWindow(const char*, const char* title) {
  const bool ok = sdlbackend::createWindow(title);
  if (!ok && session != nullptr) session->setupFailure(stepName(Step::Window));
  return ok;
}

Failure openScreen(int width, int height, int bitsPerPixel) {
  return recordedStep(sdlbackend::openScreen(width, height, bitsPerPixel));
}

Failure openMouse() { return recordedStep(sdlbackend::openMouse()); }

SoundStart soundInit(int mixRate, int channels) {
  const SoundStart start = sdlbackend::soundInit(mixRate, channels);
  if (session != nullptr) {
    session->soundVersion(start.version);
    if (!start.started) session->soundInitFailure(start.error);
  }
  return start;
}

bool pollEvent(Event& out) {
  if (session != nullptr) {
    session->eventPolled(SDL_GetTicks());
    writeRecording();
  }
  const bool forGame = sdlbackend::pollEvent(out);
  if (forGame && session != nullptr) {
    session->gameEvent(out.kind == EventKind::CloseRequest, out.key, out.alt);
  }
  return forGame;
}

void waitForEvent(uint32_t ms) {
  // A recorded session's clock stands still during a pass: wait for the same moment in real time.
  if (session != nullptr) ms = session->realWait(ms, SDL_GetTicks());
  sdlbackend::waitForEvent(ms);
}

uint32_t clockMs() {
  const uint32_t now = SDL_GetTicks();
  return session != nullptr ? session->clockRead(now) : now;
}

InputResult inputAcquire() {
  const InputResult result = sdlbackend::inputAcquire();
  if (session != nullptr) session->mouseAcquire(result);
  return result;
}

InputResult inputRead(MouseReading& out) {
  const InputResult result = sdlbackend::inputRead(out);
  if (session != nullptr) {
    if (result == InputResult::Ok) {
      session->mouseRead(result, out.dx, out.dy, out.buttons[0] != 0, out.buttons[1] != 0);
    } else {
      session->mouseRead(result, 0, 0, false, false);
    }
  }
  return result;
}

bool displayLock(LockedSurface& out) {
  const bool ok = sdlbackend::displayLock(out);
  if (session != nullptr) session->lockResult(ok);
  return ok;
}

bool rightArrowHeld() {
  const bool held = sdlbackend::rightArrowHeld();
  if (session != nullptr) session->rightArrowPoll(held);
  return held;
}

}  // namespace platform
