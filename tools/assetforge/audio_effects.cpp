#include "audio_effects.h"

#include <cmath>

#include "audio_dsp.h"

namespace forge::audio {

namespace {

int frames(double seconds) { return static_cast<int>(std::lround(seconds * kEffectRate)); }
int ms(double milliseconds) { return frames(milliseconds / 1000.0); }

// Gives the signal its final shape: no DC, silent first and last frames, a set peak.
std::vector<double> finish(std::vector<double> s, double fadeInMs, double fadeOutMs, double peakDb) {
  removeMean(s);
  fadeEdges(s, ms(fadeInMs), ms(fadeOutMs));
  // The fades leave a trace of DC; take it out with a bell-shaped correction that is zero
  // at both ends, so the silent first and last frames stay silent.
  const double n = static_cast<double>(s.size());
  const double residual = meanOf(s);
  for (size_t i = 0; i < s.size(); ++i) s[i] -= 2.0 * residual * std::sin(kPi * i / (n - 1)) * std::sin(kPi * i / (n - 1));
  scaleToPeak(s, dbToLinear(peakDb));
  return s;
}

// A struck tone with a few partials, each with its own decay, starting at `start` seconds.
struct Partial {
  double ratio, amp, decay;  // decay: time constant in seconds
};
void addStrike(std::vector<double>& s, double start, double hz, double gain, const Partial* partials,
               int count, double attackMs) {
  const int first = frames(start);
  const int attack = ms(attackMs);
  for (int k = 0; k < count; ++k) {
    const Partial& p = partials[k];
    Phasor ph;
    ph.start(hz * p.ratio / kEffectRate, 0.0);
    for (int i = first; i < static_cast<int>(s.size()); ++i) {
      const int j = i - first;
      double g = gain * p.amp * std::exp(-j / (p.decay * kEffectRate));
      if (j < attack) g *= static_cast<double>(j) / attack;
      s[i] += g * ph.step();
    }
  }
}

}  // namespace

std::vector<double> makeClick() {
  std::vector<double> s(frames(0.045));
  Noise noise{0xC11Cu};
  BandPass air;
  air.set(5200.0, 1.5, kEffectRate);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kEffectRate;
    s[i] = 0.55 * std::sin(kTwoPi * 3100.0 * t) * std::exp(-t / 0.0035) +
           0.40 * std::sin(kTwoPi * 1250.0 * t + 0.3) * std::exp(-t / 0.008) +
           0.30 * air.run(noise.next()) * std::exp(-t / 0.0015);
  }
  return finish(s, 2.0, 10.0, -9.0);
}

std::vector<double> makeClone() {
  std::vector<double> s(frames(0.24));
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = static_cast<double>(i) / kEffectRate;
    // The pitch glides up a ninth in 90 ms and stays there while the pop dies away.
    const double x = std::min(t / 0.09, 1.0);
    const double hz = 300.0 * std::pow(760.0 / 300.0, x * (2.0 - x));
    phase += hz / kEffectRate;
    const double amp = (1.0 - std::exp(-t / 0.004)) * std::exp(-t / 0.07);
    const double p = kTwoPi * phase;
    s[i] = amp * (std::sin(p) + 0.22 * std::sin(2 * p) + 0.05 * std::sin(3 * p));
  }
  return finish(s, 3.0, 25.0, -8.0);
}

std::vector<double> makeJump() {
  // Air rushing past: noise through a band that sweeps up and down again while the sound
  // swells and fades, like a stone passing close by.
  std::vector<double> s(frames(0.55));
  Noise noise{0x3A3Bu};
  BandPass high1, high2, low;
  const double n = static_cast<double>(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const double x = i / n;
    const double arc = std::sin(kPi * std::pow(x, 0.9));
    const double centre = 480.0 * std::pow(5.8, arc);
    high1.set(centre, 1.3, kEffectRate);
    high2.set(centre, 1.3, kEffectRate);
    low.set(centre * 0.5, 0.9, kEffectRate);
    const double w = noise.next();
    const double band = high2.run(high1.run(w)) + 0.35 * low.run(w);
    s[i] = std::pow(arc, 1.6) * band;
  }
  return finish(s, 5.0, 8.0, -9.0);
}

std::vector<double> makeFlip() {
  // Two light glass strikes a fifth apart (E6, then B6 45 ms later). It is quiet on its own:
  // a capture can start eight at the same moment, and they add up exactly.
  std::vector<double> s(frames(0.20), 0.0);
  const Partial glass[] = {{1.0, 1.0, 0.06}, {2.0, 0.22, 0.03}, {2.76, 0.14, 0.015}};
  addStrike(s, 0.0, 1318.5, 1.0, glass, 3, 1.5);
  addStrike(s, 0.045, 1975.5, 0.8, glass, 3, 1.5);
  return finish(s, 2.0, 20.0, -19.0);
}

std::vector<double> makeResult() {
  // A strummed A-sus4 whose D falls to C-sharp after 200 ms: A major, with a high E above.
  std::vector<double> s(frames(1.0), 0.0);
  const Partial piano[] = {{1.0, 1.0, 0.9}, {2.0, 0.30, 0.35}, {3.0, 0.08, 0.2}, {4.0, 0.03, 0.12}};
  addStrike(s, 0.000, 220.00, 1.0, piano, 4, 5.0);   // A3
  addStrike(s, 0.015, 329.63, 0.8, piano, 4, 5.0);   // E4
  addStrike(s, 0.045, 440.00, 0.7, piano, 4, 5.0);   // A4
  std::vector<double> sus(s.size(), 0.0);
  addStrike(sus, 0.030, 293.66, 0.8, piano, 4, 5.0);  // D4, damped as it resolves
  const int damp = frames(0.20), dampEnd = frames(0.24);
  for (size_t i = 0; i < s.size(); ++i) {
    const int j = static_cast<int>(i);
    double g = 1.0;
    if (j >= dampEnd) g = 0.0;
    else if (j >= damp) g = 0.5 + 0.5 * std::cos(kPi * (j - damp) / (dampEnd - damp));
    s[i] += g * sus[i];
  }
  addStrike(s, 0.200, 277.18, 0.9, piano, 4, 5.0);  // C#4
  const Partial bell[] = {{1.0, 1.0, 0.5}, {2.76, 0.1, 0.05}};
  addStrike(s, 0.220, 659.26, 0.25, bell, 2, 3.0);  // E5
  return finish(s, 2.0, 150.0, -6.0);
}

}  // namespace forge::audio
