// The program's shell: start-up in its fixed order, the message queue and window
// procedure, the main loop and shutdown.
#pragma once

#include <cstdint>

struct AppState {
  bool mainWindow = false;  // the window exists
  bool done = false;
  // Escape or the window's close request came: the window closes in this pass. A flag, not a
  // place in a queue, so that no number of other events can push it out.
  bool closeRequested = false;
  // The window is gone: the loop ends once this pass has taken every waiting event.
  bool quitPosted = false;
  int quitCode = 0;
  int exitCode = 0;  // the quit's code once the loop has ended through it
};
extern thread_local AppState app;

// Puts the whole program back to "just started": every subsystem's state, not the platform.
void resetProgramState();

// Prepares everything in order. False when start-up failed and the program ends with 0.
bool initApp();
// Ends a failed display set-up: releases the display, reports `message` to the debugger
// output and destroys the window. Returns false.
bool failStartup(const char* message);

// One pass of the main loop: the quit test, every waiting event (Escape and the close request
// close the window; the game's other keys wait for the tick) and, if the loop goes on, the
// frame step. False once the loop is done.
bool mainLoopPass();
// Milliseconds until the next tick is due (0 when it is due now).
uint32_t msUntilNextTick();
// Closes the mouse, frees the music and closes the sound library.
void shutdownApp();
// The exit status of a loop that has ended.
int exitStatus();
// The whole program: start-up, loop, shutdown. Returns the exit status.
int winMain();

// Closes the window: releases the display, removes the window and ends the loop after this
// pass. Safe to call twice.
void destroyWindow();
