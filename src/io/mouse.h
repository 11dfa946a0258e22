// The mouse: read once per tick as relative movement and button states; moves the cursor
// within the screen and turns each release of the left button into one click.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int32_t kCursorMaxX = 1014;
constexpr int32_t kCursorMaxY = 758;

struct MouseState {
  bool directInput = false;  // the input object exists
  bool mouseDevice = false;  // the mouse device exists
  int32_t mouseDX = 0, mouseDY = 0;
  uint8_t leftButtonDown = 0;
  uint8_t rightButtonDown = 0;
  int32_t cursorX = 512, cursorY = 384;
  bool leftHeld = false;
  bool clickPending = false;
};
extern thread_local MouseState mouse;
void resetMouse();

// Opens the device; the step that failed, if one did ("Shit" in a box when it was the first).
platform::Failure openMouse();
// Ok, or what the acquisition found (a box says it failed); NotAcquired when there is no device.
platform::InputResult acquireMouse();
// Ok, or what the read (or the acquisition after lost input) found.
platform::InputResult readMouse();
void moveCursor();
void pauseWhileRightArrow();
int closeMouse();
