// The sound check of the backends that don't decode sound themselves (headless, silent play)
// takes a damaged music module exactly when the real mixer does: a game that runs without its
// music on the desktop runs without it in the replay too.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sound_files.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

// Stores v low byte first over bytes already in b, so at + bytes must not pass its end. put(b, 64,
// 2, 256) writes 00 01.
void put(Bytes& b, size_t at, int bytes, uint32_t v) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(SoundCheck, AModuleIsTakenExactlyWhenTheMixerTakesIt) {
  std::ifstream in(fs::path(ZOLBAX_DATA_DIR) / "Philosop.xm", std::ios::binary);
  const Bytes good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The cases patch fixed offsets and cut to 512 bytes; on a shorter file resize would pad with
  // zeros instead of cutting.
  ASSERT_GT(good.size(), 1000u);
  const uint32_t size = static_cast<uint32_t>(good.size());
  const auto cut = [&](size_t n) { return [n](Bytes& b) { b.resize(n); }; };
  const auto field = [](size_t at, int bytes, uint32_t v) { return [=](Bytes& b) { put(b, at, bytes, v); }; };
  struct Case { const char* name; std::function<void(Bytes&)> damage; bool takes; };
  // The header length sits at offset 60 and is counted from there. A length of size - 60 therefore
  // ends exactly at the end of the file and is taken, while size - 59 reaches one byte beyond it
  // and is refused.
  const Case cases[] = {
      {"whole", [](Bytes&) {}, true},
      {"cut to its signature", cut(17), false},
      {"cut inside its header", cut(80), false},
      {"cut to 511 bytes", cut(511), false},
      {"cut to 512 bytes", cut(512), true},
      {"cut among its patterns", cut(good.size() * 2 / 5), true},
      {"a signature in small letters", [](Bytes& b) { std::memcpy(b.data(), "extended module: ", 17); }, false},
      {"no header", field(60, 4, 0), false},
      {"a header of one byte", field(60, 4, 1), true},
      {"a header up to the end", field(60, 4, size - 60), true},
      {"a header past the end", field(60, 4, size - 59), false},
      {"a header of 4 GB", field(60, 4, 0xFFFFFFF0u), false},
      {"no order", field(64, 2, 0), false},
      {"256 orders", field(64, 2, 256), true},
      {"257 orders", field(64, 2, 257), false},
      {"no channel", field(68, 2, 0), false},
      {"64 channels", field(68, 2, 64), true},
      {"65 channels", field(68, 2, 65), false},
      {"no pattern", field(70, 2, 0), true},
      {"no instrument", field(72, 2, 0), true},
      {"noise after the header", [](Bytes& b) { for (size_t i = 336; i < b.size(); ++i) b[i] = static_cast<char>(i * 7); }, true},
  };
  // Must be set before the audio subsystem starts, because SDL picks its driver then. The dummy
  // driver lets the mixer open on a machine without a sound device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  // The process id keeps test processes running side by side from overwriting each other's file.
  const fs::path file = fs::temp_directory_path() / ("zolbax-module-" + std::to_string(getpid()) + ".xm");
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so the damages don't add up.
    Bytes bytes = good;
    c.damage(bytes);
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the mixer and the check open it.
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
    Mix_Music* music = Mix_LoadMUS(file.c_str());
    const bool mixerTakes = music != nullptr;
    if (music != nullptr) Mix_FreeMusic(music);
    const char* detail = "";
    const int code = platform::checkSoundFile(file.c_str(), true, &detail);
    // Both are held to the same expected value rather than to each other, so a failure shows which
    // of the two went astray.
    EXPECT_EQ(mixerTakes, c.takes) << c.name << ": the mixer";
    EXPECT_EQ(code == platform::kSoundFileOk, c.takes) << c.name << ": the check";
    if (!c.takes) {
      // A refusal must also carry the right reason: the file exists and can be read, so only its
      // format is at fault.
      EXPECT_EQ(code, platform::kSoundFileUnknownFormat) << c.name;
    }
  }
  fs::remove(file);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace
