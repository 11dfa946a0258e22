#include "io/mouse.h"

#include "io/sound.h"
#include "platform/platform.h"

thread_local MouseState mouse;

void resetMouse() { mouse = MouseState{}; }

namespace {
constexpr const char* kCaption = "DirectInput Sample";
}

int openMouse() {
  if (int err = platform::inputCreate(); err != platform::kInputOk) {
    platform::messageBox("Shit", kCaption);
    return err;
  }
  mouse.directInput = true;
  if (int err = platform::inputCreateDevice(); err != platform::kInputOk) return err;
  mouse.mouseDevice = true;
  if (int err = platform::inputSetDataFormat(); err != platform::kInputOk) return err;
  if (int err = platform::inputSetCooperative(); err != platform::kInputOk) return err;
  return 0;
}

int acquireMouse() {
  if (!mouse.mouseDevice) return 1;
  if (int err = platform::inputAcquire(); err != platform::kInputOk) {
    platform::messageBox("Error Initializing DirectInput", kCaption);
    return err;
  }
  return 0;
}

int readMouse() {
  if (!mouse.mouseDevice) return 0;
  platform::MouseReading reading;
  int err;
  while ((err = platform::inputRead(reading)) == platform::kInputLost) {
    err = platform::inputAcquire();
    if (err != platform::kInputOk) break;
  }
  if (err != platform::kInputOk) {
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
  return 0;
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
