// A sound mixer of our own, for a backend that must make its sound frames itself (the browser,
// where Web Audio asks for frames): the music module, decoded by libmodplug, and the samples on
// a fixed number of channels, mixed into 44,100 Hz 16-bit stereo frames exactly as the
// desktop's mixer (SDL2_mixer over libmodplug, with the settings of the SDL backend) mixes them.
// Plain C++ and libmodplug: no device, no clock, no thread; the caller asks for frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace mixer {

// Frames a second; every frame is two 16-bit values, left then right.
constexpr int kRate = 44100;

class Mixer {
 public:
  // A mixer with `channels` sample channels (at least 1), no music and no sample loaded.
  explicit Mixer(int channels);
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // Takes a music module's bytes. False when the decoder refuses them; a module loaded
  // before is let go either way, and the music stops.
  bool loadMusic(const uint8_t* bytes, size_t size);
  // Plays the loaded module from its start, over and over. False when none is loaded.
  bool playMusic();
  // Stops the music; playMusic starts it from its start again.
  void stopMusic();
  bool musicPlaying() const { return musicOn_; }

  // Takes a RIFF WAVE file of 16-bit PCM, mono or stereo, at kRate. The sample's number
  // (0 for the first one loaded, then 1, ...), or -1 when the bytes are no such file.
  int loadSample(const uint8_t* bytes, size_t size);
  // Starts sample `id` on the first free channel, heard from the next frame rendered. The
  // channel, or -1 when every channel is busy (the sample is not heard) or `id` is unknown.
  int playSample(int id);
  // Whether a sample still plays on `channel`.
  bool channelBusy(int channel) const;
  // Stops every channel and the music.
  void haltAll();

  // Mixes the next `frames` frames into `out` (2 x frames values).
  void render(int16_t* out, int frames);

 private:
  struct Channel {
    int sample = -1;  // -1: free
    size_t at = 0;    // the next value of the sample's stereo data
  };
  struct Module;

  void fillMusic();

  std::vector<std::vector<int16_t>> samples_;  // stereo, as the desktop mixer converts them
  std::vector<Channel> channels_;
  std::unique_ptr<Module> module_;
  bool musicOn_ = false;
  // The decoder is read in blocks of the desktop mixer's size, whatever the caller asks for.
  std::vector<int16_t> musicBlock_;
  size_t musicAt_ = 0;  // values of musicBlock_ already mixed
};

// The stereo data that the desktop mixer makes of a WAVE file's 16-bit PCM: stereo as it is,
// mono through single precision floats, each value v becoming v / 32768 * 32767, rounded
// (see mixer.cpp). Empty when the bytes are no RIFF WAVE file of 16-bit PCM, mono or stereo,
// at kRate.
std::vector<int16_t> stereoFromWave(const uint8_t* bytes, size_t size);

}  // namespace mixer
