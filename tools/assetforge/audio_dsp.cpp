/*
 * Makes noise and sines and filters them one sample at a time, shapes whole signals held as
 * doubles, and packs the result as 16-bit WAVE bytes. The generators and the filter carry state
 * from call to call, so each sample depends on the ones before. Conversion to integers clips, so
 * levels have to be settled before it.
 */
#include "audio_dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace forge::audio {

// A state of 1 steps to 270369 and returns about -0.99987. A state of 0 would stay 0 and return -1
// for good, so seeds must be non-zero.
double Noise::next() {
  // xorshift32: full period, no zero state from a non-zero seed
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<double>(state) / 2147483648.0 - 1.0;
}

// The past samples are left alone, so retuning in mid-signal carries on from the filter's current
// state.
void BandPass::set(double centreHz, double q, double rate) {
  const double w = kTwoPi * centreHz / rate;
  const double alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  b0 = alpha / a0;
  b2 = -alpha / a0;
  a1 = -2.0 * std::cos(w) / a0;
  a2 = (1.0 - alpha) / a0;
}

double BandPass::run(double x) {
  const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

void Phasor::start(double cyclesPerSample, double phase) {
  c = std::cos(kTwoPi * phase);
  s = std::sin(kTwoPi * phase);
  dc = std::cos(kTwoPi * cyclesPerSample);
  ds = std::sin(kTwoPi * cyclesPerSample);
}

double Phasor::step() {
  const double out = s;
  // Both new values need the old pair, hence the temporaries. A quarter cycle per sample from
  // phase 0 gives 0, 1, 0, -1.
  const double nc = c * dc - s * ds;
  const double ns = s * dc + c * ds;
  c = nc;
  s = ns;
  return out;
}

double peakOf(const std::vector<double>& s) {
  double p = 0;
  for (double v : s) p = std::max(p, std::fabs(v));
  return p;
}

double meanOf(const std::vector<double>& s) {
  if (s.empty()) return 0;
  double sum = 0;
  for (double v : s) sum += v;
  return sum / static_cast<double>(s.size());
}

void removeMean(std::vector<double>& s) {
  const double m = meanOf(s);
  for (double& v : s) v -= m;
}

void scaleToPeak(std::vector<double>& s, double peak) {
  const double p = peakOf(s);
  // Silence, or an empty signal, is left as it is instead of dividing by 0.
  if (p <= 0) return;
  const double k = peak / p;
  for (double& v : s) v *= k;
}

// Where the fades overlap in a short signal, both gains apply. A length of 0 leaves that end
// alone.
void fadeEdges(std::vector<double>& s, int fadeIn, int fadeOut) {
  const int n = static_cast<int>(s.size());
  for (int i = 0; i < fadeIn && i < n; ++i) {
    const double g = 0.5 - 0.5 * std::cos(kPi * i / fadeIn);
    s[i] *= g;
  }
  for (int i = 0; i < fadeOut && i < n; ++i) {
    const double g = 0.5 - 0.5 * std::cos(kPi * i / fadeOut);
    s[n - 1 - i] *= g;
  }
}

double dbToLinear(double db) { return std::pow(10.0, db / 20.0); }

std::vector<int16_t> toPcm16(const std::vector<double>& s) {
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Scaling by 32767 keeps both signs in range: -1 gives -32767, and 0.5 rounds to 16384.
    const double v = std::clamp(s[i], -1.0, 1.0) * 32767.0;
    out[i] = static_cast<int16_t>(std::lround(v));
  }
  return out;
}

namespace {
void put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
void putTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> encodeWav(const std::vector<int16_t>& pcm, int rate) {
  const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
  std::vector<uint8_t> b;
  b.reserve(44 + dataBytes);
  putTag(b, "RIFF");
  // This size leaves out the first 8 bytes: 100 samples give 200 data bytes, 236 here and a
  // 244-byte file.
  put32(b, 36 + dataBytes);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, static_cast<uint32_t>(rate));
  put32(b, static_cast<uint32_t>(rate) * 2);
  put16(b, 2);   // block align
  put16(b, 16);  // bits per sample
  putTag(b, "data");
  put32(b, dataBytes);
  for (int16_t v : pcm) put16(b, static_cast<uint16_t>(v));
  return b;
}

}  // namespace forge::audio
