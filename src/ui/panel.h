// The control panel: fifteen button rectangles, the glass ball's two areas, hover glow
// and the actions of left clicks and the held right button.
#pragma once

#include <cstdint>

struct Hotspot {
  int32_t left = 0, right = 0, top = 0, bottom = 0;  // all inclusive
};

enum ButtonId : int32_t {
  ColsDown = 0, ColsUp = 1, RowsDown = 2, RowsUp = 3, Start = 4, Stop = 5, Quit = 6,
  Red1 = 7, Green1 = 8, Blue1 = 9, Red2 = 10, Green2 = 11, Blue2 = 12,
  TwoHumans = 13, VersusComputer = 14, ShowRules = 20, ShowInfo = 21,
};
constexpr int kHotspotCount = 15;

struct PanelState {
  Hotspot hotspots[kHotspotCount];
  uint8_t ballLit = 0;
  uint8_t quitRequested = 0;
};
extern PanelState panel;
void resetPanel();

void setHotspot(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom);
// Fills the hotspot table and copies the stone picture's colours into both stone tables.
void initHotspots();
void panelHover();
void dispatchLeftClick();
void dispatchRightButton();
void pressButton(int32_t id);
void lowerButton(int32_t id);
void drawGlow(int32_t item);
void clearGlows();
