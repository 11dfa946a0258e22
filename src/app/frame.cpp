#include "app/frame.h"

#include "game/effects.h"
#include "game/levels.h"
#include "game/match.h"
#include "game/moves.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "io/mouse.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/panel.h"
#include "ui/text.h"

thread_local FrameState frame;

void resetFrame() { frame = FrameState{}; }

void queueGameKey(const GameKey& key) {
  if (frame.keyCount < kKeyQueueSize) frame.keys[frame.keyCount++] = key;
}

namespace {

// The keys of the game beyond Escape: 1 to the top level choose the level between games,
// H asks for a hint, Backspace takes a move back. Any other key does nothing.
void actOnKeys() {
  for (int i = 0; i < frame.keyCount; ++i) {
    const GameKey& k = frame.keys[i];
    if (k.alt) continue;
    if (k.key >= '1' && k.key <= '9') {
      if (chooseLevel(k.key - '0')) {
        eraseCursor();
        drawLevelChange(game.opponent);
        captureUnderCursor();
      }
    } else if (k.key == 'H') {
      askHint();
    } else if (k.key == platform::kKeyBackspace) {
      takeBack();
    }
  }
  frame.keyCount = 0;
}

}  // namespace

void frameStep() {
  const uint32_t elapsed = platform::clockMs() - frame.lastTickTime;
  const uint32_t scrollElapsed = platform::clockMs() - frame.lastScrollTime;
  if (elapsed > kTickMs) {
    frame.lastTickTime = platform::clockMs();
    ++frame.tickCount;
    readMouse();
    moveCursor();
    if (lockBackBuffer()) {
      pauseWhileRightArrow();
      if (!drawing.screenDrawn) {
        chooseDefaultOpponent();
        drawFullScreen();
        captureUnderCursor();
      }
      thinkTick();
      actOnKeys();
      if (scrollElapsed > kScrollMs) {
        scrollerTick();
        frame.lastScrollTime = platform::clockMs();
      }
      // Also once the game is decided: the counts then include the filled squares, and the
      // final score stands under the result.
      if (game.gameRunning || game.gameOver) {
        drawNumber(game.players[1].pieces, 58, 128);
        drawNumber(game.players[2].pieces, 164, 128);
      }
      if (!effects.jumpInFlight) {
        panelHover();
        if (game.gameRunning) {
          handleMoveInput();
          growTick();
          if (effects.flipsActive) {
            flipTick();
          } else {
            checkEndOfGame();
          }
          hintTick();
          if (!game.gameOver && !effects.flipsActive && !anyGrowActive() && isComputersTurn()) {
            computerTurn();
          }
        }
        if (game.gameOver) growTick();
      }
      if (effects.jumpInFlight) jumpTick();
      drawHand();
    }
    unlockBackBuffer();
    flipPages();
  }
  mouse.clickPending = false;
  endTurn();
}
