// What the SDL backend tells about itself beyond the platform operations (for benchmarks
// and diagnostics), and how the program's entry sets it up from the command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sdlbackend {

// The most rectangles one flip sends to the window surface; more are merged.
constexpr int kMaxChanged = 64;

struct FlipCounters {
  uint64_t flips = 0;         // displayFlip calls
  uint64_t presents = 0;      // flips that presented a picture
  uint64_t rowsUploaded = 0;  // rows of the changed rectangles sent to the screen
};
FlipCounters flipCounters();

struct Options {
  bool window = false;               // start in a 1024 x 768 window instead of full screen
  bool silent = false;               // open no sound device at all
  const char* recordPath = nullptr;  // write the session there as a zolbax-replay script
  // The options the game was started with, as the recording's `option` lines repeat them.
  std::vector<std::string> recordedOptions;
  // Set-up lines of the replay's own that the recording starts with ("net-script host").
  std::vector<std::string> recordedSetup;
};
// Before the game starts. False, after a line on standard error, when the recording file
// can't be created.
bool configure(const Options& options);
// After the game has ended: writes out the rest of a recording and closes it. False, after one
// line on standard error naming the file and the reason, when any part of the recording could
// not be written (a full disk, a device that takes nothing). Safe to call twice.
bool finish();
// Writes a line of the game's own into the recording's pass under way (nothing without one).
void recordLine(const std::string& line);

}  // namespace sdlbackend
