// The module's five instruments, each built from sine partials and noise.
//
// Pitch: every instrument sounds middle C (261.63 Hz) at note C-4. A sample with relative
// note r plays at 8363 * 2^(r/12) frames per second at C-4, so one cycle of middle C
// spans 8363 * 2^(r/12) / 261.63 frames. The sustained instruments end in a loop that
// holds a whole number of cycles of every partial, so the loop point is seamless.
#include <cmath>

#include "audio_dsp.h"
#include "audio_music.h"

namespace forge::audio {

namespace {

constexpr double kMiddleC = 261.6255653;

double framesPerCycle(int relativeNote) {
  return kXmBaseRate * std::pow(2.0, relativeNote / 12.0) / kMiddleC;
}

std::vector<int16_t> toSampleData(std::vector<double> s) {
  scaleToPeak(s, 0.95);
  return toPcm16(s);
}

XmEnvelope envelope(std::vector<std::pair<uint16_t, uint16_t>> points, int sustain) {
  XmEnvelope e;
  e.points = std::move(points);
  e.sustain = sustain;
  return e;
}

// Adds a sine partial that makes `cycles` whole cycles over `loopLength` frames, so it
// repeats exactly with the loop, over frames [0, s.size()).
void addLoopPartial(std::vector<double>& s, int loopLength, double cycles, double amp,
                    double phase) {
  Phasor p;
  p.start(cycles / loopLength, phase);
  for (double& v : s) v += amp * p.step();
}

// A soft string-like pad: three detuned band-limited saw voices. The detune is one cycle
// per loop, so the voices drift against each other about once a second, and never click.
XmInstrument makePad() {
  const int rel = 24;
  const int cycles = 256;
  const int loop = static_cast<int>(std::lround(framesPerCycle(rel) * cycles));
  std::vector<double> s(loop, 0.0);
  Noise rng{0x9AD5EEDu};
  const int detune[3] = {0, 1, -1};
  const double gain[3] = {1.0, 0.8, 0.8};
  for (int v = 0; v < 3; ++v) {
    for (int n = 1; n <= 24; ++n) {
      double amp = gain[v] * std::pow(n, -1.5);
      if (n > 6) amp *= std::exp(-(n - 6) * 0.22);  // darker above the sixth partial
      const double phase = 0.5 * (rng.next() + 1.0);
      addLoopPartial(s, loop, n * (cycles + detune[v]), amp, phase);
    }
  }
  XmInstrument ins;
  ins.name = "Evening pad";
  ins.sample.name = "pad";
  ins.sample.relativeNote = rel;
  ins.sample.data = toSampleData(s);
  ins.sample.loopStart = 0;
  ins.sample.loopLength = static_cast<uint32_t>(loop);
  // Slow swell, long hold, a release of about a second.
  ins.volumeEnvelope = envelope({{0, 0}, {8, 34}, {16, 56}, {24, 64}, {30, 30}, {40, 9}, {52, 0}}, 3);
  ins.fadeout = 512;
  return ins;
}

// A round bass: a sine with a little of its second and third partials.
XmInstrument makeBass() {
  const int rel = 24;
  const int cycles = 16;
  const int loop = static_cast<int>(std::lround(framesPerCycle(rel) * cycles));
  std::vector<double> s(loop, 0.0);
  const double amps[4] = {1.0, 0.28, 0.10, 0.04};
  for (int n = 1; n <= 4; ++n) addLoopPartial(s, loop, n * cycles, amps[n - 1], 0.0);
  XmInstrument ins;
  ins.name = "Round bass";
  ins.sample.name = "bass";
  ins.sample.relativeNote = rel;
  ins.sample.data = toSampleData(s);
  ins.sample.loopLength = static_cast<uint32_t>(loop);
  ins.volumeEnvelope = envelope({{0, 0}, {1, 64}, {10, 54}, {28, 46}, {34, 18}, {44, 4}, {52, 0}}, 3);
  ins.fadeout = 1024;
  return ins;
}

// A sound that starts with a transient (partials that die away before `attack` frames)
// and goes on in a loop of `loop` frames holding the steady partials.
struct Partial {
  double ratio;      // to the fundamental
  double amp;
  double decay;      // time constant in frames, 0 for steady
};

std::vector<double> struckTone(int rel, int cycles, int attack, const Partial* partials, int count,
                               uint32_t seed, int& loop) {
  loop = static_cast<int>(std::lround(framesPerCycle(rel) * cycles));
  std::vector<double> s(attack + loop, 0.0);
  const double fundamental = static_cast<double>(cycles) / loop;  // cycles per frame
  Noise rng{seed};
  for (int k = 0; k < count; ++k) {
    const Partial& p = partials[k];
    Phasor ph;
    ph.start(p.ratio * fundamental, 0.5 * (rng.next() + 1.0));
    if (p.decay <= 0) {
      for (double& v : s) v += p.amp * ph.step();
      continue;
    }
    // The transient fades out completely before the loop starts.
    const int taperFrom = attack * 6 / 10;
    for (int i = 0; i < attack; ++i) {
      double g = std::exp(-i / p.decay);
      if (i >= taperFrom) g *= 0.5 + 0.5 * std::cos(kPi * (i - taperFrom) / (attack - taperFrom));
      s[i] += p.amp * g * ph.step();
    }
  }
  // A soft mallet: the first millisecond rises from silence.
  for (int i = 0; i < 40 && i < attack; ++i) s[i] *= static_cast<double>(i) / 40.0;
  return s;
}

// A glassy bell, a little like a celesta: steady fundamental and octave, and inharmonic
// partials that ring only at the strike.
XmInstrument makeBell() {
  const int rel = 12;
  const double cAt5 = 2.0 * kXmBaseRate * std::pow(2.0, rel / 12.0);  // frames per second at C-5
  const Partial partials[] = {
      {1.0, 1.0, 0},
      {2.0, 0.16, 0},
      {3.0, 0.04, 0},
      {1.0, 0.45, 0.15 * cAt5},
      {2.76, 0.42, 0.10 * cAt5},
      {3.0, 0.20, 0.16 * cAt5},
      {5.40, 0.20, 0.05 * cAt5},
      {8.93, 0.08, 0.025 * cAt5},
  };
  int loop = 0;
  std::vector<double> s = struckTone(rel, 64, 9000, partials, 8, 0xBE11u, loop);
  XmInstrument ins;
  ins.name = "Glass bell";
  ins.sample.name = "bell";
  ins.sample.relativeNote = rel;
  ins.sample.data = toSampleData(s);
  ins.sample.loopStart = 9000;
  ins.sample.loopLength = static_cast<uint32_t>(loop);
  // The strike dies away over about three seconds.
  ins.volumeEnvelope = envelope(
      {{0, 64}, {3, 58}, {8, 46}, {16, 33}, {28, 21}, {44, 12}, {64, 6}, {90, 2}, {110, 0}}, -1);
  ins.fadeout = 4096;
  return ins;
}

// A breathy flute: a few harmonics with a slow vibrato of four cycles per loop, a band of
// breath noise made of partials that also repeat with the loop, and a chiff at the start.
XmInstrument makeFlute() {
  const int rel = 12;
  const int cycles = 512;
  const int attack = 2400;
  const int loop = static_cast<int>(std::lround(framesPerCycle(rel) * cycles));
  const int length = attack + loop;
  std::vector<double> s(length, 0.0);
  // Vibrato as phase modulation: a deviation of about 12 cents, four times per loop.
  const double vibCycles = 4.0;
  const double depth = 0.007 * cycles / vibCycles;  // radians on the fundamental
  const double amps[5] = {1.0, 0.22, 0.10, 0.035, 0.02};
  for (int i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / loop;
    const double vib = depth * std::sin(kTwoPi * vibCycles * t);
    double v = 0;
    for (int n = 1; n <= 5; ++n) v += amps[n - 1] * std::sin(kTwoPi * n * cycles * t + n * vib);
    s[i] = v;
  }
  Noise rng{0xF107Eu};
  for (int k = 0; k < 160; ++k) {
    const double c = 1400 + std::floor((rng.next() + 1.0) * 0.5 * 3400);  // cycles per loop
    const double amp = 0.006 * (0.6 + 0.4 * rng.next());
    addLoopPartial(s, loop, c, amp, 0.5 * (rng.next() + 1.0));
  }
  BandPass chiff;
  chiff.set(2600.0, 2.0, 33452.0);  // frames per second at C-5
  for (int i = 0; i < attack; ++i) {
    double g = std::exp(-i / 500.0);
    if (i > attack / 2) g *= 0.5 + 0.5 * std::cos(kPi * (i - attack / 2) / (attack / 2));
    s[i] += 0.9 * g * chiff.run(rng.next());
  }
  XmInstrument ins;
  ins.name = "Soft flute";
  ins.sample.name = "flute";
  ins.sample.relativeNote = rel;
  ins.sample.data = toSampleData(s);
  ins.sample.loopStart = attack;
  ins.sample.loopLength = static_cast<uint32_t>(loop);
  ins.volumeEnvelope = envelope({{0, 0}, {3, 40}, {6, 60}, {8, 64}, {12, 24}, {18, 6}, {24, 0}}, 3);
  ins.fadeout = 2048;
  return ins;
}

// A plucked string like a small harp: harmonics shaped by the plucking point, the higher
// ones dying faster. It is not looped; it ends in silence on its own.
XmInstrument makePluck() {
  const int rel = 12;
  const double period = framesPerCycle(rel);
  const int length = 36000;
  std::vector<double> s(length, 0.0);
  const double tau1 = 16000.0;
  for (int n = 1; n <= 18; ++n) {
    const double amp = std::fabs(std::sin(n * kPi * 0.28)) / std::pow(n, 1.2);
    const double tau = tau1 / (1.0 + 0.35 * std::pow(n - 1, 1.3));
    Phasor ph;
    ph.start(n / period, 0.0);
    for (int i = 0; i < length; ++i) s[i] += amp * std::exp(-i / tau) * ph.step();
  }
  for (int i = 0; i < 30; ++i) s[i] *= i / 30.0;
  fadeEdges(s, 0, 3000);
  XmInstrument ins;
  ins.name = "Harp";
  ins.sample.name = "pluck";
  ins.sample.relativeNote = rel;
  ins.sample.data = toSampleData(s);
  // Holds until the key is released, then fades within about two thirds of a second.
  ins.volumeEnvelope = envelope({{0, 64}, {10, 64}}, 0);
  ins.fadeout = 3000;
  return ins;
}

}  // namespace

std::vector<XmInstrument> makeInstruments() {
  return {makePad(), makeBass(), makeBell(), makeFlute(), makePluck()};
}

}  // namespace forge::audio
