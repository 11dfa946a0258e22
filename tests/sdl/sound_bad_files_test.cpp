// The game's sound start-up on the real SDL2_mixer backend (SDL's dummy audio driver) with a
// music module or a sample that is empty, garbage or cut short: at most one warning line
// naming the file, the other sounds load and play, and the game goes on.
#include <gtest/gtest.h>

#include <SDL_mixer.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "io/sound.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

const char* const kSoundFiles[] = {"Philosop.xm", "w1.zub", "w2.zub", "w3.zub", "w4.zub", "w5.zub"};

Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that no decoder takes for sound: a fixed pseudo-random stream.
Bytes garbage(size_t size) {
  Bytes out(size);
  uint32_t x = 12345;
  for (char& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

enum class Damage { Empty, Garbage, Text, HeaderOnly, CutShort };

// What a damaged copy of `good` holds.
Bytes damaged(const Bytes& good, Damage damage) {
  switch (damage) {
    case Damage::Empty: return {};
    case Damage::Garbage: return garbage(4096);
    case Damage::Text: {
      const std::string text = "not a sound at all\n";
      return Bytes(text.begin(), text.end());
    }
    case Damage::HeaderOnly: return Bytes(good.begin(), good.begin() + 20);
    case Damage::CutShort: return Bytes(good.begin(), good.begin() + static_cast<long>(good.size() * 2 / 5));
  }
  return good;
}

struct Case {
  const char* name;
  const char* file;
  Damage damage;
  // The warning line, or "" when the mixer still reads what there is of the file.
  const char* warning;
};

const Case kCases[] = {
    {"empty module", "Philosop.xm", Damage::Empty,
     "Warning: can't load \"Philosop.xm\" (Unknown file format); playing on without music.\n"},
    {"garbage module", "Philosop.xm", Damage::Garbage,
     "Warning: can't load \"Philosop.xm\" (Unknown file format); playing on without music.\n"},
    {"module of text", "Philosop.xm", Damage::Text,
     "Warning: can't load \"Philosop.xm\" (Unknown file format); playing on without music.\n"},
    {"module cut inside its header", "Philosop.xm", Damage::HeaderOnly,
     "Warning: can't load \"Philosop.xm\" (Unknown file format); playing on without music.\n"},
    // The module player plays the patterns that are there.
    {"module cut among its patterns", "Philosop.xm", Damage::CutShort, ""},
    {"empty sample", "w2.zub", Damage::Empty,
     "Warning: can't load \"w2.zub\" (Unknown file format); playing on without the clone sound.\n"},
    {"garbage sample", "w3.zub", Damage::Garbage,
     "Warning: can't load \"w3.zub\" (Unknown file format); playing on without the jump sound.\n"},
    {"sample of text", "w1.zub", Damage::Text,
     "Warning: can't load \"w1.zub\" (Unknown file format); playing on without the click sound.\n"},
    {"sample cut inside its header", "w4.zub", Damage::HeaderOnly,
     "Warning: can't load \"w4.zub\" (Unknown file format); playing on without the conversion sound.\n"},
    // The mixer keeps the sound frames that are there.
    {"sample cut among its frames", "w5.zub", Damage::CutShort, ""},
};

class BadSoundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home_ = here;
    dir_ = fs::temp_directory_path() / ("zolbax-bad-sound-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    ASSERT_EQ(chdir(home_.c_str()), 0);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // The forged sound files in a fresh directory, `file` replaced by `bytes`.
  void lay(const char* file, const Bytes& bytes) {
    for (const char* name : kSoundFiles) {
      fs::copy_file(fs::path(ZOLBAX_DATA_DIR) / name, dir_ / name, fs::copy_options::overwrite_existing);
    }
    std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
  }

  std::string home_;
  fs::path dir_;
};

TEST_F(BadSoundFiles, OneWarningAtMostAndTheRestPlays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    resetSound();
    lay(c.file, damaged(readFile(fs::path(ZOLBAX_DATA_DIR) / c.file), c.damage));
    ASSERT_TRUE(platform::changeDirectory(dir_.c_str()));

    testing::internal::CaptureStderr();
    startSound();  // a library that can't start would end the process here
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.warning);

    const bool musicBad = std::string(c.file) == "Philosop.xm" && *c.warning != '\0';
    EXPECT_EQ(soundBank.music == 0, musicBad);
    EXPECT_EQ(Mix_PlayingMusic() != 0, !musicBad) << "the music plays unless its file is bad";

    // Every sample that loaded starts on a channel of its own; the bad one stays silent.
    const platform::SampleHandle samples[] = {soundBank.sndClick, soundBank.sndClone, soundBank.sndJump,
                                              soundBank.sndFlip, soundBank.sndResult};
    for (int i = 0; i < 5; ++i) {
      const bool bad = std::string(c.file) == kSoundFiles[i + 1] && *c.warning != '\0';
      EXPECT_EQ(samples[i] == 0, bad) << kSoundFiles[i + 1];
      playEffect(samples[i]);  // the game's own call: a null handle is skipped
      if (!bad) {
        EXPECT_GE(platform::samplePlay(-1, samples[i]), 0) << kSoundFiles[i + 1];
      }
    }

    stopSound();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
  }
}

}  // namespace
