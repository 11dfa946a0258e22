// Recording a session: what the game saw of the machine, written as a zolbax-replay script
// that runs the game through the same passes of its main loop with the same clock, mouse
// readings, lost input, Escape and Right-arrow polls, so that the replay ends exactly where
// the real session ended.
//
// The recorder only translates; it knows nothing of SDL. The SDL backend reports each call
// the game makes and its result, and writes out the text the recorder produces.
//
// While recording, the game's clock is the script's clock: it is read once when a pass of the
// main loop begins (its first poll of the message queue after the clock was read or a wait
// ended), stays the same for the whole pass, and moves on by 1 ms for each poll of the
// Right-arrow pause that reads the key as held, exactly as the replay's clock does.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace recorder {

class Recorder {
 public:
  // ---- start-up, before the first pass
  // An option the game was started with, with its value ("--lang en").
  void option(const std::string& words);
  // A set-up step of the window, display or mouse failed: "window", "display-create", ...
  // (the names of the replay's `fail` commands).
  void setupFailure(const char* what);
  // A set-up line of the replay's own ("net-script host").
  void setupLine(const std::string& line);
  // The version the sound layer reported.
  void soundVersion(float version);
  // The sound layer did not start; the game reads `code` as its last error.
  void soundInitFailure(int code);

  // ---- the main loop
  // A poll of the message queue, `now` being the real clock.
  void eventPolled(uint32_t now);
  // An event handed to the game: a key (Escape unless told otherwise, with or without Alt),
  // or the window's close request.
  void gameEvent(bool closeRequest, int key = platform::kKeyEscape, bool alt = false);
  // The clock as the game sees it, given the real clock `now`.
  uint32_t clockRead(uint32_t now);
  // How long to really sleep for a wait of `ms` that the game computed from its clock.
  uint32_t realWait(uint32_t ms, uint32_t now);
  // A mouse read: its result and, when it succeeded, the motion and the two buttons.
  void mouseRead(int result, int32_t dx, int32_t dy, bool left, bool right);
  // An acquisition of the mouse and its result.
  void mouseAcquire(int result);
  // A lock of the back buffer and whether it worked.
  void lockResult(bool ok);
  // A poll of the Right-arrow key in the pause.
  void rightArrowPoll(bool held);
  // A line of the game's own for the pass under way ("peer move 2 3 3 4 ..."), written before
  // the pass's step.
  void scriptLine(const std::string& line);
  // The program ends: the pass under way is written out.
  void finish(uint32_t now);

  // The script text produced so far and not yet taken (whole lines only).
  std::string take();

 private:
  void note(const std::string& text);
  void openPass(uint32_t now);
  void closePass();
  void startClock(uint32_t now);

  std::string out_;
  std::string header_;   // set-up commands, written before the first step
  std::string pass_;     // commands for the pass under way, written before its step
  bool haveClock_ = false;
  bool passOpen_ = false;
  bool finished_ = false;
  bool boundary_ = false;  // the clock was read (or a wait ended) since the last poll
  long long passes_ = 0;
  uint32_t clock_ = 0;     // the script's clock now
  uint32_t advance_ = 0;   // how far the pass under way moved the clock on before its step
  int arrowHeld_ = 0;      // held polls of the Right-arrow key in the pass under way

  // What the replay's machine will do, as the commands written so far leave it.
  bool acquired_ = false;
  bool failAcquire_ = false;      // `fail acquire` in force
  bool failInputAcquire_ = false; // `fail input-acquire` (every acquisition fails)
  bool failLock_ = false;
  bool left_ = false, right_ = false;
};

}  // namespace recorder
