// Small sound-making helpers shared by the music module and the effect samples.
// Everything is plain arithmetic on doubles with a home-made noise generator, so the
// forge writes the same bytes on every build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forge::audio {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Deterministic white noise, uniform in [-1, 1).
struct Noise {
  uint32_t state = 1;
  double next();
};

// Resonant band-pass (constant 0 dB peak gain); set() may be called every sample for sweeps.
struct BandPass {
  double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void set(double centreHz, double q, double rate);
  double run(double x);
};

// A sine oscillator kept by rotating a unit vector: exact enough for a few seconds and
// much cheaper than calling sin() per sample when hundreds of partials are summed.
struct Phasor {
  double c = 1, s = 0, dc = 1, ds = 0;
  void start(double cyclesPerSample, double phase);
  double step();  // returns sin of the current phase, then advances
};

double peakOf(const std::vector<double>& s);
double meanOf(const std::vector<double>& s);
void removeMean(std::vector<double>& s);
// Multiplies so that the largest magnitude becomes `peak`.
void scaleToPeak(std::vector<double>& s, double peak);
// Raised-cosine fades at both ends; the first and last samples become exactly 0.
void fadeEdges(std::vector<double>& s, int fadeIn, int fadeOut);
double dbToLinear(double db);

std::vector<int16_t> toPcm16(const std::vector<double>& s);
// A RIFF WAVE file, 16-bit PCM mono.
std::vector<uint8_t> encodeWav(const std::vector<int16_t>& pcm, int rate);

}  // namespace forge::audio
