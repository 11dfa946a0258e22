#include "app/frame.h"

#include "app/net_game.h"
#include "game/effects.h"
#include "game/levels.h"
#include "game/marks.h"
#include "game/match.h"
#include "game/moves.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "io/mouse.h"
#include "io/sound.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/help_page.h"
#include "ui/notice.h"
#include "ui/panel.h"
#include "ui/text.h"

FrameState frame;

void resetFrame() { frame = FrameState{}; }

void queueGameKey(const GameKey& key) {
  if (frame.keyCount < kKeyQueueSize) frame.keys[frame.keyCount++] = key;
}

namespace {

// The words of the switches, in the game's language.
const char* switchWord(bool music, bool on) {
  if (words.language == Language::English) {
    if (music) return on ? "MUSIC ON" : "MUSIC OFF";
    return on ? "SOUNDS ON" : "SOUNDS OFF";
  }
  if (music) return on ? "MUSIK AN" : "MUSIK AUS";
  return on ? "GERAEUSCHE AN" : "GERAEUSCHE AUS";
}

// A recording that could not be written is said on the screen once, when it happens.
void showRecordingFailure() {
  if (frame.recordingFailureShown) return;
  const char* reason = platform::recordingFailure();
  if (reason == nullptr) return;
  frame.recordingFailureShown = true;
  char line[90];
  const char* head = words.language == Language::English ? "THE RECORDING COULD NOT BE WRITTEN: "
                                                          : "AUFNAHME NICHT GESCHRIEBEN: ";
  int n = 0;
  for (const char* part : {head, reason}) {
    for (; *part != '\0' && n < static_cast<int>(sizeof line) - 1; ++part) line[n++] = *part;
  }
  line[n] = '\0';
  showNotice(line, kFailureNoticeTicks);
}

// The keys of the game beyond Escape: 1 to the top level choose the level between games,
// H asks for a hint, Backspace takes a move back, F1 shows the help, M and S switch the music
// and the sounds. While the help is shown, any key closes it and does nothing else. Any other
// key does nothing.
void actOnKeys() {
  for (int i = 0; i < frame.keyCount; ++i) {
    const GameKey& k = frame.keys[i];
    if (help.shown) {
      closeHelp();
      continue;
    }
    if (k.alt || netKey(k.key)) continue;
    if (k.key == platform::kKeyF1) {
      openHelp();
    } else if (k.key == 'M') {
      showNotice(switchWord(true, switchMusic()), kNoticeTicks);
    } else if (k.key == 'S') {
      showNotice(switchWord(false, switchEffects()), kNoticeTicks);
    } else if (k.key >= '1' && k.key <= '9') {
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
      showRecordingFailure();
      noticeTick();
      // While the help is shown the game waits: a key or a click closes it, and the game goes
      // on in the next tick. The glass ball's scroller beside it types on.
      const bool helpBefore = help.shown;
      // The other side's changes wait with the rest of the game while the help is shown.
      if (!helpBefore) netTick();
      if (!helpBefore) thinkTick();
      actOnKeys();
      if (helpBefore && help.shown && (mouse.clickPending || mouse.rightButtonDown)) closeHelp();
      const bool waiting = helpBefore || help.shown;
      if (scrollElapsed > kScrollMs) {
        scrollerTick();
        frame.lastScrollTime = platform::clockMs();
      }
      if (!waiting) {
        flashTick();
        // Also once the game is decided: the counts then include the filled squares, and the
        // final score stands under the result.
        if (game.gameRunning || game.gameOver) {
          drawNumber(game.players[1].pieces, 58, 128);
          drawNumber(game.players[2].pieces, 164, 128);
        }
        if (!effects.jumpInFlight) {
          panelHover();
          if (game.gameRunning) {
            netMoveInput();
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
      }
      drawHand();
    }
    unlockBackBuffer();
    flipPages();
  }
  mouse.clickPending = false;
  endTurn();
}
