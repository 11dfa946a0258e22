#include "ui/panel.h"

#include <cstring>

#include "game/board.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "ui/drawing.h"
#include "ui/text.h"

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

namespace {

constexpr int kGlowItems = 7;
constexpr int kMaxLevel = 15;

// Where each glow item comes from in the glow picture and where it lies on the screen.
struct GlowRect {
  int32_t srcX, srcY, width, height, screenX, screenY;
};
constexpr GlowRect kGlows[kGlowItems] = {
    {0, 38, 10, 3, 51, 169},  {0, 28, 11, 10, 103, 164}, {0, 38, 10, 3, 34, 182},
    {0, 28, 11, 10, 33, 214}, {0, 0, 39, 10, 160, 164},  {0, 11, 23, 9, 167, 193},
    {0, 20, 25, 8, 165, 222},
};

bool cursorInside(const Hotspot& h) {
  return h.left <= mouse.cursorX && mouse.cursorX <= h.right && h.top <= mouse.cursorY &&
         mouse.cursorY <= h.bottom;
}

// The ball's area code under the cursor; only asked inside the ball's test window.
uint8_t ballAreaAtCursor() {
  const IndexedImage& areas = pictures.glassRegionImage.image;
  return areas.pixels[(mouse.cursorY - kBallTop) * areas.width + mouse.cursorX];
}

void drawGlassGlow(int32_t srcX, int32_t width) {
  const Picture& glow = pictures.glassGlowImage;
  blitKeyed(srcX, 0, width, 90, srcX, kBallTop, glow.image.pixels, glow.colours, glow.image.width,
            0);
}

// The colour buttons: which player and which of the three levels.
int32_t& levelOf(int32_t id) {
  PlayerRecord& p = game.players[id <= Blue1 ? 1 : 2];
  const int channel = (id - Red1) % 3;
  return channel == 0 ? p.red : (channel == 1 ? p.green : p.blue);
}
int32_t playerOf(int32_t id) { return id <= Blue1 ? 1 : 2; }

void chooseOpponent(int32_t mode) {
  if (game.opponentMode == mode) return;
  eraseCursor();
  game.opponentMode = mode;
  game.players[1].wins = 0;
  game.players[2].wins = 0;
  resetBoard();
  captureUnderCursor();
}

}  // namespace

void panelHover() {
  bool glowFound = false;
  for (int item = 0; item < kGlowItems; ++item) {
    if (cursorInside(panel.hotspots[item])) {
      drawGlow(item);
      glowFound = true;
      break;
    }
  }

  bool ballHovered = false;
  if (mouse.cursorX > 10 && mouse.cursorX < 200 && mouse.cursorY > 340 && mouse.cursorY < 430 &&
      ballAreaAtCursor() != 0) {
    ballHovered = true;
    panel.ballLit = 1;
    eraseCursor();
    if (ballAreaAtCursor() == 1) {
      drawGlassGlow(0, 95);
      if (mouse.clickPending) pressButton(ShowRules);
    }
    // Asked again: the click above may have redrawn the ball, never the mask.
    if (ballAreaAtCursor() == 2) {
      drawGlassGlow(138, 52);
      if (mouse.clickPending) pressButton(ShowInfo);
    }
    captureUnderCursor();
  }

  if (!ballHovered && panel.ballLit) {
    eraseCursor();
    const Picture& ball = pictures.glassBallImage;
    blitKeyed(0, 0, 190, 90, 0, kBallTop, ball.image.pixels, ball.colours, ball.image.width, 0);
    captureUnderCursor();
    panel.ballLit = 0;
  }

  if (!glowFound) clearGlows();
  if (mouse.clickPending) dispatchLeftClick();
  if (mouse.rightButtonDown) dispatchRightButton();
}

void dispatchLeftClick() {
  for (int32_t id = 0; id < kHotspotCount; ++id) {
    if (cursorInside(panel.hotspots[id])) pressButton(id);
  }
}

void dispatchRightButton() {
  for (int32_t id = Red1; id <= Blue2; ++id) {
    if (cursorInside(panel.hotspots[id])) lowerButton(id);
  }
}

void pressButton(int32_t id) {
  if (!game.gameRunning) {
    switch (id) {
      case ColsDown:
        if (game.boardCols > kMinBoard) game.boardCols -= 1;
        resetBoard();
        break;
      case ColsUp:
        if (game.boardCols < kMaxBoard) game.boardCols += 1;
        resetBoard();
        break;
      case RowsDown:
        if (game.boardRows > kMinBoard) game.boardRows -= 1;
        resetBoard();
        break;
      case RowsUp:
        if (game.boardRows < kMaxBoard) game.boardRows += 1;
        resetBoard();
        break;
      case Start:
        game.gameRunning = 1;
        game.currentPlayer = 1;
        resetBoard();
        break;
      case Stop:
        game.gameRunning = 0;
        game.gameOver = 0;
        break;
      case Quit:
        panel.quitRequested = 1;
        break;
      case Red1: case Green1: case Blue1: case Red2: case Green2: case Blue2: {
        int32_t& level = levelOf(id);
        if (level < kMaxLevel) level += 1;
        // Rebuilt even at the limit: the preview stone is drawn again either way.
        buildStoneColours(playerOf(id));
        break;
      }
      case TwoHumans:
        chooseOpponent(2);
        break;
      case VersusComputer:
        chooseOpponent(1);
        break;
      case ShowRules:
        selectTextPage(true);
        break;
      case ShowInfo:
        selectTextPage(false);
        break;
      default:
        break;
    }
  }
  // Stop is the one button that acts during a game.
  if (id == Stop) game.gameRunning = 0;
}

void lowerButton(int32_t id) {
  if (game.gameRunning || id < Red1 || id > Blue2) return;
  int32_t& level = levelOf(id);
  if (level > 0) level -= 1;
  buildStoneColours(playerOf(id));
}

void drawGlow(int32_t item) {
  eraseCursor();
  if (item >= 0 && item < kGlowItems) {
    const GlowRect& g = kGlows[item];
    const Picture& glow = pictures.buttonGlowImage;
    blitKeyed(g.srcX, g.srcY, g.width, g.height, g.screenX, g.screenY, glow.image.pixels,
              glow.colours, glow.image.width, 0);
  }
  captureUnderCursor();
}

void clearGlows() {
  eraseCursor();
  // In every tick the hand is over no button: only a glow still shown is put out, so that an
  // idle screen sends nothing new.
  for (const GlowRect& g : kGlows) {
    if (!backgroundShown(g.screenX, g.screenY, g.width, g.height)) {
      restoreBackground(g.screenX, g.screenY, g.width, g.height);
    }
  }
  captureUnderCursor();
}
