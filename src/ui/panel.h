// The control panel: fifteen button rectangles, the glass ball's two areas, hover glow
// and the actions of left clicks and the held right button.
#pragma once

#include <cstdint>

#include "gfx/layout.h"

struct Hotspot {
  int32_t left = 0, right = 0, top = 0, bottom = 0;  // all inclusive
};

using layout::ButtonId;
using enum layout::ButtonId;  // the button names: Start, Quit, Red1, ...
constexpr int kHotspotCount = layout::kButtonCount;

struct PanelState {
  Hotspot hotspots[kHotspotCount];
  uint8_t ballLit = 0;
  uint8_t quitRequested = 0;
  uint8_t rightWasDown = 0;  // the right button in the tick before (for its presses)
  // Acts on a button under the local mouse instead of pressButton (left) and lowerButton
  // (right) when set: the network game lets the local player change only what is theirs.
  void (*localPress)(int32_t id, bool lower) = nullptr;
};
extern PanelState panel;
void resetPanel();

void setHotspot(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Fills the hotspot table from the screen's layout and copies the stone picture's colours into both stone tables.
void initHotspots();
void panelHover();
void dispatchLeftClick();
void dispatchRightButton();
// A press of the right button on the computer's face while no game runs steps the computer's
// level (1, 2, ... the top level, then 1 again) and shows it beside the face.
void stepLevelByMouse();
void pressButton(int32_t id);
void lowerButton(int32_t id);
void drawGlow(int32_t item);
void clearGlows();
