/*
 * Turns the cursor position and the mouse buttons into glows, button presses and colour steps.
 * initHotspots has to run first, with the stone picture loaded, because the hit tests read the
 * rectangles it stores in panel. panelHover then makes one pass: it lights what lies under the
 * cursor, handles the ball's two plates and calls the dispatchers. These give each button hit to
 * panel.localPress when that is set, otherwise to pressButton or lowerButton, which change the
 * game and redraw.
 */
#include "ui/panel.h"

#include <cstring>

#include "game/levels.h"
#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "ui/drawing.h"
#include "ui/text.h"

thread_local PanelState panel;

void resetPanel() { panel = PanelState{}; }

// Takes left, top, right, bottom, while Hotspot stores left, right, top, bottom. The id is not
// checked and must be below kHotspotCount.
void setHotspot(int32_t id, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  panel.hotspots[id] = Hotspot{left, right, top, bottom};
}

void initHotspots() {
  for (int32_t id = 0; id < kHotspotCount; ++id) {
    const layout::ButtonRect& b = layout::kButtons[id];
    setHotspot(id, b.left, b.top, b.right, b.bottom);
  }
  // buildStoneColours writes only entries 1 to 254 of a player's table, so entries 0 and 255 get
  // their colours here.
  for (int player = 1; player <= 2; ++player) {
    std::memcpy(pictures.stoneColours[player], pictures.stoneImage.colours, 256 * sizeof(Pixel16));
  }
}

namespace {

using layout::GlowRect;
using layout::kBallTop;
using layout::kGlowItems;
using layout::kGlows;
// A colour button raises its channel by one step, at most to this.
constexpr int kMaxColourStep = 15;


// All four edges belong to the button: left 10 and right 19 cover ten columns.
bool cursorInside(const Hotspot& h) {
  return h.left <= mouse.cursorX && mouse.cursorX <= h.right && h.top <= mouse.cursorY &&
         mouse.cursorY <= h.bottom;
}

// The ball's area code under the cursor; only asked inside the ball's test window.
uint8_t ballAreaAtCursor() {
  // The ball stands at screen column 0, so only the row needs shifting. Outside the ball's window
  // the index could leave the picture.
  const IndexedImage& areas = pictures.glassRegionImage.image;
  return areas.pixels[(mouse.cursorY - kBallTop) * areas.width + mouse.cursorX];
}

void drawGlassGlow(int32_t srcX, int32_t width) {
  const Picture& glow = pictures.glassGlowImage;
  blitKeyed(srcX, 0, width, layout::kBallHeight, srcX, kBallTop, glow.image.pixels, glow.colours, glow.image.width,
            0);
}

// The colour buttons: which player and which of the three colour steps.
int32_t& stepOf(int32_t id) {
  PlayerRecord& p = game.players[id <= Blue1 ? 1 : 2];
  // Needs the ids in the unbroken order Red1, Green1, Blue1, Red2, Green2, Blue2: Green2 is Red1 +
  // 4, and 4 % 3 = 1 picks green.
  const int channel = (id - Red1) % 3;
  return channel == 0 ? p.red : (channel == 1 ? p.green : p.blue);
}
int32_t playerOf(int32_t id) { return id <= Blue1 ? 1 : 2; }

void chooseOpponent(Opponent opponent) {
  // Choosing the current opponent again must not reset the board.
  if (game.opponent == opponent) return;
  eraseCursor();
  setOpponent(opponent);
  resetBoard();
  captureUnderCursor();
}

}  // namespace

void panelHover() {
  bool glowFound = false;
  // The item number indexes both the hotspots and kGlows, so the two tables must agree in their
  // first kGlowItems entries. The first hit wins.
  for (int item = 0; item < kGlowItems; ++item) {
    if (cursorInside(panel.hotspots[item])) {
      drawGlow(item);
      glowFound = true;
      break;
    }
  }

  bool ballHovered = false;
  if (mouse.cursorX > layout::kBallMaskLeft && mouse.cursorX < layout::kBallMaskRight &&
      mouse.cursorY > layout::kBallMaskTop && mouse.cursorY < layout::kBallMaskBottom && ballAreaAtCursor() != 0) {
    ballHovered = true;
    panel.ballLit = 1;
    eraseCursor();
    if (ballAreaAtCursor() == 1) {
      drawGlassGlow(layout::kBallPlates[0].left, layout::kBallPlates[0].width);
      if (mouse.clickPending) pressButton(ShowRules);
    }
    // Asked again: the click above may have redrawn the ball, never the mask.
    if (ballAreaAtCursor() == 2) {
      drawGlassGlow(layout::kBallPlates[1].left, layout::kBallPlates[1].width);
      if (mouse.clickPending) pressButton(ShowInfo);
    }
    captureUnderCursor();
  }

  // ballLit remembers the lit ball, so the plain one is redrawn once after the cursor leaves and
  // not in every pass.
  if (!ballHovered && panel.ballLit) {
    eraseCursor();
    const Picture& ball = pictures.glassBallImage;
    blitKeyed(0, 0, layout::kBallWidth, layout::kBallHeight, 0, kBallTop, ball.image.pixels, ball.colours, ball.image.width, 0);
    captureUnderCursor();
    panel.ballLit = 0;
  }

  if (!glowFound) clearGlows();
  if (mouse.clickPending) dispatchLeftClick();
  if (mouse.rightButtonDown) dispatchRightButton();
  stepLevelByMouse();
}

void stepLevelByMouse() {
  const bool pressed = mouse.rightButtonDown && !panel.rightWasDown;
  // Stored before the tests below, so a button already held when the cursor reaches the face does
  // not count as a new press.
  panel.rightWasDown = mouse.rightButtonDown ? 1 : 0;
  if (!pressed || game.gameRunning || !cursorInside(panel.hotspots[VersusComputer])) return;
  if (!stepLevel()) return;
  eraseCursor();
  drawLevelChange(game.opponent);
  captureUnderCursor();
}

void dispatchLeftClick() {
  for (int32_t id = 0; id < kHotspotCount; ++id) {
    // The search goes on after a hit: where hotspots overlap, each one gets the click.
    if (!cursorInside(panel.hotspots[id])) continue;
    if (panel.localPress) panel.localPress(id, false); else pressButton(id);
  }
}

void dispatchRightButton() {
  for (int32_t id = Red1; id <= Blue2; ++id) {
    if (!cursorInside(panel.hotspots[id])) continue;
    // The flag tells localPress which mouse button it was: true for the right, false for the left.
    if (panel.localPress) panel.localPress(id, true); else lowerButton(id);
  }
}

void pressButton(int32_t id) {
  if (!game.gameRunning) {
    switch (id) {
      case ColsDown:
        // The first argument picks columns or rows, the second up or down. The size changes first,
        // as resetBoard draws from the stored size.
        stepBoardSize(true, false);
        resetBoard();
        break;
      case ColsUp:
        stepBoardSize(true, true);
        resetBoard();
        break;
      case RowsDown:
        stepBoardSize(false, false);
        resetBoard();
        break;
      case RowsUp:
        stepBoardSize(false, true);
        resetBoard();
        break;
      case Start:
        startGame();
        resetBoard();
        break;
      case Stop:
        stopGame(true);
        break;
      case Quit:
        panel.quitRequested = 1;
        break;
      case Red1: case Green1: case Blue1: case Red2: case Green2: case Blue2: {
        int32_t& step = stepOf(id);
        // Step 14 becomes 15 and 15 stays. buildStoneColours adds 8 per step, so the most it adds
        // to a channel is 120.
        if (step < kMaxColourStep) step += 1;
        // Rebuilt even at the limit: the preview stone is drawn again either way.
        buildStoneColours(playerOf(id));
        break;
      }
      case TwoHumans:
        chooseOpponent(Opponent::Human);
        break;
      case VersusComputer:
        chooseOpponent(Opponent::Computer);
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
  if (id == Stop) stopGame(false);
}

void lowerButton(int32_t id) {
  // The range test matters because stepOf would map any other id to some player's colour step as
  // well.
  if (game.gameRunning || id < Red1 || id > Blue2) return;
  int32_t& step = stepOf(id);
  if (step > 0) step -= 1;
  buildStoneColours(playerOf(id));
}

void drawGlow(int32_t item) {
  eraseCursor();
  // An item outside the table draws nothing, but the cursor is still erased and captured again.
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
