// The mixer of our own (platform/mixer, for the browser) against the desktop's: SDL2_mixer over
// libmodplug with the SDL backend's settings, driven chunk by chunk from its own mixing
// callback, makes exactly the frames ours makes for the same music and samples started at the
// same frames, over the whole song and its restart; the samples convert to the same stereo data.
// Then what the desktop's mixer does with busy channels and damaged files.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <libmodplug/modplug.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/mixer/mixer.h"

namespace {

namespace fs = std::filesystem;

const char* const kSampleFiles[] = {"w1.zub", "w2.zub", "w3.zub", "w4.zub", "w5.zub"};

std::vector<uint8_t> readData(const std::string& name) {
  std::ifstream in(fs::path(ZOLBAX_DATA_DIR) / name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

constexpr int kChunk = 2048;  // the SDL backend's chunk

// Started in the callback of chunk `chunk`: heard from the next one on.
struct Start {
  int chunk;
  int sample;
  int count;
};
// A click, two samples together, eight flips and the rest at once, then more than the 32
// channels hold (the last are not heard), and a sample over the end of another.
const Start kStarts[] = {{0, 0, 1}, {2, 1, 1}, {2, 2, 1}, {6, 3, 8}, {6, 0, 1}, {6, 1, 1}, {6, 2, 1},
                         {6, 4, 1}, {30, 4, 40}, {31, 3, 2}, {200, 2, 1}, {201, 0, 3}};

struct Desk {
  Mix_Music* music = nullptr;
  Mix_Chunk* samples[5] = {};
  int chunk = 0;
  int chunks = 0;
  std::vector<int16_t> frames;
  std::vector<int> refused;  // per chunk: samples that found no channel
};
Desk* desk = nullptr;

void driveDesk(void*, Uint8* stream, int bytes) {
  if (desk->chunk > desk->chunks) return;
  if (desk->chunk > 0) {
    const auto* s = reinterpret_cast<const int16_t*>(stream);
    desk->frames.insert(desk->frames.end(), s, s + bytes / 2);
  }
  if (desk->chunk == 0) Mix_PlayMusic(desk->music, -1);
  for (const Start& s : kStarts) {
    if (s.chunk != desk->chunk) continue;
    for (int i = 0; i < s.count; ++i) {
      if (Mix_PlayChannel(-1, desk->samples[s.sample], 0) < 0) desk->refused.push_back(desk->chunk);
    }
  }
  ++desk->chunk;
}

class MixerAgainstDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    dir_ = fs::temp_directory_path() / ("zolbax-mixer-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "out.raw").string().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, kChunk), 0) << Mix_GetError();
    open_ = true;
    ASSERT_EQ(Mix_AllocateChannels(32), 32);
    // The SDL backend's cheaper module mixing, set after opening, before the music loads.
    ModPlug_Settings settings;
    ModPlug_GetSettings(&settings);
    settings.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
    settings.mFlags &= ~MODPLUG_ENABLE_OVERSAMPLING;
    ModPlug_SetSettings(&settings);
  }
  void TearDown() override {
    if (open_) {
      Mix_SetPostMix(nullptr, nullptr);
      Mix_HaltChannel(-1);
      Mix_HaltMusic();
      Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    fs::remove_all(dir_);
  }
  fs::path dir_;
  bool open_ = false;
};

TEST_F(MixerAgainstDesktop, SamplesConvertToTheSameStereoData) {
  for (const char* file : kSampleFiles) {
    SCOPED_TRACE(file);
    const std::vector<uint8_t> bytes = readData(file);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_NE(chunk, nullptr) << Mix_GetError();
    const std::vector<int16_t> ours = mixer::stereoFromWave(bytes.data(), bytes.size());
    const auto* theirs = reinterpret_cast<const int16_t*>(chunk->abuf);
    const std::vector<int16_t> desktop(theirs, theirs + chunk->alen / 2);
    Mix_FreeChunk(chunk);
    ASSERT_EQ(ours.size(), desktop.size());
    EXPECT_TRUE(ours == desktop);
  }
}

TEST_F(MixerAgainstDesktop, MusicAndSamplesMixToTheSameFramesThroughTheSongsRestart) {
  Desk d;
  desk = &d;
  const std::vector<uint8_t> song = readData("Philosop.xm");
  d.music = Mix_LoadMUS_RW(SDL_RWFromConstMem(song.data(), static_cast<int>(song.size())), 1);
  ASSERT_NE(d.music, nullptr) << Mix_GetError();
  mixer::Mixer ours(32);
  ASSERT_TRUE(ours.loadMusic(song.data(), song.size()));
  for (int i = 0; i < 5; ++i) {
    const std::vector<uint8_t> bytes = readData(kSampleFiles[i]);
    d.samples[i] = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    ASSERT_NE(d.samples[i], nullptr) << Mix_GetError();
    ASSERT_EQ(ours.loadSample(bytes.data(), bytes.size()), i);
  }
  // Past the song's end (at 106.7 s) and into its second time.
  d.chunks = 112 * 44100 / kChunk;
  d.frames.reserve(static_cast<size_t>(d.chunks) * kChunk * 2);
  Mix_SetPostMix(driveDesk, nullptr);
  for (int waited = 0; waited < 120000; waited += 5) {
    SDL_LockAudio();
    const bool done = d.chunk > d.chunks;
    SDL_UnlockAudio();
    if (done) break;
    SDL_Delay(5);
  }
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  ASSERT_EQ(d.frames.size(), static_cast<size_t>(d.chunks) * kChunk * 2) << "the mixer did not render in time";

  std::vector<int16_t> mine(static_cast<size_t>(d.chunks) * kChunk * 2);
  std::vector<int> refused;
  ASSERT_TRUE(ours.playMusic());
  for (int k = 0; k < d.chunks; ++k) {
    for (const Start& s : kStarts) {
      if (s.chunk != k) continue;
      for (int i = 0; i < s.count; ++i) {
        if (ours.playSample(s.sample) < 0) refused.push_back(k);
      }
    }
    // Rendered in Web Audio's blocks of 128 frames, not in the desktop's chunks.
    for (int b = 0; b < kChunk; b += 128) ours.render(&mine[(static_cast<size_t>(k) * kChunk + b) * 2], 128);
  }
  EXPECT_EQ(refused, d.refused);
  EXPECT_FALSE(refused.empty()) << "more samples than channels were started";
  size_t at = 0;
  while (at < mine.size() && mine[at] == d.frames[at]) ++at;
  EXPECT_EQ(at, mine.size()) << "first differing frame " << at / 2 << " (" << mine[at] << " against "
                             << d.frames[at] << ")";
  for (Mix_Chunk* c : d.samples) Mix_FreeChunk(c);
  Mix_FreeMusic(d.music);
  desk = nullptr;
}

// ---- the mixer alone: its channels and the files it refuses

std::vector<uint8_t> wave(int format, int channels, int rate, int bits, const std::vector<int16_t>& values,
                          int dataBytesClaimed = -1) {
  std::vector<uint8_t> w;
  auto put16 = [&](int v) { w.push_back(static_cast<uint8_t>(v)); w.push_back(static_cast<uint8_t>(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(static_cast<int>(v & 0xFFFF)); put16(static_cast<int>(v >> 16)); };
  const uint32_t dataBytes = static_cast<uint32_t>(values.size() * 2);
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  put32(36 + dataBytes);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put32(16);
  put16(format);
  put16(channels);
  put32(static_cast<uint32_t>(rate));
  put32(static_cast<uint32_t>(rate * channels * bits / 8));
  put16(channels * bits / 8);
  put16(bits);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  put32(dataBytesClaimed < 0 ? dataBytes : static_cast<uint32_t>(dataBytesClaimed));
  for (int16_t v : values) put16(v);
  return w;
}

TEST(Mixer, RefusesWhatIsNoSixteenBitWaveAtItsRate) {
  const std::vector<int16_t> some = {1000, -1000, 20000, -20000};
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    size_t stereoValues;  // 0: refused
  };
  std::vector<uint8_t> cutHeader = wave(1, 1, 44100, 16, some);
  cutHeader.resize(30);
  std::vector<uint8_t> notRiff = wave(1, 1, 44100, 16, some);
  notRiff[0] = 'X';
  const Case cases[] = {
      {"mono", wave(1, 1, 44100, 16, some), 8},
      {"stereo", wave(1, 2, 44100, 16, some), 4},
      {"data cut short: what is there", wave(1, 1, 44100, 16, some, 400), 8},
      {"not RIFF", notRiff, 0},
      {"compressed", wave(3, 1, 44100, 16, some), 0},
      {"another rate", wave(1, 1, 22050, 16, some), 0},
      {"eight bits", wave(1, 1, 44100, 8, some), 0},
      {"six channels", wave(1, 6, 44100, 16, some), 0},
      {"header cut in the format", cutHeader, 0},
      {"nothing", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mixer::Mixer m(4);
    const int id = m.loadSample(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(mixer::stereoFromWave(c.bytes.data(), c.bytes.size()).size(), c.stereoValues);
    EXPECT_EQ(id, c.stereoValues == 0 ? -1 : 0);
  }
  mixer::Mixer m(4);
  const uint8_t garbage[64] = {1, 2, 3};
  EXPECT_FALSE(m.loadMusic(garbage, sizeof garbage));
  EXPECT_FALSE(m.playMusic());
  EXPECT_FALSE(m.musicPlaying());
}

TEST(Mixer, ChannelsFillFromTheFirstFreeAndEmptyWhenTheirSampleEnds) {
  mixer::Mixer m(2);
  const std::vector<uint8_t> bytes = wave(1, 1, 44100, 16, std::vector<int16_t>(300, 10000));
  ASSERT_EQ(m.loadSample(bytes.data(), bytes.size()), 0);
  EXPECT_EQ(m.playSample(1), -1) << "an unknown sample";
  EXPECT_EQ(m.playSample(0), 0);
  EXPECT_EQ(m.playSample(0), 1);
  EXPECT_EQ(m.playSample(0), -1) << "every channel busy: not heard";
  std::vector<int16_t> out(2 * 400);
  m.render(out.data(), 200);
  EXPECT_TRUE(m.channelBusy(0));
  // Two at 10000 add up to 20000; after the sample's 300 frames, silence.
  EXPECT_EQ(out[0], 20000);
  m.render(out.data(), 200);
  EXPECT_EQ(out[2 * 99 + 1], 20000);
  EXPECT_EQ(out[2 * 100], 0);
  EXPECT_FALSE(m.channelBusy(0));
  EXPECT_FALSE(m.channelBusy(1));
  EXPECT_EQ(m.playSample(0), 0);
  m.render(out.data(), 1);
  EXPECT_EQ(m.playSample(0), 1);
  m.haltAll();
  EXPECT_FALSE(m.channelBusy(0));
}

TEST(Mixer, SumsAreHeldAtTheEndsOfTheRangeChannelByChannel) {
  // 30000 + 30000 holds at 32767; the third channel's -30000 then brings it to 2767 (adding
  // all three first would give 30000): the order in which the desktop's mixer adds.
  mixer::Mixer m(3);
  const std::vector<uint8_t> up = wave(1, 1, 44100, 16, std::vector<int16_t>(4, 30001));
  const std::vector<uint8_t> down = wave(1, 1, 44100, 16, std::vector<int16_t>(4, -30001));
  ASSERT_EQ(m.loadSample(up.data(), up.size()), 0);
  ASSERT_EQ(m.loadSample(down.data(), down.size()), 1);
  m.playSample(0);
  m.playSample(0);
  m.playSample(1);
  std::vector<int16_t> out(8);
  m.render(out.data(), 4);
  EXPECT_EQ(out[0], 32767 - 30000);
}

}  // namespace
