// The glass ball's text display: two pages typed character by character with a running
// and blinking block, scrolling after twenty lines.
#pragma once

#include <cstdint>

constexpr int kPageLines = 200;
constexpr int kLineBytes = 21;

struct TextPage {
  char lines[kPageLines][kLineBytes];
};

struct TextState {
  TextPage rulesPage{};
  TextPage infoPage{};
  TextPage displayPage{};
  uint8_t rulesShown = 0;
  int32_t scrollLine = 0, scrollCol = 0;
  int32_t penX = 0, penY = 0;
  uint8_t lineDone = 0;
  int32_t blinkCount = 0;
};
extern thread_local TextState text;
void resetText();

void buildTextPages();
void selectTextPage(bool rules);
void scrollerTick();
void drawGlassText(const char* line, int32_t x, int32_t y);
// Copies the shown page (rules or information) into the display page.
void copyShownPage();
