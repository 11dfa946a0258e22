/*
 * Starts the program, runs it pass by pass and shuts it down. Closing travels through flags in app
 * within a single pass: takeEvents sets closeRequested, destroyWindow answers with quitPosted, and
 * mainLoopPass turns that into done, so no frame step runs once the window is gone. The panel's
 * quit request sets done directly instead and leaves the window standing.
 */
#include "app/app.h"

#include "app/frame.h"
#include "app/net_game.h"
#include "game/levels.h"
#include "game/marks.h"
#include "game/match.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "io/sound.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/help_page.h"
#include "ui/notice.h"
#include "ui/panel.h"
#include "ui/text.h"

// Each thread has its own copy, so start-up, loop and shutdown must run on one thread to see the
// same flags.
thread_local AppState app;

void resetProgramState() {
  app = AppState{};
  resetFrame();
  resetDisplay();
  resetCursor();
  resetGame();
  resetEffects();
  resetPanel();
  resetDrawing();
  resetText();
  resetMouse();
  resetSound();
  resetLanguage();
  resetLevels();
  resetMarks();
  resetHelp();
  resetNotice();
  resetNetGame();
}

// ---- events -----------------------------------------------------------------------

namespace {

// Takes every event the platform has waiting: Escape and the close request mark the window for
// closing, the game's other keys wait for the tick (they draw, so they need its lock of the
// screen).
void takeEvents() {
  platform::Event event;
  // Empties the queue; events that are neither a close request nor a key press are dropped here.
  while (platform::pollEvent(event)) {
    if (event.kind == platform::EventKind::CloseRequest ||
        (event.kind == platform::EventKind::KeyDown && event.key == platform::kKeyEscape)) {
      app.closeRequested = true;
    } else if (event.kind == platform::EventKind::KeyDown) {
      queueGameKey(GameKey{event.key, event.alt});
    }
  }
}

}  // namespace

void destroyWindow() {
  if (!app.mainWindow) return;
  platform::destroyWindow();
  app.mainWindow = false;
  releaseDisplay();
  app.quitPosted = true;
  app.quitCode = 0;
}

// ---- start-up -----------------------------------------------------------------------

bool failStartup(const char* message) {
  // destroyWindow releases the display again while the window exists, so releaseDisplay must bear
  // a second call.
  releaseDisplay();
  platform::debugOutput(message);
  destroyWindow();
  return false;
}

bool initApp() {
  allocateBuffers();
  if (!platform::createWindow("Surface", "Zolbax")) return false;
  // Set before the display set-up, because destroyWindow does nothing without it and a failed
  // set-up could not close the window.
  app.mainWindow = true;
  platform::showWindow();
  if (const char* failedStep = setUpDisplay()) return failStartup(failedStep);
  detectPixelLayout();
  platform::changeDirectory("data");
  loadPictures();
  resetCursor();
  for (GrowEffect& grow : effects.grows) grow.frames = 0;
  for (FlipEffect& flip : effects.flips) flip.frames = 0;
  stopGame(false);
  setBoardSize(6, 6);
  initHotspots();
  game.players[1].red = 13;
  game.players[1].green = 2;
  game.players[1].blue = 2;
  game.players[2].red = 0;
  game.players[2].green = 0;
  game.players[2].blue = 6;
  buildTextPages();
  openMouse();
  acquireMouse();
  startSound();
  prepareThinking();
  startNetGame();
  return true;
}

// ---- main loop ----------------------------------------------------------------------

bool mainLoopPass() {
  if (app.done) return false;
  // The waiting events are still taken in this pass, but the frame step is skipped.
  if (panel.quitRequested) app.done = true;
  takeEvents();
  if (app.closeRequested) {
    app.closeRequested = false;
    destroyWindow();
  }
  // Must come after the close request is handled: tested earlier, it would let one more frameStep
  // run without a window.
  if (app.quitPosted) {
    app.quitPosted = false;
    app.exitCode = app.quitCode;
    app.done = true;
  }
  if (!app.done) frameStep();
  return !app.done;
}

// A tick needs more than kTickMs to have passed, hence the 1 added: 10 ms after a tick this gives
// 16, and after exactly 25 ms it gives 1, not 0.
uint32_t msUntilNextTick() {
  const uint32_t elapsed = platform::clockMs() - frame.lastTickTime;
  return elapsed > kTickMs ? 0 : kTickMs + 1 - elapsed;
}

void shutdownApp() {
  stopThinking();
  stopNetGame();
  closeMouse();
  stopSound();
}

int exitStatus() {
  // Leaving through the quit button ends with 0, like leaving with Escape.
  if (panel.quitRequested) return 0;
  return app.exitCode;
}

int winMain() {
  if (!initApp()) return 0;
  while (mainLoopPass()) {
#ifndef ZOLBAX_SPIN_LOOP
    // Nothing to do until the next tick or the next event: sleep instead of spinning.
    platform::waitForEvent(msUntilNextTick());
#endif
  }
  shutdownApp();
  return exitStatus();
}
