#include "ui/panel.h"

#include <cstring>

#include "gfx/pcx.h"

PanelState panel;

void resetPanel() { panel = PanelState{}; }

void setHotspot(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  panel.hotspots[id] = Hotspot{left, right, top, bottom};
}

void initHotspots() {
  setHotspot(ColsDown, 48, 162, 64, 175);
  setHotspot(ColsUp, 99, 162, 116, 175);
  setHotspot(RowsDown, 32, 178, 46, 187);
  setHotspot(RowsUp, 31, 212, 45, 224);
  setHotspot(Start, 153, 160, 205, 178);
  setHotspot(Stop, 153, 188, 205, 206);
  setHotspot(Quit, 153, 216, 205, 234);
  setHotspot(Red1, 108, 58, 122, 72);
  setHotspot(Green1, 107, 75, 124, 90);
  setHotspot(Blue1, 109, 92, 121, 107);
  setHotspot(Red2, 214, 57, 228, 71);
  setHotspot(Green2, 213, 74, 230, 89);
  setHotspot(Blue2, 215, 91, 227, 106);
  setHotspot(TwoHumans, 962, 331, 1017, 435);
  setHotspot(VersusComputer, 962, 489, 1017, 587);
  for (int player = 1; player <= 2; ++player) {
    std::memcpy(pictures.stoneColours[player], pictures.stoneImage.colours, 256 * sizeof(Pixel16));
  }
}

// Hover, glow and the button actions come with the control panel.
void panelHover() {}
void dispatchLeftClick() {}
void dispatchRightButton() {}
void pressButton(int32_t) {}
void lowerButton(int32_t) {}
void drawGlow(int32_t) {}
void clearGlows() {}
