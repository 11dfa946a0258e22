// The browser backend's sound, process and files. The sound is our own mixer (platform/mixer),
// which makes the desktop's very frames; the page pulls them for Web Audio (zolbax_audio). The
// files are the data packed with the page, in the module's in-memory file system.
#include <emscripten.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/data_file.h"
#include "platform/mixer/mixer.h"
#include "platform/platform.h"
#include "platform/sound_files.h"
#include "platform/web/web_backend.h"

// A line for the page (the console, and the page's message area for errors).
EM_JS(void, web_print, (int toError, const char* text), {
  var line = UTF8ToString(text);
  if (Module.zolbaxPage) Module.zolbaxPage.print(toError != 0, line);
  else if (toError) console.error(line);
  else console.log(line);
});

EM_JS(void, web_ended, (int status), {
  if (Module.zolbaxPage) Module.zolbaxPage.ended(status);
});

namespace {

// The sound library's error codes that this backend reports (io/sound.cpp has their texts).
constexpr int kErrNone = 0;
constexpr int kErrAlreadyStarted = 1;
constexpr int kErrNotStarted = 2;
constexpr int kErrInvalidParameter = 15;
constexpr int kErrNoChannel = 18;

struct Sound {
  std::unique_ptr<mixer::Mixer> mixer;
  int lastError = kErrNone;
  const char* detail = "";
  bool songLoaded = false;
  int samples = 0;  // samples loaded: handles 1..samples
  std::vector<int16_t> frames;
};
Sound sound;

// The whole file, read through the same checks as every backend's (a directory, a device or a
// file beyond kSoundFileMaxBytes never reaches the decoder). False with the error set.
bool readSoundFile(const char* fileName, bool module, std::vector<uint8_t>& bytes) {
  const int fault = platform::checkSoundFile(fileName, module, &sound.detail);
  if (fault != platform::kSoundFileOk) {
    sound.lastError = fault;
    return false;
  }
  const platform::DataFile file = platform::openDataFileAt(fileName, platform::kSoundFileMaxBytes);
  if (file.fault != platform::FileFault::None) {
    sound.lastError = platform::soundFileRefusal(file, &sound.detail);
    return false;
  }
  bytes.resize(static_cast<size_t>(file.size));
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.file);
  std::fclose(file.file);
  if (got != bytes.size()) {
    sound.lastError = platform::kSoundFileUnreadable;
    return false;
  }
  return true;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* zolbax_audio(int frames) {
  if (!sound.mixer) return nullptr;
  if (frames < 1) frames = 1;
  if (frames > webbackend::kMaxAudioFrames) frames = webbackend::kMaxAudioFrames;
  sound.frames.resize(static_cast<size_t>(frames) * 2);
  sound.mixer->render(sound.frames.data(), frames);
  return sound.frames.data();
}

namespace platform {

// ---- sound ----------------------------------------------------------------------------

// The sound layer reports the version of the sound library the game was written for: the
// mixer does what it did.
SoundStart soundInit(int mixRate, int channels) {
  SoundStart start;
  start.version = 3.2f;
  if (sound.mixer) {
    sound.lastError = kErrAlreadyStarted;
  } else if (mixRate != mixer::kRate || channels <= 0 || channels > webbackend::kMaxSampleHandles) {
    sound.lastError = kErrInvalidParameter;
  } else {
    sound.mixer = std::make_unique<mixer::Mixer>(channels);
    sound.lastError = kErrNone;
    start.started = true;
  }
  start.error = sound.lastError;
  return start;
}
int soundGetError() { return sound.lastError; }
const char* soundErrorDetail() { return sound.detail; }

SongHandle musicLoad(const char* fileName) {
  if (!sound.mixer) {
    sound.lastError = kErrNotStarted;
    return 0;
  }
  sound.detail = "";
  std::vector<uint8_t> bytes;
  if (!readSoundFile(fileName, true, bytes)) return 0;
  if (!sound.mixer->loadMusic(bytes.data(), bytes.size())) {
    sound.lastError = kSoundFileUnknownFormat;
    return 0;
  }
  sound.songLoaded = true;
  return 1;
}

SampleHandle sampleLoad(int, const char* fileName, int) {
  if (!sound.mixer) {
    sound.lastError = kErrNotStarted;
    return 0;
  }
  if (sound.samples >= webbackend::kMaxSampleHandles) {
    sound.lastError = kErrInvalidParameter;
    return 0;
  }
  sound.detail = "";
  std::vector<uint8_t> bytes;
  if (!readSoundFile(fileName, false, bytes)) return 0;
  const int id = sound.mixer->loadSample(bytes.data(), bytes.size());
  if (id < 0) {
    sound.lastError = kSoundFileUnknownFormat;
    return 0;
  }
  sound.samples = id + 1;
  return id + 1;
}

bool musicPlay(SongHandle song) {
  if (!sound.mixer || song != 1 || !sound.songLoaded) {
    sound.lastError = sound.mixer ? kErrInvalidParameter : kErrNotStarted;
    return false;
  }
  return sound.mixer->playMusic();
}

int samplePlay(int, SampleHandle sample) {
  if (!sound.mixer || sample < 1 || sample > sound.samples) {
    sound.lastError = sound.mixer ? kErrInvalidParameter : kErrNotStarted;
    return -1;
  }
  const int channel = sound.mixer->playSample(sample - 1);
  if (channel < 0) sound.lastError = kErrNoChannel;
  return channel;
}

void musicFree(SongHandle song) {
  if (song == 1 && sound.mixer) {
    sound.mixer->stopMusic();
    sound.songLoaded = false;
  }
}

void soundClose() { sound.mixer.reset(); }

// ---- process, files and diagnostics ---------------------------------------------------

void writeStdout(const char* text) { web_print(0, text); }
void writeStderr(const char* text) { web_print(1, text); }
void debugOutput(const char* text) { web_print(1, text); }
void messageBox(const char* text, const char* caption) {
  web_print(1, caption);
  web_print(1, text);
}
// The page records nothing.
const char* recordingFailure() { return nullptr; }
[[noreturn]] void exitProcess(int status) {
  web_ended(status);
  emscripten_force_exit(status);
  __builtin_unreachable();
}

bool changeDirectory(const char* path) { return ::chdir(path) == 0; }

DataFile openDataFile(const char* name, uint64_t maxBytes) { return openDataFileAt(name, maxBytes); }

}  // namespace platform
