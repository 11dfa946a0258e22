// The music module: its instruments, synthesised here, and the piece itself.
#pragma once

#include "audio_xm.h"

namespace forge::audio {

// Instrument numbers as the patterns use them (1-based).
enum Instrument : uint8_t { kPad = 1, kBass, kBell, kFlute, kPluck };

// The five instruments in the order above.
std::vector<XmInstrument> makeInstruments();

// The whole module: "Philosop", a slow piece in A minor in four sections, that starts
// over from its first order and is written so that the join is not heard.
// `ok` becomes false (after a line on stderr) when the score does not add up.
XmModule composeMusic(bool& ok);

}  // namespace forge::audio
