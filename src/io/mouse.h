// The mouse: read once per tick as relative movement and button states; moves the cursor
// within the screen and turns each release of the left button into one click.
#pragma once

#include <cstdint>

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

// Each returns 0 on success or the error code of the failing call.
int openMouse();
int acquireMouse();  // 1 when there is no device
int readMouse();
void moveCursor();
void pauseWhileRightArrow();
int closeMouse();
