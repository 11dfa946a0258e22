// zolbax-mixdown: renders the game's music and samples through the mixer of our own
// (platform/mixer) into a file of raw frames, 44,100 Hz 16-bit stereo, little-endian. Built
// natively and for node, so that the two can be compared frame for frame.
//
//   zolbax-mixdown OUT FRAMES [AT:NAME]...
//
// Run from a directory that holds data/. The music plays from frame 0; each AT:NAME starts
// the sample NAME (click, clone, jump, flip, result) at frame AT, or at the first frame of the
// next block the mixer is asked for (blocks of 128 frames, as Web Audio asks for them).
// Exit status 0, or 2 with one line for wrong use or a file that can't be read or written.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/mixer/mixer.h"

namespace {

constexpr int kBlock = 128;
constexpr long kMaxFrames = 180L * mixer::kRate;  // three minutes
constexpr size_t kMaxFileBytes = 64u << 20;

struct Sample {
  const char* name;
  const char* file;
};
const Sample kSamples[] = {{"click", "data/w1.zub"}, {"clone", "data/w2.zub"}, {"jump", "data/w3.zub"},
                           {"flip", "data/w4.zub"},  {"result", "data/w5.zub"}};

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return bytes.size() <= kMaxFileBytes;
}

int fail(const std::string& line) {
  std::cerr << "zolbax-mixdown: " << line << "\n";
  return 2;
}

bool parseCount(const char* s, long low, long high, long& out) {
  if (*s == '\0') return false;
  char* end = nullptr;
  const long v = std::strtol(s, &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long frames = 0;
  if (argc < 3 || !parseCount(argv[2], 1, kMaxFrames, frames)) {
    return fail("usage: zolbax-mixdown OUT FRAMES [AT:NAME]...  (FRAMES 1 to " +
                std::to_string(kMaxFrames) + ")");
  }
  mixer::Mixer mix(32);
  std::vector<uint8_t> bytes;
  if (!readFile("data/Philosop.xm", bytes) || !mix.loadMusic(bytes.data(), bytes.size())) {
    return fail("cannot load the music data/Philosop.xm");
  }
  int ids[std::size(kSamples)];
  for (size_t i = 0; i < std::size(kSamples); ++i) {
    if (!readFile(kSamples[i].file, bytes) || (ids[i] = mix.loadSample(bytes.data(), bytes.size())) < 0) {
      return fail(std::string("cannot load the sample ") + kSamples[i].file);
    }
  }
  std::vector<std::pair<long, int>> starts;
  for (int a = 3; a < argc; ++a) {
    const char* colon = std::strchr(argv[a], ':');
    long at = 0;
    int id = -1;
    if (colon != nullptr) {
      const std::string when(argv[a], static_cast<size_t>(colon - argv[a]));
      for (size_t i = 0; i < std::size(kSamples); ++i) {
        if (std::strcmp(colon + 1, kSamples[i].name) == 0) id = ids[i];
      }
      if (!parseCount(when.c_str(), 0, kMaxFrames, at)) id = -1;
    }
    if (id < 0) return fail(std::string("not AT:NAME with a known sample: ") + argv[a]);
    starts.emplace_back(at, id);
  }
  mix.playMusic();
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return fail(std::string("cannot write ") + argv[1]);
  std::vector<int16_t> block(kBlock * 2);
  std::vector<uint8_t> le(kBlock * 4);
  for (long done = 0; done < frames;) {
    for (const auto& [at, id] : starts) {
      if (at <= done && at > done - kBlock) mix.playSample(id);
    }
    const int n = static_cast<int>(std::min<long>(kBlock, frames - done));
    mix.render(block.data(), n);
    for (int i = 0; i < 2 * n; ++i) {
      le[2 * i] = static_cast<uint8_t>(block[i]);
      le[2 * i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(block[i]) >> 8);
    }
    if (std::fwrite(le.data(), 1, static_cast<size_t>(4 * n), out) != static_cast<size_t>(4 * n)) {
      std::fclose(out);
      return fail(std::string("cannot write ") + argv[1]);
    }
    done += n;
  }
  if (std::fclose(out) != 0) return fail(std::string("cannot write ") + argv[1]);
  return 0;
}
