/*
 * Turns a running session into a replay script, pass by pass. Set-up calls fill header_ until the
 * first pass opens; input and lock calls add to pass_, and closing a pass moves its text to out_,
 * which take empties. A clock read or a wait marks a boundary, and the next event poll then opens
 * a new pass. clock_ holds the script's own time, which can run ahead of the real one. finish has
 * to come before the last take, or the open pass is missing from the text.
 */
#include "platform/sdl/recorder.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace recorder {

namespace {

std::string number(long long v) { return std::to_string(v); }

// The shortest decimal text that reads back as the same float.
std::string decimal(float v) {
  char text[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(text, sizeof text, "%.*f", digits, static_cast<double>(v));
    if (static_cast<float>(std::strtod(text, nullptr)) == v) return text;
  }
  // Nine significant digits are enough to bring back any finite float.
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
  return text;
}

}  // namespace

void Recorder::note(const std::string& text) { pass_ += "# note: " + text + "\n"; }

// The header is written out once, when the first pass closes, so a later option can only be kept
// as a note.
void Recorder::option(const std::string& words) {
  if (passes_ > 0) return note("an option came after start-up: " + words);
  header_ += "option " + words + "\n";
}

void Recorder::setupLine(const std::string& line) {
  if (passes_ > 0) return note("a set-up line came after start-up: " + line);
  header_ += line + "\n";
}

void Recorder::scriptLine(const std::string& line) {
  if (finished_) return;
  pass_ += line + "\n";
}

void Recorder::setupFailure(const char* what) {
  if (passes_ > 0) return note(std::string("set-up step failed after start-up: ") + what);
  header_ += std::string("fail ") + what + "\n";
}

void Recorder::soundVersion(float version) {
  if (version == 3.2f) return;  // what the replay's sound layer reports anyway
  if (passes_ > 0) return note("the sound layer's version was asked after start-up");
  header_ += "sound-version " + decimal(version) + "\n";
}

void Recorder::soundInitFailure(int code) {
  if (passes_ > 0) return note("the sound layer failed to start after start-up");
  header_ += "fail sound-init " + number(code) + "\n";
}

void Recorder::startClock(uint32_t now) {
  haveClock_ = true;
  clock_ = now;
}

void Recorder::eventPolled(uint32_t now) {
  if (finished_) return;
  if (passes_ == 0 || boundary_) openPass(now);
  boundary_ = false;
}

// The signed difference still works when the counter wraps: from 0xFFFFFFF0 to 0x0000000A it is
// 26. The first pass has no advance, as its clock line already gives the time.
void Recorder::openPass(uint32_t now) {
  if (passOpen_) closePass();
  if (!haveClock_) startClock(now);
  advance_ = 0;
  // The clock never goes back: a pause can have moved the script's clock past the real one.
  if (passes_ > 0 && static_cast<int32_t>(now - clock_) > 0) {
    advance_ = now - clock_;
    clock_ = now;
  }
  ++passes_;
  passOpen_ = true;
  arrowHeld_ = 0;
}

void Recorder::closePass() {
  if (passes_ == 1) {
    out_ += "# A session of the game, recorded with --record. Replay it from a directory that\n";
    out_ += "# holds data/ (the game's build folder, or share/zolbax where it is installed):\n";
    out_ += "#   zolbax-replay THIS_FILE\n";
    out_ += "clock " + number(clock_) + "\n";
    out_ += header_;
    header_.clear();
  }
  // The pass's input goes before its tick or step, the line that runs it.
  out_ += pass_;
  pass_.clear();
  if (arrowHeld_ > 0) out_ += "arrow " + number(arrowHeld_) + "\n";
  if (advance_ == 26) {
    out_ += "tick\n";
  } else {
    if (advance_ > 0) out_ += "advance " + number(advance_) + "\n";
    out_ += "step\n";
  }
  passOpen_ = false;
}

void Recorder::gameEvent(bool closeRequest, int key, bool alt) {
  if (finished_) return;
  // The replay has no close request; Escape ends the program the same way, one message
  // sooner, in the same pass.
  if (closeRequest) {
    pass_ += "# the window was asked to close\nescape\n";
    return;
  }
  const char* name = platform::keyName(key);
  if (name == nullptr) return note("a key without a name: " + number(key));
  if (key == platform::kKeyEscape && !alt) {
    pass_ += "escape\n";
  } else {
    pass_ += std::string("key ") + (alt ? "alt+" : "") + name + "\n";
  }
}

// Returns the script's time, not `now`, so the session sees the same clock values that the script
// spells out.
uint32_t Recorder::clockRead(uint32_t now) {
  if (!haveClock_) startClock(now);
  boundary_ = true;
  return clock_;
}

// Measures the wait from clock_: with clock_ at 1000, `ms` 26 and `now` 1010, 16 remain. A clock_
// ahead of `now` lengthens the wait.
uint32_t Recorder::realWait(uint32_t ms, uint32_t now) {
  boundary_ = true;
  const int32_t left = static_cast<int32_t>(clock_ + ms - now);
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

void Recorder::mouseRead(int result, int32_t dx, int32_t dy, bool left, bool right) {
  if (finished_) return;
  if (result == platform::kInputLost) {
    pass_ += "readfail lost\n";
    acquired_ = false;
    return;
  }
  if (result != platform::kInputOk) {
    // Unacquired, the replay's read fails by itself.
    if (acquired_) pass_ += "readfail other\n";
    return;
  }
  if (!acquired_) note("a mouse read succeeded without an acquisition");
  if (dx != 0 || dy != 0) pass_ += "mouse " + number(dx) + " " + number(dy) + "\n";
  // Buttons are written only when they change; a failed read returns earlier and leaves the
  // remembered state alone.
  if (left != left_) pass_ += left ? "left down\n" : "left up\n";
  if (right != right_) pass_ += right ? "right down\n" : "right up\n";
  left_ = left;
  right_ = right;
}

void Recorder::mouseAcquire(int result) {
  if (finished_) return;
  const bool ok = result == platform::kInputOk;
  // Before the first pass a failure belongs in the header, once however often it is retried.
  if (passes_ == 0) {
    if (ok) {
      acquired_ = true;
    } else if (!failInputAcquire_) {
      header_ += "fail input-acquire\n";
      failInputAcquire_ = true;
    }
    return;
  }
  if (ok) {
    if (failInputAcquire_) note("an acquisition succeeded that the replay fails");
    if (failAcquire_) pass_ += "heal acquire\n";
    failAcquire_ = false;
    acquired_ = true;
  } else if (!failAcquire_ && !failInputAcquire_) {
    pass_ += "fail acquire\n";
    failAcquire_ = true;
  }
}

// Only a change of outcome is written, since a failure in the script lasts until it is healed.
void Recorder::lockResult(bool ok) {
  if (finished_ || ok == !failLock_) return;
  pass_ += ok ? "heal lock\n" : "fail lock\n";
  failLock_ = !ok;
}

void Recorder::rightArrowPoll(bool held) {
  if (finished_ || !held) return;
  ++arrowHeld_;
  // Each held poll moves the script's clock by one, so openPass counts only the time beyond that.
  ++clock_;
}

void Recorder::finish(uint32_t now) {
  if (finished_) return;
  // A program that ended in its start-up still needs the step that runs the start-up.
  if (passes_ == 0) openPass(now);
  if (passOpen_) closePass();
  finished_ = true;
}

std::string Recorder::take() {
  std::string text;
  text.swap(out_);
  return text;
}

}  // namespace recorder
