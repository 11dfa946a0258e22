#include "audio_xm.h"

#include <algorithm>

namespace forge::audio {

namespace {

struct Writer {
  std::vector<uint8_t> b;
  void u8(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
  void u16(unsigned v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  // A fixed-width text field padded with zeros.
  void text(const std::string& s, size_t width) {
    for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void zeros(size_t n) { b.insert(b.end(), n, 0); }
};

// Packed form: a leading byte with bit 7 set says which of the five fields follow.
void packCell(std::vector<uint8_t>& out, const XmCell& c) {
  uint8_t mask = 0x80;
  if (c.note) mask |= 0x01;
  if (c.instrument) mask |= 0x02;
  if (c.volume) mask |= 0x04;
  if (c.effect) mask |= 0x08;
  if (c.param) mask |= 0x10;
  out.push_back(mask);
  if (c.note) out.push_back(c.note);
  if (c.instrument) out.push_back(c.instrument);
  if (c.volume) out.push_back(c.volume);
  if (c.effect) out.push_back(c.effect);
  if (c.param) out.push_back(c.param);
}

void writeEnvelope(Writer& w, const XmEnvelope& e) {
  for (size_t i = 0; i < 12; ++i) {
    if (i < e.points.size()) {
      w.u16(e.points[i].first);
      w.u16(e.points[i].second);
    } else {
      w.u16(0);
      w.u16(0);
    }
  }
}

}  // namespace

std::vector<uint8_t> encodeXm(const XmModule& m) {
  Writer w;
  w.text("Extended Module: ", 17);
  w.text(m.name, 20);
  w.u8(0x1A);
  w.text("Zolbax assetforge", 20);
  w.u16(0x0104);
  w.u32(276);  // header size, counted from this field to the end of the order table
  w.u16(static_cast<unsigned>(m.orders.size()));
  w.u16(0);  // restart position: the song starts over from its first order
  w.u16(static_cast<unsigned>(m.channels));
  w.u16(static_cast<unsigned>(m.patterns.size()));
  w.u16(static_cast<unsigned>(m.instruments.size()));
  w.u16(1);  // linear frequency table
  w.u16(static_cast<unsigned>(m.speed));
  w.u16(static_cast<unsigned>(m.tempo));
  for (size_t i = 0; i < 256; ++i) w.u8(i < m.orders.size() ? m.orders[i] : 0);

  for (const XmPattern& p : m.patterns) {
    std::vector<uint8_t> data;
    for (const XmCell& c : p.cells) packCell(data, c);
    w.u32(9);
    w.u8(0);
    w.u16(static_cast<unsigned>(p.rows));
    w.u16(static_cast<unsigned>(data.size()));
    w.b.insert(w.b.end(), data.begin(), data.end());
  }

  for (const XmInstrument& ins : m.instruments) {
    const XmEnvelope& env = ins.volumeEnvelope;
    w.u32(263);
    w.text(ins.name, 22);
    w.u8(0);
    w.u16(1);   // one sample
    w.u32(40);  // sample header size
    w.zeros(96);  // every note plays sample 0
    writeEnvelope(w, env);
    writeEnvelope(w, XmEnvelope{});
    w.u8(static_cast<unsigned>(env.points.size()));
    w.u8(0);
    w.u8(env.sustain < 0 ? 0 : static_cast<unsigned>(env.sustain));
    w.u8(0);  // volume loop start
    w.u8(0);  // volume loop end
    w.u8(0);  // panning sustain, loop start, loop end
    w.u8(0);
    w.u8(0);
    unsigned volumeType = env.points.empty() ? 0 : 1;
    if (!env.points.empty() && env.sustain >= 0) volumeType |= 2;
    w.u8(volumeType);
    w.u8(0);  // no panning envelope
    w.u8(0);  // no auto-vibrato: type, sweep, depth, rate
    w.u8(0);
    w.u8(0);
    w.u8(0);
    w.u16(ins.fadeout);
    w.zeros(22);

    const XmSample& s = ins.sample;
    const uint32_t frames = static_cast<uint32_t>(s.data.size());
    w.u32(frames * 2);  // 16-bit data: lengths in bytes
    w.u32(s.loopStart * 2);
    w.u32(s.loopLength * 2);
    w.u8(s.volume);
    w.u8(static_cast<uint8_t>(s.finetune));
    w.u8(0x10 | (s.loopLength ? 1 : 0));  // 16-bit, forward loop when looped
    w.u8(s.panning);
    w.u8(static_cast<uint8_t>(s.relativeNote));
    w.u8(0);  // delta-coded data
    w.text(s.name, 22);

    int16_t previous = 0;
    for (int16_t v : s.data) {
      w.u16(static_cast<uint16_t>(v - previous));
      previous = v;
    }
  }
  return w.b;
}

}  // namespace forge::audio
