#include "io/mouse.h"

#include "io/sound.h"
#include "platform/platform.h"

thread_local MouseState mouse;

void resetMouse() { mouse = MouseState{}; }

namespace {
constexpr const char* kCaption = "DirectInput Sample";
}

platform::Failure openMouse() {
  const platform::Failure failure = platform::openMouse();
  if (failure.step == platform::Step::InputCreate) {
    platform::messageBox("Shit", kCaption);
    return failure;
  }
  // What the steps before the failed one made is the game's to release.
  mouse.directInput = true;
  if (failure.step != platform::Step::InputDevice) mouse.mouseDevice = true;
  return failure;
}

platform::InputResult acquireMouse() {
  if (!mouse.mouseDevice) return platform::InputResult::NotAcquired;
  if (const platform::InputResult err = platform::inputAcquire(); err != platform::InputResult::Ok) {
    platform::messageBox("Error Initializing DirectInput", kCaption);
    return err;
  }
  return platform::InputResult::Ok;
}

platform::InputResult readMouse() {
  if (!mouse.mouseDevice) return platform::InputResult::Ok;
  platform::MouseReading reading;
  platform::InputResult err;
  while ((err = platform::inputRead(reading)) == platform::InputResult::Lost) {
    err = platform::inputAcquire();
    if (err != platform::InputResult::Ok) break;
  }
  if (err != platform::InputResult::Ok) {
    // A failed read counts as no movement: the last read's motion is not applied a second
    // time, and the buttons keep their last known state.
    mouse.mouseDX = 0;
    mouse.mouseDY = 0;
    return err;
  }
  mouse.mouseDX = reading.dx;
  mouse.mouseDY = reading.dy;
  mouse.leftButtonDown = reading.buttons[0];
  mouse.rightButtonDown = reading.buttons[1];
  return platform::InputResult::Ok;
}

namespace {

// The cursor moved by `delta` and kept within 0..max. The sum is taken in 64 bits, so that any
// movement, however large, ends at an edge instead of wrapping round.
int32_t clampedMove(int32_t position, int32_t delta, int32_t max) {
  const int64_t moved = static_cast<int64_t>(position) + delta;
  if (moved < 0) return 0;
  if (moved > max) return max;
  return static_cast<int32_t>(moved);
}

}  // namespace

void moveCursor() {
  mouse.cursorX = clampedMove(mouse.cursorX, mouse.mouseDX, kCursorMaxX);
  mouse.cursorY = clampedMove(mouse.cursorY, mouse.mouseDY, kCursorMaxY);
  if (mouse.leftButtonDown != 0) {
    mouse.leftHeld = true;
  } else if (mouse.leftHeld) {
    playEffect(soundBank.sndClick);
    mouse.clickPending = true;
    mouse.leftHeld = false;
  }
}

void pauseWhileRightArrow() {
  while (platform::rightArrowHeld()) {
  }
}

int closeMouse() {
  if (mouse.mouseDevice) {
    platform::inputUnacquire();
    platform::inputReleaseDevice();
    mouse.mouseDevice = false;
  }
  if (mouse.directInput) {
    platform::inputRelease();
    mouse.directInput = false;
  }
  return 0;
}
