// The frame step: the one place that orders all the work of a tick.
#pragma once

#include <cstdint>

// A tick runs when more than this many milliseconds have passed since the last one.
constexpr uint32_t kTickMs = 25;
// The scroller steps when more than this many milliseconds have passed since its last step.
constexpr uint32_t kScrollMs = 50;

struct FrameState {
  uint32_t lastTickTime = 0;
  uint32_t lastScrollTime = 0;
  uint32_t tickCount = 0;  // frame steps that ran a tick
};
extern FrameState frame;
void resetFrame();

void frameStep();
