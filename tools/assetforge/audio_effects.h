// The five sound effects of the game, as 44,100 Hz mono signals in [-1, 1].
#pragma once

#include <vector>

namespace forge::audio {

constexpr int kEffectRate = 44100;

std::vector<double> makeClick();   // a crisp click, about 45 ms
std::vector<double> makeClone();   // a soft rising pop, about 240 ms
std::vector<double> makeJump();    // a whoosh as long as the jump's flight, 550 ms
std::vector<double> makeFlip();    // a glassy two-note flip, about 200 ms
std::vector<double> makeResult();  // a suspended chord resolving to A major, 1 s

}  // namespace forge::audio
