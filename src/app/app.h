// The program's shell: start-up in its fixed order, the message queue and window
// procedure, the main loop and shutdown.
#pragma once

#include <cstdint>

enum MessageId : uint32_t {
  kMsgNull = 0x0000,
  kMsgDestroy = 0x0002,
  kMsgClose = 0x0010,
  kMsgQuit = 0x0012,
  kMsgKeyDown = 0x0100,
};

struct Message {
  uint32_t message = kMsgNull;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

constexpr int kQueueSize = 64;
constexpr int kKeyQueueSize = 16;

// A key for the game, kept until the next tick acts on it.
struct GameKey {
  int key = 0;
  bool alt = false;
};

struct AppState {
  bool mainWindow = false;  // the window exists
  bool done = false;
  Message lastMessage;
  // The thread's message queue: posted messages in order, then the quit message.
  Message queue[kQueueSize];
  int queueHead = 0, queueCount = 0;
  bool quitPosted = false;
  int quitCode = 0;
  // Keys other than Escape, in order, for the next tick (a full queue drops a key).
  GameKey keys[kKeyQueueSize];
  int keyCount = 0;
};
extern AppState app;

// Puts the whole program back to "just started": every subsystem's state, not the platform.
void resetProgramState();

// Prepares everything in order. False when start-up failed and the program ends with 0.
bool initApp();
// Ends a failed display set-up: releases the display, reports `message` to the debugger
// output and destroys the window. Returns false.
bool failStartup(const char* message);

// One pass of the main loop: the quit test, the drain of the message queue and, if the
// loop goes on, the frame step. False once the loop is done.
bool mainLoopPass();
// Milliseconds until the next tick is due (0 when it is due now).
uint32_t msUntilNextTick();
// Closes the mouse, frees the music and closes the sound library.
void shutdownApp();
// The exit status of a loop that has ended.
int exitStatus();
// The whole program: start-up, loop, shutdown. Returns the exit status.
int winMain();

// Win32-style message handling, used by the loop and the window procedure.
bool peekMessage(Message& out);
void postMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void postQuitMessage(int exitCode);
void dispatchMessage(const Message& msg);
intptr_t windowProcedure(const Message& msg);
intptr_t defWindowProcedure(const Message& msg);
void destroyWindow();
