#include "app/app.h"

#include "app/frame.h"
#include "game/board.h"
#include "game/computer.h"
#include "game/effects.h"
#include "game/levels.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "io/sound.h"
#include "platform/platform.h"
#include "ui/drawing.h"
#include "ui/panel.h"
#include "ui/text.h"

AppState app;

void resetProgramState() {
  app = AppState{};
  resetFrame();
  resetDisplay();
  resetCursor();
  resetGame();
  resetEffects();
  resetComputer();
  resetPanel();
  resetDrawing();
  resetText();
  resetMouse();
  resetSound();
  resetLanguage();
  resetLevels();
}

// ---- message queue ----------------------------------------------------------------

void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (app.queueCount == kQueueSize) return;  // a full queue drops the message
  app.queue[(app.queueHead + app.queueCount) % kQueueSize] = Message{message, wParam, lParam};
  ++app.queueCount;
}

void postQuitMessage(int exitCode) {
  app.quitPosted = true;
  app.quitCode = exitCode;
}

bool peekMessage(Message& out) {
  platform::Event event;
  while (platform::pollEvent(event)) {
    if (event.kind == platform::EventKind::KeyDown) {
      postMessage(kMsgKeyDown, static_cast<uintptr_t>(event.key), event.alt ? 1 : 0);
    } else if (event.kind == platform::EventKind::CloseRequest) {
      postMessage(kMsgClose, 0, 0);
    }
  }
  if (app.queueCount > 0) {
    out = app.queue[app.queueHead];
    app.queueHead = (app.queueHead + 1) % kQueueSize;
    --app.queueCount;
    return true;
  }
  if (app.quitPosted) {
    // The quit message comes once the queue holds nothing else.
    app.quitPosted = false;
    out = Message{kMsgQuit, static_cast<uintptr_t>(app.quitCode), 0};
    return true;
  }
  return false;
}

void dispatchMessage(const Message& msg) { windowProcedure(msg); }

void destroyWindow() {
  if (!app.mainWindow) return;
  platform::destroyWindow();
  app.mainWindow = false;
  windowProcedure(Message{kMsgDestroy, 0, 0});
}

intptr_t defWindowProcedure(const Message& msg) {
  if (msg.message == kMsgClose) destroyWindow();
  return 0;
}

intptr_t windowProcedure(const Message& msg) {
  if (msg.message == kMsgDestroy) {
    releaseDisplay();
    postQuitMessage(0);
  } else if (msg.message == kMsgKeyDown && msg.wParam == platform::kKeyEscape) {
    postMessage(kMsgClose, 0, 0);
  } else if (msg.message == kMsgKeyDown && app.keyCount < kKeyQueueSize) {
    // The game's other keys draw, so they wait for the tick's lock of the screen.
    app.keys[app.keyCount++] = GameKey{static_cast<int>(msg.wParam), msg.lParam != 0};
  }
  return defWindowProcedure(msg);
}

// ---- start-up -----------------------------------------------------------------------

bool failStartup(const char* message) {
  releaseDisplay();
  platform::debugOutput(message);
  destroyWindow();
  return false;
}

bool initApp() {
  allocateBuffers();
  if (!platform::createWindow("Surface", "Zolbax")) return false;
  app.mainWindow = true;
  platform::showWindow();
  if (const char* failedStep = setUpDisplay()) return failStartup(failedStep);
  detectPixelLayout();
  platform::changeDirectory("data");
  loadPictures();
  resetCursor();
  for (GrowEffect& grow : effects.grows) grow.frames = 0;
  for (FlipEffect& flip : effects.flips) flip.frames = 0;
  game.gameRunning = 0;
  game.boardCols = 6;
  game.boardRows = 6;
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
  return true;
}

// ---- main loop ----------------------------------------------------------------------

bool mainLoopPass() {
  if (app.done) return false;
  if (panel.quitRequested) app.done = true;
  Message msg;
  while (peekMessage(msg)) {
    app.lastMessage = msg;
    if (msg.message == kMsgQuit) {
      app.done = true;
      break;
    }
    dispatchMessage(msg);
  }
  if (!app.done) frameStep();
  return !app.done;
}

uint32_t msUntilNextTick() {
  const uint32_t elapsed = platform::clockMs() - frame.lastTickTime;
  return elapsed > kTickMs ? 0 : kTickMs + 1 - elapsed;
}

void shutdownApp() {
  stopThinking();
  closeMouse();
  stopSound();
}

int exitStatus() {
  // Leaving through the quit button ends with 0, like leaving with Escape.
  if (panel.quitRequested) return 0;
  return static_cast<int>(app.lastMessage.wParam);
}

int winMain() {
  if (!initApp()) return 0;
  while (mainLoopPass()) {
#ifndef ZOLBAX_SPIN_LOOP
    // Nothing to do until the next tick or the next event: sleep instead of spinning.
    if (app.queueCount == 0 && !app.quitPosted) platform::waitForEvent(msUntilNextTick());
#endif
  }
  shutdownApp();
  return exitStatus();
}
