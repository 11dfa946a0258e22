// The forged music module and effect samples, read back from the data directory the
// build wrote: the module parsed as XM, rendered by a module player, and each sample
// parsed as WAV.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#if __has_include(<SDL_mixer.h>)
#include <SDL.h>
#include <SDL_mixer.h>
// Set only where the SDL_mixer header is found; the mixer tests further down are compiled only
// then, and everything else in here builds without SDL.
#define ZOLBAX_TEST_WITH_SDL_MIXER 1
#endif

namespace {

namespace fs = std::filesystem;

// Gives an empty vector when the file can't be opened, so a missing file shows up later as a parse
// fault such as "no RIFF".
std::vector<uint8_t> readFile(const fs::path& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return bytes;
}

fs::path dataFile(const char* name) { return fs::path(ZOLBAX_DATA_DIR) / name; }

// ---- little-endian reading with bounds ------------------------------------------------

struct Reader {
  // Held by reference: the bytes must outlive the reader.
  const std::vector<uint8_t>& b;
  size_t pos = 0;
  // Stays set once a read would pass the end. From then on numbers read as 0, text as empty, and
  // `pos` no longer moves, so a parser can read on and test this once at the end.
  bool bad = false;
  // Reading exactly up to the end is allowed. The parsers also set `pos` directly from sizes in
  // the file, perhaps past the end; the next read notices that here.
  bool has(size_t n) {
    if (pos + n > b.size()) bad = true;
    return !bad;
  }
  unsigned u8() { return has(1) ? b[pos++] : 0; }
  unsigned u16() {
    // The low byte is read in its own statement because C++ does not fix the order in which the
    // operands of | are evaluated. Bytes 34 12 (hex) give 0x1234.
    const unsigned lo = u8();
    return lo | (u8() << 8);
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  std::string text(size_t n) {
    if (!has(n)) return {};
    std::string s(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n));
    pos += n;
    return s;
  }
  void skip(size_t n) {
    if (has(n)) pos += n;
  }
};

// ---- WAV ------------------------------------------------------------------------------

struct Wav {
  bool ok = false;
  std::string fault;
  unsigned format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> frames;  // interleaved
  // `frames` counts single values, not stereo pairs: 88200 values in 2 channels at 44100 Hz are 1
  // second.
  double seconds() const { return channels ? frames.size() / double(channels) / rate : 0; }
};

// Lets a parser store the fault and leave in one statement. The result is a copy with `ok` still
// false, holding whatever was parsed so far.
template <typename T>
T failed(T& parsed, const std::string& fault) {
  parsed.fault = fault;
  return parsed;
}

// `strict`: the RIFF size must match the file (the player's own writer overstates it by 4).
Wav parseWav(const std::vector<uint8_t>& bytes, bool strict = true) {
  Wav w;
  Reader r{bytes};
  if (r.text(4) != "RIFF") return failed(w, "no RIFF");
  const uint32_t riffSize = r.u32();
  if (r.text(4) != "WAVE") return failed(w, "no WAVE");
  // The RIFF size leaves out its own 8 bytes of tag and size: a file of 1044 bytes must say 1036.
  if (strict && riffSize + 8 != bytes.size()) return failed(w, "RIFF size does not match the file");
  bool haveFormat = false, haveData = false;
  while (!r.bad && r.pos + 8 <= bytes.size()) {
    const std::string id = r.text(4);
    const uint32_t size = r.u32();
    // Checked before the chunk is used, so a false size ends in a fault and not in a huge resize
    // below.
    if (!r.has(size)) return failed(w, "chunk " + id + " beyond the file");
    // Chunks are padded to an even length: one of 5 bytes is followed by a pad byte, and the next
    // starts 6 bytes on.
    const size_t next = r.pos + size + (size & 1);
    if (id == "fmt ") {
      w.format = r.u16();
      w.channels = r.u16();
      w.rate = r.u32();
      // The byte rate here and the block alignment after it are read only to get past them.
      r.u32();
      r.u16();
      w.bits = r.u16();
      haveFormat = true;
    } else if (id == "data") {
      // The data is taken as 16-bit values whatever `bits` says, so callers have to check `bits`
      // themselves.
      w.frames.resize(size / 2);
      for (int16_t& v : w.frames) v = static_cast<int16_t>(r.u16());
      haveData = true;
    }
    // Jumping to `next` passes over unknown chunks and any extra fmt fields. The minimum keeps
    // `pos` inside the file when the last pad byte is missing.
    r.pos = std::min(next, bytes.size());
  }
  if (!haveFormat || !haveData) return failed(w, "fmt or data chunk missing");
  w.ok = true;
  return w;
}

// Full scale (1.0) is 0 dB and 0.5 is about -6 dB. The floor of 1e-12 turns complete silence into
// -240 dB instead of minus infinity.
double dbfs(double linear) { return 20.0 * std::log10(std::max(linear, 1e-12)); }

// Peak and RMS of frames [from, to), both channels, as fractions of full scale.
struct Level {
  double peak = 0, rms = 0, mean = 0;
};
// The end is cut to the recording. An empty range, or one wholly past the end, gives zeros and so
// counts as silence.
Level levelOf(const Wav& w, size_t fromFrame, size_t toFrame) {
  Level l;
  const size_t a = fromFrame * w.channels, b = std::min(toFrame * w.channels, w.frames.size());
  if (b <= a) return l;
  double sq = 0, sum = 0;
  for (size_t i = a; i < b; ++i) {
    // Dividing by 32768 maps -32768 to exactly -1.0, and 32767 to just under 1.0.
    const double v = w.frames[i] / 32768.0;
    l.peak = std::max(l.peak, std::fabs(v));
    sq += v * v;
    sum += v;
  }
  l.rms = std::sqrt(sq / double(b - a));
  l.mean = sum / double(b - a);
  return l;
}

// ---- XM -------------------------------------------------------------------------------

struct XmSampleInfo {
  // The file gives these in bytes; parseXm halves them for 16-bit samples, so that they index
  // `data`.
  uint32_t frames = 0, loopStart = 0, loopLength = 0;
  unsigned type = 0;
  std::vector<int> data;  // decoded values
};

// `rows` and `cells` share the pattern number as index. `samples` counts instruments from 0 while
// the cells count them from 1, so a cell's instrument 2 is `samples[1]`.
struct Xm {
  bool ok = false;
  std::string fault;
  std::string name;
  unsigned version = 0, songLength = 0, restart = 0, channels = 0, patterns = 0, instruments = 0;
  unsigned flags = 0, speed = 0, bpm = 0;
  std::vector<unsigned> orders;
  std::vector<unsigned> rows;  // per pattern
  struct Cell {
    unsigned note = 0, instrument = 0, volume = 0, effect = 0, param = 0;
  };
  std::vector<std::vector<Cell>> cells;  // per pattern, rows * channels
  std::vector<std::vector<XmSampleInfo>> samples;  // per instrument
};

Xm parseXm(const std::vector<uint8_t>& bytes) {
  Xm x;
  Reader r{bytes};
  if (r.text(17) != "Extended Module: ") return failed(x, "no XM signature");
  x.name = r.text(20);
  if (r.u8() != 0x1A) return failed(x, "no 0x1A after the name");
  r.skip(20);
  x.version = r.u16();
  // The header size counts from its own field, so the position is taken before reading it. The
  // fields read here come to 4 + 16 + 256 = 276 bytes; a larger header is jumped over.
  const size_t headerStart = r.pos;
  const uint32_t headerSize = r.u32();
  x.songLength = r.u16();
  x.restart = r.u16();
  x.channels = r.u16();
  x.patterns = r.u16();
  x.instruments = r.u16();
  x.flags = r.u16();
  x.speed = r.u16();
  x.bpm = r.u16();
  // The order table takes 256 bytes in the file however short the song is, so all are read and the
  // unused rest is cut off afterwards.
  for (int i = 0; i < 256; ++i) x.orders.push_back(r.u8());
  x.orders.resize(std::min<size_t>(x.songLength, 256));
  r.pos = headerStart + headerSize;
  for (unsigned p = 0; p < x.patterns && !r.bad; ++p) {
    const size_t start = r.pos;
    const uint32_t length = r.u32();
    if (r.u8() != 0) return failed(x, "unknown pattern packing");
    const unsigned rows = r.u16();
    const unsigned packed = r.u16();
    // The length covers the pattern header only, from its start; the packed cells follow it.
    r.pos = start + length;
    const size_t end = r.pos + packed;
    std::vector<Xm::Cell> cells;
    while (r.pos < end && !r.bad) {
      Xm::Cell c;
      const unsigned first = r.u8();
      // A first byte with its top bit set is a mask of the fields that follow. 83 31 02 (hex)
      // means note 49 and instrument 2, with the rest 0, and 80 alone is an empty cell. Without
      // the top bit the byte is the note itself, and the other four fields all follow.
      if (first & 0x80) {
        if (first & 0x01) c.note = r.u8();
        if (first & 0x02) c.instrument = r.u8();
        if (first & 0x04) c.volume = r.u8();
        if (first & 0x08) c.effect = r.u8();
        if (first & 0x10) c.param = r.u8();
      } else {
        c.note = first;
        c.instrument = r.u8();
        c.volume = r.u8();
        c.effect = r.u8();
        c.param = r.u8();
      }
      cells.push_back(c);
    }
    // The last cell must end exactly at the packed size; one that runs over would have taken bytes
    // of the next pattern.
    if (r.pos != end) return failed(x, "pattern data overruns its size");
    if (cells.size() != size_t(rows) * x.channels) return failed(x, "pattern cell count");
    x.rows.push_back(rows);
    x.cells.push_back(std::move(cells));
  }
  for (unsigned i = 0; i < x.instruments && !r.bad; ++i) {
    const size_t start = r.pos;
    const uint32_t size = r.u32();
    r.skip(22 + 1);
    const unsigned count = r.u16();
    uint32_t sampleHeaderSize = 40;
    // This field is there only when the instrument has samples.
    if (count > 0) sampleHeaderSize = r.u32();
    // Passes over the rest of the instrument header, such as envelopes, which these tests don't
    // look at.
    r.pos = start + size;
    std::vector<XmSampleInfo> samples(count);
    // An instrument's sample headers all come first, then the sample data in the same order; hence
    // two loops.
    for (XmSampleInfo& s : samples) {
      const size_t h = r.pos;
      s.frames = r.u32();
      s.loopStart = r.u32();
      s.loopLength = r.u32();
      r.skip(2);
      s.type = r.u8();
      r.pos = h + sampleHeaderSize;
    }
    for (XmSampleInfo& s : samples) {
      const bool wide = s.type & 0x10;
      if (wide) {
        s.frames /= 2;
        s.loopStart /= 2;
        s.loopLength /= 2;
      }
      // Samples are stored as differences from the value before, starting from 0 in each sample.
      // Sums wrap at the sample's width: in 8 bits, the differences 100 and 100 give 100 and then
      // -56, not 200.
      int value = 0;
      for (uint32_t k = 0; k < s.frames && !r.bad; ++k) {
        if (wide) {
          value = static_cast<int16_t>(static_cast<uint16_t>(value + r.u16()));
        } else {
          value = static_cast<int8_t>(static_cast<uint8_t>(value + r.u8()));
        }
        s.data.push_back(value);
      }
    }
    x.samples.push_back(std::move(samples));
  }
  if (r.bad) return failed(x, "the file ends early");
  // Every size in the file moves `pos`, so ending exactly on the last byte also confirms that
  // those sizes fit together.
  if (r.pos != bytes.size()) return failed(x, "bytes left after the last instrument");
  x.ok = true;
  return x;
}

// A tick lasts 2.5 / bpm seconds and a row `speed` ticks: 64 rows at speed 6 and 125 bpm take 64 *
// 6 * 2.5 / 125 = 7.68 seconds. This holds only while no pattern changes the tempo or jumps, and
// `bpm` must not be 0.
double songSeconds(const Xm& x) {
  double seconds = 0;
  for (unsigned order : x.orders) {
    if (order < x.rows.size()) seconds += x.rows[order] * x.speed * 2.5 / x.bpm;
  }
  return seconds;
}

// The module is read and parsed once for the whole suite, and the tests share the result, so none
// may change it. Each asserts `xm_.ok` before relying on the parsed contents.
class ForgedMusic : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bytes_ = readFile(dataFile("Philosop.xm"));
    xm_ = parseXm(bytes_);
  }
  static std::vector<uint8_t> bytes_;
  static Xm xm_;
};
std::vector<uint8_t> ForgedMusic::bytes_;
Xm ForgedMusic::xm_;

TEST_F(ForgedMusic, IsAWellFormedExtendedModule) {
  ASSERT_FALSE(bytes_.empty()) << "no Philosop.xm in " << ZOLBAX_DATA_DIR;
  ASSERT_TRUE(xm_.ok) << xm_.fault;
  EXPECT_EQ(xm_.version, 0x0104u);
  EXPECT_EQ(xm_.flags & 1, 1u) << "linear frequency table";
  EXPECT_LT(bytes_.size(), 1024u * 1024u);
  EXPECT_GE(xm_.channels, 4u);
  EXPECT_LE(xm_.channels, 32u);
  ASSERT_GE(xm_.songLength, 1u);
  EXPECT_EQ(xm_.restart, 0u) << "the song starts over from its first order";
  for (unsigned order : xm_.orders) EXPECT_LT(order, xm_.patterns);
  ASSERT_GE(xm_.instruments, 1u);
}

TEST_F(ForgedMusic, PlaysAtLeastNinetySecondsBeforeItRepeats) {
  ASSERT_TRUE(xm_.ok) << xm_.fault;
  ASSERT_GT(xm_.bpm, 0u);
  // Tempo changes and jumps inside the patterns would make the sum below wrong.
  for (const auto& pattern : xm_.cells) {
    for (const Xm::Cell& c : pattern) {
      // In XM, 0x0F sets the speed or tempo, 0x0B jumps to another order and 0x0D breaks off the
      // pattern.
      EXPECT_TRUE(c.effect != 0x0F && c.effect != 0x0B && c.effect != 0x0D)
          << "effect " << c.effect << " changes the song's length";
    }
  }
  const double seconds = songSeconds(xm_);
  EXPECT_GE(seconds, 90.0);
  EXPECT_LE(seconds, 150.0);
}

TEST_F(ForgedMusic, NotesUseExistingInstrumentsWithSoundingSamples) {
  ASSERT_TRUE(xm_.ok) << xm_.fault;
  // One slot more than there are instruments, since cells number them from 1; slot 0 takes the
  // cells that name none.
  std::vector<bool> used(xm_.instruments + 1, false);
  for (const auto& pattern : xm_.cells) {
    for (const Xm::Cell& c : pattern) {
      // 1 to 96 are notes and 97 is key off.
      EXPECT_TRUE(c.note <= 97) << "note " << c.note;
      EXPECT_LE(c.instrument, xm_.instruments);
      if (c.instrument <= xm_.instruments) used[c.instrument] = true;
    }
  }
  for (unsigned i = 0; i < xm_.instruments; ++i) {
    EXPECT_TRUE(used[i + 1]) << "instrument " << i + 1 << " is never played";
    ASSERT_FALSE(xm_.samples[i].empty()) << "instrument " << i + 1 << " has no sample";
    for (const XmSampleInfo& s : xm_.samples[i]) {
      // Also makes sure that there is a value for `max_element` to point to.
      ASSERT_GT(s.frames, 100u) << "instrument " << i + 1;
      const int peak = *std::max_element(s.data.begin(), s.data.end(),
                                         [](int a, int b) { return std::abs(a) < std::abs(b); });
      // Both limits are about a quarter of full scale: 8000 of 32768 and 32 of 128.
      EXPECT_GT(std::abs(peak), (s.type & 0x10) ? 8000 : 32) << "instrument " << i + 1 << " is nearly silent";
      if (s.type & 3) {
        ASSERT_GT(s.loopLength, 0u);
        ASSERT_LE(s.loopStart + s.loopLength, s.frames) << "instrument " << i + 1;
        // The step from the loop's last frame back to its first is no bigger than the
        // steps inside the loop: the loop point does not click.
        int biggest = 0;
        // With a loop of 4 frames from frame 10, the steps into 11, 12 and 13 are measured here,
        // and the step from 13 back to 10 below.
        for (uint32_t k = s.loopStart + 1; k < s.loopStart + s.loopLength; ++k) {
          biggest = std::max(biggest, std::abs(s.data[k] - s.data[k - 1]));
        }
        const int wrap = std::abs(s.data[s.loopStart] - s.data[s.loopStart + s.loopLength - 1]);
        EXPECT_LE(wrap, biggest) << "instrument " << i + 1 << " clicks at its loop point";
      }
    }
  }
}

bool haveProgram(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The process id keeps test runs side by side apart; leftovers under the same name are deleted
// first. The caller removes the directory.
fs::path freshTempDir(const char* tag) {
  const fs::path dir = fs::temp_directory_path() /
                       (std::string("zolbax-") + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Checks a rendering of the whole song: never silent for five seconds, never clipped.
void expectSoundsThroughout(const Wav& w, double songLength, const char* player) {
  const size_t window = 5 * w.rate;
  const size_t songFrames = static_cast<size_t>(songLength * w.rate);
  // A last window of half its length or less is left out, so the dying end is not taken for
  // silence. A song of 92 s is checked up to 90 s, one of 94 s to its end.
  for (size_t from = 0; from + window / 2 < songFrames; from += window) {
    const Level l = levelOf(w, from, std::min(from + window, songFrames));
    EXPECT_GT(dbfs(l.rms), -40.0) << player << ": nearly silent from " << from / w.rate << " s";
  }
  const Level all = levelOf(w, 0, songFrames);
  EXPECT_LT(dbfs(all.peak), -1.0) << player << ": the music comes too close to clipping";
  EXPECT_LT(std::fabs(all.mean), 0.005) << player;
}

TEST_F(ForgedMusic, RendersInAModulePlayerWithoutSilenceOrClipping) {
  ASSERT_TRUE(xm_.ok) << xm_.fault;
  if (!haveProgram("xmp")) GTEST_SKIP() << "xmp is not installed";
  const fs::path dir = freshTempDir("xmp");
  const fs::path out = dir / "render.wav";
  const std::string command = "xmp -q --driver wav -o '" + out.string() + "' '" +
                              dataFile("Philosop.xm").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Wav w = parseWav(readFile(out), false);
  // Removed before the checks on the rendering, so that a failing one leaves no files behind.
  fs::remove_all(dir);
  ASSERT_TRUE(w.ok) << w.fault;
  ASSERT_EQ(w.bits, 16u);
  ASSERT_GT(w.rate, 0u);
  const double song = songSeconds(xm_);
  EXPECT_NEAR(w.seconds(), song, 1.0) << "the player's idea of the song's length";
  // Limited to what was rendered, since windows past its end would count as silence.
  expectSoundsThroughout(w, std::min(song, w.seconds()), "xmp");
  // The player that loops the song stops every voice at the restart: by then everything
  // must have died away, or the restart clicks.
  const size_t end = static_cast<size_t>(std::min(song, w.seconds()) * w.rate);
  const Level tail = levelOf(w, end - w.rate / 20, end);
  EXPECT_LT(dbfs(tail.peak), -50.0) << "still sounding in the last 50 ms";
  const Level head = levelOf(w, 0, w.rate / 2);
  EXPECT_GT(dbfs(head.rms), -40.0) << "the restart begins with silence";
}

#ifdef ZOLBAX_TEST_WITH_SDL_MIXER
// The game's own mixer, driven faster than real time by SDL's file-writing audio driver.
std::vector<int16_t>* captured = nullptr;
// Counted in single values, two to a stereo frame.
size_t wanted = 0;
// Runs on SDL's audio thread and appends whole buffers, so slightly more than `wanted` may be
// captured.
void capture(void*, Uint8* stream, int bytes) {
  if (captured->size() >= wanted) return;
  const int16_t* s = reinterpret_cast<const int16_t*>(stream);
  captured->insert(captured->end(), s, s + bytes / 2);
}

TEST_F(ForgedMusic, LoopsInTheGamesMixerWithoutAGapOrClick) {
  ASSERT_TRUE(xm_.ok) << xm_.fault;
  const fs::path dir = freshTempDir("mixer");
  // SDL picks its audio driver when the audio subsystem starts, so these must be set before that.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").string().c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  Mix_Music* music = Mix_LoadMUS(dataFile("Philosop.xm").string().c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_GetMusicType(music), MUS_MOD);
  const double song = songSeconds(xm_);
  std::vector<int16_t> frames;
  // Room for a second more than is wanted, so the callback doesn't have to reallocate.
  frames.reserve(static_cast<size_t>((song + 6) * 44100 * 2) + 8192);
  captured = &frames;
  // Five seconds past the restart. Doubling after the cast keeps the count to whole stereo frames.
  wanted = static_cast<size_t>((song + 5) * 44100) * 2;
  Mix_SetPostMix(capture, nullptr);
  ASSERT_EQ(Mix_PlayMusic(music, -1), 0) << Mix_GetError();
  for (int waited = 0; waited < 60000; waited += 5) {
    // The callback appends to `frames` on another thread; the lock keeps it out while the size is
    // read.
    SDL_LockAudio();
    const bool done = frames.size() >= wanted;
    SDL_UnlockAudio();
    if (done) break;
    SDL_Delay(5);
  }
  // Once the callback is unhooked, `frames` belongs to this thread alone and can be read and moved
  // without the lock.
  Mix_SetPostMix(nullptr, nullptr);
  Mix_FreeMusic(music);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  fs::remove_all(dir);
  ASSERT_GE(frames.size(), wanted) << "the mixer did not render in time";

  Wav w;
  w.ok = true;
  w.channels = 2;
  w.rate = 44100;
  w.bits = 16;
  w.frames = std::move(frames);
  expectSoundsThroughout(w, song, "SDL2_mixer");
  // Around the restart: silence only in the last moment before it, music right after.
  const size_t restart = static_cast<size_t>(song * w.rate);
  EXPECT_LT(dbfs(levelOf(w, restart - w.rate / 20, restart).peak), -50.0);
  EXPECT_GT(dbfs(levelOf(w, restart, restart + w.rate / 2).rms), -40.0);
  // Looks at the half second that begins one second before the restart.
  EXPECT_GT(dbfs(levelOf(w, restart - w.rate, restart - w.rate / 2).rms), -45.0)
      << "the song fades out too early before it starts over";
}

TEST(ForgedSamples, LoadInTheGamesMixer) {
  // The dummy driver needs no sound device, and the overwrite flag replaces any driver an earlier
  // test chose.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024), 0) << Mix_GetError();
  for (const char* file : {"w1.zub", "w2.zub", "w3.zub", "w4.zub", "w5.zub"}) {
    Mix_Chunk* chunk = Mix_LoadWAV(dataFile(file).string().c_str());
    EXPECT_NE(chunk, nullptr) << file << ": " << Mix_GetError();
    if (chunk != nullptr) Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
#endif

// ---- the effect samples -----------------------------------------------------------------

struct SampleCase {
  const char* file;
  const char* what;
  double minMs, maxMs;
};
const SampleCase kSamples[] = {
    {"w1.zub", "click", 10, 80},
    {"w2.zub", "clone", 60, 300},
    {"w3.zub", "jump, as long as the 21-tick flight", 500, 600},
    {"w4.zub", "flip", 60, 250},
    {"w5.zub", "result", 850, 1150},
};

TEST(ForgedSamples, AreCleanSixteenBitWavesOfTheirLength) {
  for (const SampleCase& c : kSamples) {
    SCOPED_TRACE(std::string(c.file) + " (" + c.what + ")");
    const Wav w = parseWav(readFile(dataFile(c.file)));
    ASSERT_TRUE(w.ok) << w.fault;
    EXPECT_EQ(w.format, 1u) << "PCM";
    EXPECT_EQ(w.bits, 16u);
    EXPECT_EQ(w.rate, 44100u);
    // Needed before the frame count below, which divides by the channels.
    ASSERT_GE(w.channels, 1u);
    ASSERT_LE(w.channels, 2u);
    const double ms = w.seconds() * 1000.0;
    EXPECT_GE(ms, c.minMs);
    EXPECT_LE(ms, c.maxMs);

    const size_t n = w.frames.size() / w.channels;
    const Level all = levelOf(w, 0, n);
    EXPECT_LT(dbfs(all.peak), -1.0) << "peak";
    EXPECT_GT(dbfs(all.peak), -30.0) << "hardly audible";
    EXPECT_LT(std::fabs(all.mean), 0.001) << "DC offset";
    // Starts and ends in silence, fading in and out over a few milliseconds.
    // (Four frames, not one: an abrupt end can fall on a zero crossing by chance.)
    EXPECT_LE(levelOf(w, 0, 4).peak, 64 / 32768.0) << "does not start from silence";
    EXPECT_LE(levelOf(w, n - 4, n).peak, 64 / 32768.0) << "does not end in silence";
    // 11 frames at 44100 Hz. Within them the sound must stay at least 20 dB under its own peak.
    const size_t edge = w.rate / 4000;  // a quarter of a millisecond
    EXPECT_LT(levelOf(w, 0, edge).peak, 0.1 * all.peak) << "clicks at the start";
    EXPECT_LT(levelOf(w, n - edge, n).peak, 0.1 * all.peak) << "clicks at the end";
  }
}

TEST(ForgedSamples, AreAllDifferent) {
  std::vector<std::vector<uint8_t>> files;
  // Two unreadable files would both be empty, and so fail as equal.
  for (const SampleCase& c : kSamples) files.push_back(readFile(dataFile(c.file)));
  for (size_t a = 0; a < files.size(); ++a) {
    for (size_t b = a + 1; b < files.size(); ++b) {
      EXPECT_NE(files[a], files[b]) << kSamples[a].file << " and " << kSamples[b].file;
    }
  }
}

TEST(ForgedSamples, EightFlipsStartedTogetherDoNotClip) {
  // A capture converts up to eight stones in one tick; their sounds start together and add.
  const Wav w = parseWav(readFile(dataFile("w4.zub")));
  ASSERT_TRUE(w.ok) << w.fault;
  const Level l = levelOf(w, 0, w.frames.size() / w.channels);
  // The worst case, with all eight peaks falling together: each may reach just under 0.125 of full
  // scale.
  EXPECT_LT(8 * l.peak, 1.0);
  EXPECT_GT(3 * l.peak, 0.1) << "three flips together should be clearly heard";
}

}  // namespace
