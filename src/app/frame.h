// The frame step: the one place that orders all the work of a tick.
#pragma once

#include <cstdint>

// A tick runs when more than this many milliseconds have passed since the last one.
constexpr uint32_t kTickMs = 25;
// The scroller steps when more than this many milliseconds have passed since its last step.
constexpr uint32_t kScrollMs = 50;

// The game keys that one tick acts on; more in one tick are dropped.
constexpr int kKeyQueueSize = 16;

// A key for the game, kept until the next tick acts on it.
struct GameKey {
  int key = 0;
  bool alt = false;
};

struct FrameState {
  uint32_t lastTickTime = 0;
  uint32_t lastScrollTime = 0;
  uint32_t tickCount = 0;  // frame steps that ran a tick
  // Keys other than Escape, in order, for the next tick.
  GameKey keys[kKeyQueueSize];
  int keyCount = 0;
  bool recordingFailureShown = false;
};
extern FrameState frame;
void resetFrame();

// Keeps a game key (not Escape) for the next tick; dropped when the tick already has
// kKeyQueueSize keys waiting.
void queueGameKey(const GameKey& key);

void frameStep();
