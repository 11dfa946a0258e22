#include "ui/text.h"

TextState text;

void resetText() { text = TextState{}; }

void buildTextPages() {
  text.scrollCol = 0;
  text.scrollLine = 0;
  text.penX = 25;
  text.penY = 430;
}
void selectTextPage(bool) {}
void scrollerTick() {}
void drawGlassText(const char*, int32_t, int32_t) {}
void copyShownPage() {}
