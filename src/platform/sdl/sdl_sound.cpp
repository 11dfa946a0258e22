// The SDL backend's sound: SDL2_mixer at 44,100 Hz, 16-bit stereo, with the requested number
// of channels. Error codes follow the sound library the game was written for (see
// soundErrorText): 1 already started, 2 not started, 3 output device, 9 file not found,
// 10 unknown format, 11 error loading, 15 invalid parameter, 18 no channel.
// No callbacks run on the audio thread; every call here is made from the main thread.
//
// Where no sound device can be opened (or the player asked for silence), the sound layer runs
// silent: it starts, loads and plays as the game expects, checking that the files are there,
// and nothing is heard.
#include <SDL.h>
#include <SDL_mixer.h>
#include <libmodplug/modplug.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/data_file.h"
#include "platform/platform.h"
#include "platform/sound_files.h"
#include "platform/sdl/sdl_internal.h"

namespace {

constexpr int kErrNone = 0;
constexpr int kErrAlreadyStarted = 1;
constexpr int kErrNotStarted = 2;
constexpr int kErrOutputDevice = 3;
constexpr int kErrFileNotFound = 9;
constexpr int kErrFileFormat = 10;
constexpr int kErrLoading = 11;
constexpr int kErrInvalidParameter = 15;
constexpr int kErrNoChannel = 18;

constexpr int kMaxSongs = 4;
constexpr int kMaxSamples = 64;
// 2,048 frames, about 46 ms at 44,100 Hz, the mixer's usual size: the audio thread wakes 21
// times a second instead of 43, the larger part of its cost while the game waits.
constexpr int kChunkFrames = 2048;

struct Mixer {
  bool audioSubsystem = false;
  bool open = false;
  bool silent = false;  // started without a device: nothing is mixed
  int channels = 0;
  int nextChannel = 0;  // silent: the channel the next sample "plays" on
  int lastError = kErrNone;
  char detail[192] = "";  // what was wrong with the last file refused, else ""
  Mix_Music* songs[kMaxSongs] = {};    // handle h is songs[h - 1]
  Mix_Chunk* samples[kMaxSamples] = {};  // handle h is samples[h - 1]
  bool silentSongs[kMaxSongs] = {};    // silent: handle h is taken
  bool silentSamples[kMaxSamples] = {};
};
Mixer mixer;

void report(const char* what) {
  std::fprintf(stderr, "zolbax: %s failed: %s\n", what, SDL_GetError());
}

void setDetail(const char* detail) {
  std::snprintf(mixer.detail, sizeof mixer.detail, "%s", detail);
}

// Silent: a file loads when it is there and looks like what the mixer would take.
int silentLoadError(const char* fileName, bool module) {
  const char* detail = "";
  const int fault = platform::checkSoundFile(fileName, module, &detail);
  setDetail(detail);
  return fault;
}

// Opens a sound file for the mixer's loader, which then reads it from the open file: only a
// regular file no larger than a sound file can be ever reaches it. Null (with the error code
// and detail set) when the file is refused.
SDL_RWops* openForMixer(const char* fileName) {
  const platform::DataFile file = platform::openDataFileAt(fileName, platform::kSoundFileMaxBytes);
  if (file.fault != platform::FileFault::None) {
    const char* detail = "";
    mixer.lastError = platform::soundFileRefusal(file, &detail);
    setDetail(detail);
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromFP(file.file, SDL_TRUE);
  if (rw == nullptr) {
    std::fclose(file.file);
    mixer.lastError = kErrLoading;
  }
  return rw;
}

void goSilent(const char* reason) {
  mixer.silent = true;
  if (reason != nullptr) {
    std::fprintf(stderr, "zolbax: no sound device could be opened (%s); playing without sound.\n",
                 reason);
  }
}

bool started() { return mixer.open || mixer.silent; }

// While SDL looks for a sound device, the sound server's and the driver's libraries write their
// own complaints to standard error (a line for every device they try). The player is told once,
// by the game, what happened; for that while, standard error goes nowhere.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0) close(nowhere);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

Mix_Music* song(platform::SongHandle h) {
  return h >= 1 && h <= kMaxSongs ? mixer.songs[h - 1] : nullptr;
}
Mix_Chunk* sample(platform::SampleHandle h) {
  return h >= 1 && h <= kMaxSamples ? mixer.samples[h - 1] : nullptr;
}

}  // namespace

namespace platform {

namespace {

// The mixer decodes the music module with libmodplug, set up on opening for its 8-tap filter
// over oversampled voices: the most costly of its ways (our song renders at 420 times real time
// that way, at 1,500 times with linear interpolation), and the larger part of what the game
// costs while it waits at its start screen. Over the whole song the two renderings differ by a
// signal 34 dB below the music. The settings are global and read when a module is loaded, so
// they are changed here, after the mixer has opened and before the music loads; with another
// decoder behind the mixer this changes nothing.
void cheaperModuleMixing() {
  ModPlug_Settings settings;
  ModPlug_GetSettings(&settings);
  settings.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
  settings.mFlags &= ~MODPLUG_ENABLE_OVERSAMPLING;
  ModPlug_SetSettings(&settings);
}

bool startMixer(int mixRate, int channels) {
  if (started()) {
    mixer.lastError = kErrAlreadyStarted;
    return false;
  }
  if (mixRate <= 0 || channels <= 0) {
    mixer.lastError = kErrInvalidParameter;
    return false;
  }
  mixer.channels = channels;
  mixer.nextChannel = 0;
  mixer.lastError = kErrNone;
  if (sdlbackend::options().silent) {
    goSilent(nullptr);  // asked for: no warning
    return true;
  }
  if (!mixer.audioSubsystem) {
    bool ok;
    {
      const QuietStderr quiet;
      ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    if (!ok) {
      goSilent(SDL_GetError());
      return true;
    }
    mixer.audioSubsystem = true;
  }
  // The module decoder is loaded here so that a missing one shows at start-up; without it
  // the music simply fails to load later.
  if ((Mix_Init(MIX_INIT_MOD) & MIX_INIT_MOD) == 0) report("Mix_Init(MOD)");
  bool opened;
  {
    const QuietStderr quiet;
    opened = Mix_OpenAudio(mixRate, AUDIO_S16SYS, 2, kChunkFrames) == 0;
  }
  if (!opened) {
    goSilent(SDL_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer.audioSubsystem = false;
    return true;
  }
  if (Mix_AllocateChannels(channels) != channels) report("Mix_AllocateChannels");
  cheaperModuleMixing();
  mixer.open = true;
  return true;
}

}  // namespace

}  // namespace platform

// The version the sound layer reports: the library interface the game was written against is
// served as long as the mixer is the SDL2_mixer this program was built for (same major
// version); otherwise the mixer's own version is reported, which the game refuses.
platform::SoundStart sdlbackend::soundInit(int mixRate, int channels) {
  platform::SoundStart start;
  const SDL_version* linked = Mix_Linked_Version();
  if (linked != nullptr && linked->major == SDL_MIXER_MAJOR_VERSION) {
    start.version = 3.2f;
  } else if (linked != nullptr) {
    start.version = static_cast<float>(linked->major) + static_cast<float>(linked->minor) / 10.0f;
  }
  start.started = platform::startMixer(mixRate, channels);
  if (!start.started) start.error = mixer.lastError;
  return start;
}

namespace platform {

int soundGetError() { return mixer.lastError; }
const char* soundErrorDetail() { return mixer.detail; }

SongHandle musicLoad(const char* fileName) {
  if (!started()) {
    mixer.lastError = kErrNotStarted;
    return 0;
  }
  if (mixer.silent) {
    for (int i = 0; i < kMaxSongs; ++i) {
      if (mixer.silentSongs[i]) continue;
      mixer.lastError = silentLoadError(fileName, true);
      if (mixer.lastError != kErrNone) return 0;
      mixer.silentSongs[i] = true;
      return i + 1;
    }
    mixer.lastError = kErrInvalidParameter;
    return 0;
  }
  for (int i = 0; i < kMaxSongs; ++i) {
    if (mixer.songs[i] != nullptr) continue;
    setDetail("");
    SDL_RWops* rw = openForMixer(fileName);
    if (rw == nullptr) return 0;
    Mix_Music* music = Mix_LoadMUS_RW(rw, SDL_TRUE);  // closes the file when done or failed
    if (music == nullptr) {
      // Not reported here: the game warns once, naming the file and the reason.
      mixer.lastError = kErrFileFormat;
      return 0;
    }
    mixer.songs[i] = music;
    return i + 1;
  }
  mixer.lastError = kErrInvalidParameter;
  return 0;
}

SampleHandle sampleLoad(int index, const char* fileName, int /*mode*/) {
  if (!started()) {
    mixer.lastError = kErrNotStarted;
    return 0;
  }
  int slot = index;
  if (index == -1) {
    slot = 0;
    while (slot < kMaxSamples && (mixer.samples[slot] != nullptr || mixer.silentSamples[slot])) ++slot;
  }
  if (slot < 0 || slot >= kMaxSamples) {
    mixer.lastError = kErrInvalidParameter;
    return 0;
  }
  if (mixer.silent) {
    mixer.lastError = silentLoadError(fileName, false);
    if (mixer.lastError != kErrNone) return 0;
    mixer.silentSamples[slot] = true;
    return slot + 1;
  }
  setDetail("");
  SDL_RWops* rw = openForMixer(fileName);
  if (rw == nullptr) return 0;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);  // closes the file when done or failed
  if (chunk == nullptr) {
    mixer.lastError = kErrFileFormat;
    return 0;
  }
  if (mixer.samples[slot] != nullptr) {
    Mix_HaltChannel(-1);  // a slot loaded again: nothing may still play the old sound
    Mix_FreeChunk(mixer.samples[slot]);
  }
  mixer.samples[slot] = chunk;
  return slot + 1;
}

bool musicPlay(SongHandle h) {
  if (mixer.silent) {
    const bool known = h >= 1 && h <= kMaxSongs && mixer.silentSongs[h - 1];
    if (!known) mixer.lastError = kErrInvalidParameter;
    return known;
  }
  Mix_Music* music = song(h);
  if (!mixer.open || music == nullptr) {
    mixer.lastError = mixer.open ? kErrInvalidParameter : kErrNotStarted;
    return false;
  }
  // -1: over and over; the mixer starts the module again from its first order.
  if (Mix_PlayMusic(music, -1) != 0) {
    report("Mix_PlayMusic");
    mixer.lastError = kErrInvalidParameter;
    return false;
  }
  return true;
}

int samplePlay(int channel, SampleHandle h) {
  if (mixer.silent) {
    if (h < 1 || h > kMaxSamples || !mixer.silentSamples[h - 1]) {
      mixer.lastError = kErrInvalidParameter;
      return -1;
    }
    if (channel >= 0) return channel;
    mixer.nextChannel = (mixer.nextChannel + 1) % mixer.channels;
    return mixer.nextChannel;
  }
  Mix_Chunk* chunk = sample(h);
  if (!mixer.open || chunk == nullptr) {
    mixer.lastError = mixer.open ? kErrInvalidParameter : kErrNotStarted;
    return -1;
  }
  // With every channel busy the sample is simply not heard.
  const int used = Mix_PlayChannel(channel, chunk, 0);
  if (used < 0) mixer.lastError = kErrNoChannel;
  return used;
}

void musicFree(SongHandle h) {
  if (mixer.silent) {
    if (h >= 1 && h <= kMaxSongs) mixer.silentSongs[h - 1] = false;
    return;
  }
  Mix_Music* music = song(h);
  if (music == nullptr) return;
  Mix_FreeMusic(music);  // halts it first if it is playing
  mixer.songs[h - 1] = nullptr;
}

void soundClose() {
  if (mixer.silent) {
    for (bool& taken : mixer.silentSongs) taken = false;
    for (bool& taken : mixer.silentSamples) taken = false;
    mixer.silent = false;
  }
  if (mixer.open) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Mix_Chunk*& chunk : mixer.samples) {
      if (chunk != nullptr) Mix_FreeChunk(chunk);
      chunk = nullptr;
    }
    for (Mix_Music*& music : mixer.songs) {
      if (music != nullptr) Mix_FreeMusic(music);
      music = nullptr;
    }
    Mix_CloseAudio();
    Mix_Quit();
    mixer.open = false;
  }
  if (mixer.audioSubsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer.audioSubsystem = false;
  }
}

}  // namespace platform
