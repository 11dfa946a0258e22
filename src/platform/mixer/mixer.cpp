#include "platform/mixer/mixer.h"

#include <libmodplug/modplug.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace mixer {
namespace {

// The desktop mixer's chunk: the decoder is read 2,048 frames at a time.
constexpr int kBlockFrames = 2048;
// A decoder that gives nothing this many times in a row has ended: the music stops.
constexpr int kMaxEmptyReads = 10;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The desktop mixer (SDL 2.26 on x86-64) turns a mono sample into stereo through single
// precision floats: v / 32768, exact, then back by v * 32767, rounded to the nearest (ties to
// even) in blocks of eight values, and truncated for the last values that fill no block
// (where -1 becomes -32768, not -32767).
int16_t throughFloatRounded(int16_t v) {
  const float sample = std::max(static_cast<float>(v) * (1.0f / 32768.0f), -1.0f);
  return static_cast<int16_t>(std::nearbyint(sample * 32767.0f));
}
int16_t throughFloatTruncated(int16_t v) {
  const float sample = static_cast<float>(v) * (1.0f / 32768.0f);
  if (sample <= -1.0f) return -32768;
  return static_cast<int16_t>(sample * 32767.0f);
}

// Adds `src` to `dst` as the desktop mixer does at full volume: each sum held at the ends of
// the 16-bit range, one channel after the other.
void mixInto(int16_t* dst, const int16_t* src, size_t values) {
  for (size_t i = 0; i < values; ++i) {
    const int sum = dst[i] + src[i];
    dst[i] = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
  }
}

// The decoder's settings: the desktop mixer's (16-bit stereo at 44,100 Hz, no reverb, bass or
// surround, looping for ever) with the SDL backend's cheaper resampling: linear, without
// oversampling.
void applyDecoderSettings() {
  ModPlug_Settings s;
  ModPlug_GetSettings(&s);
  s.mFlags = 0;
  s.mChannels = 2;
  s.mBits = 16;
  s.mFrequency = kRate;
  s.mResamplingMode = MODPLUG_RESAMPLE_LINEAR;
  s.mReverbDepth = 0;
  s.mReverbDelay = 100;
  s.mBassAmount = 0;
  s.mBassRange = 50;
  s.mSurroundDepth = 0;
  s.mSurroundDelay = 10;
  s.mLoopCount = -1;
  ModPlug_SetSettings(&s);
}

}  // namespace

struct Mixer::Module {
  ModPlugFile* file = nullptr;
  ~Module() {
    if (file != nullptr) ModPlug_Unload(file);
  }
};

std::vector<int16_t> stereoFromWave(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
      std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    return {};
  }
  int channels = 0;
  bool format = false;
  const uint8_t* data = nullptr;
  size_t dataBytes = 0;
  for (size_t at = 12; at + 8 <= size;) {
    const uint8_t* chunk = bytes + at;
    const size_t length = le32(chunk + 4);
    const size_t room = size - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (length < 16 || length > room) return {};
      channels = le16(chunk + 10);
      format = le16(chunk + 8) == 1 && (channels == 1 || channels == 2) &&
               le32(chunk + 12) == static_cast<uint32_t>(kRate) && le16(chunk + 22) == 16;
      if (!format) return {};
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = chunk + 8;
      dataBytes = std::min(length, room);  // a cut data chunk plays what there is
      break;
    }
    if (length > room) return {};
    at += 8 + length + (length & 1);  // chunks are padded to even lengths
  }
  if (!format || data == nullptr) return {};
  const size_t values = dataBytes / 2 / static_cast<size_t>(channels) * static_cast<size_t>(channels);
  std::vector<int16_t> stereo;
  if (channels == 2) {
    // Already in the mixer's format: taken as it is.
    stereo.resize(values);
    for (size_t i = 0; i < values; ++i) stereo[i] = static_cast<int16_t>(le16(data + 2 * i));
    return stereo;
  }
  stereo.resize(values * 2);
  const size_t blocks = stereo.size() / 8 * 8;
  for (size_t i = 0; i < values; ++i) {
    const auto v = static_cast<int16_t>(le16(data + 2 * i));
    stereo[2 * i] = 2 * i < blocks ? throughFloatRounded(v) : throughFloatTruncated(v);
    stereo[2 * i + 1] = 2 * i + 1 < blocks ? throughFloatRounded(v) : throughFloatTruncated(v);
  }
  return stereo;
}

Mixer::Mixer(int channels)
    : channels_(static_cast<size_t>(std::max(channels, 1))),
      module_(std::make_unique<Module>()),
      musicBlock_(static_cast<size_t>(kBlockFrames) * 2) {
  musicAt_ = musicBlock_.size();
}

Mixer::~Mixer() = default;

bool Mixer::loadMusic(const uint8_t* bytes, size_t size) {
  stopMusic();
  module_ = std::make_unique<Module>();
  if (bytes == nullptr || size == 0 || size > static_cast<size_t>(INT32_MAX)) return false;
  applyDecoderSettings();
  module_->file = ModPlug_Load(bytes, static_cast<int>(size));
  if (module_->file == nullptr) return false;
  // The desktop mixer sets the module's volume to 256 of 512, its full music volume.
  ModPlug_SetMasterVolume(module_->file, 256);
  return true;
}

bool Mixer::playMusic() {
  if (module_->file == nullptr) return false;
  ModPlug_Seek(module_->file, 0);
  musicAt_ = musicBlock_.size();
  musicOn_ = true;
  return true;
}

void Mixer::stopMusic() { musicOn_ = false; }

int Mixer::loadSample(const uint8_t* bytes, size_t size) {
  std::vector<int16_t> stereo = stereoFromWave(bytes, size);
  if (stereo.empty()) return -1;
  samples_.push_back(std::move(stereo));
  return static_cast<int>(samples_.size()) - 1;
}

int Mixer::playSample(int id) {
  if (id < 0 || id >= static_cast<int>(samples_.size())) return -1;
  for (size_t c = 0; c < channels_.size(); ++c) {
    if (channels_[c].sample >= 0) continue;
    channels_[c] = {id, 0};
    return static_cast<int>(c);
  }
  return -1;
}

bool Mixer::channelBusy(int channel) const {
  return channel >= 0 && channel < static_cast<int>(channels_.size()) && channels_[channel].sample >= 0;
}

void Mixer::haltAll() {
  for (Channel& c : channels_) c = {};
  stopMusic();
}

void Mixer::fillMusic() {
  auto* bytes = reinterpret_cast<char*>(musicBlock_.data());
  const int want = static_cast<int>(musicBlock_.size() * 2);
  int got = 0, empty = 0;
  while (got < want) {
    const int n = ModPlug_Read(module_->file, bytes + got, want - got);
    if (n > 0) {
      got += n;
      empty = 0;
      continue;
    }
    // The module has ended: the desktop mixer starts it again from its start.
    if (++empty > kMaxEmptyReads) {
      musicOn_ = false;
      std::memset(bytes + got, 0, static_cast<size_t>(want - got));
      break;
    }
    ModPlug_Seek(module_->file, 0);
  }
  musicAt_ = 0;
}

void Mixer::render(int16_t* out, int frames) {
  if (frames <= 0) return;
  const size_t values = static_cast<size_t>(frames) * 2;
  std::fill(out, out + values, int16_t{0});
  // The music first: it is the ground the samples are added to.
  for (size_t done = 0; musicOn_ && done < values;) {
    if (musicAt_ == musicBlock_.size()) fillMusic();
    const size_t n = std::min(values - done, musicBlock_.size() - musicAt_);
    std::memcpy(out + done, musicBlock_.data() + musicAt_, n * sizeof(int16_t));
    musicAt_ += n;
    done += n;
  }
  for (Channel& c : channels_) {
    if (c.sample < 0) continue;
    const std::vector<int16_t>& s = samples_[static_cast<size_t>(c.sample)];
    const size_t n = std::min(values, s.size() - c.at);
    mixInto(out, s.data() + c.at, n);
    c.at += n;
    if (c.at >= s.size()) c = {};
  }
}

}  // namespace mixer
