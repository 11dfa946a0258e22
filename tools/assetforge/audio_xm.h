// An Extended Module (XM, version 1.04) in memory and its file encoding.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace forge::audio {

constexpr uint8_t kXmKeyOff = 97;
// Notes count from C-0 = 1; C-4 = 49 is middle C for every instrument of the forge.
constexpr int kXmMiddleC = 49;
// The rate at which a sample with relative note 0 and finetune 0 plays at C-4.
constexpr double kXmBaseRate = 8363.0;

struct XmCell {
  uint8_t note = 0;        // 1..96, kXmKeyOff, or 0 for none
  uint8_t instrument = 0;  // 1-based, 0 for none
  uint8_t volume = 0;      // volume column byte (0x10 + 0..64 sets the volume), 0 for none
  uint8_t effect = 0;
  uint8_t param = 0;
};

struct XmPattern {
  int rows = 64;
  std::vector<XmCell> cells;  // rows * channels, row-major
};

struct XmEnvelope {
  std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, level 0..64), at most 12
  int sustain = -1;                                   // point index, -1 for none
};

struct XmSample {
  std::vector<int16_t> data;
  uint32_t loopStart = 0;   // in sample frames
  uint32_t loopLength = 0;  // 0: no loop
  uint8_t volume = 64;
  int8_t finetune = 0;
  uint8_t panning = 128;
  int8_t relativeNote = 0;
  std::string name;
};

struct XmInstrument {
  std::string name;
  XmSample sample;
  XmEnvelope volumeEnvelope;
  uint16_t fadeout = 0;
};

struct XmModule {
  std::string name;
  int channels = 4;
  int speed = 6;    // ticks per row
  int tempo = 125;  // beats per minute: a tick lasts 2.5 / tempo seconds
  std::vector<uint8_t> orders;
  std::vector<XmPattern> patterns;
  std::vector<XmInstrument> instruments;
};

std::vector<uint8_t> encodeXm(const XmModule& module);

}  // namespace forge::audio
