// Shared test support: a program put back to "just started" on a fresh headless machine,
// the forged data directory, the replay tool in-process, and small PCX fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace testsupport {

// The directory that holds data/ (the build directory).
std::string startDirectory();

// Resets the program and the machine; the machine starts from startDirectory().
void resetAll();

// Runs start-up. Returns the exit status when start-up ended the program (a failed start-up
// is 0), nothing when the program runs.
std::optional<int> startUp();
// One pass of the main loop at the current clock. The exit status once the program ended.
std::optional<int> pass();
// Moves the clock on by 26 ms and runs one pass, `count` times.
std::optional<int> tick(int count = 1);

// Runs a replay script in-process; the tool's exit status and its output lines.
struct ReplayRun {
  int status = 0;
  std::vector<std::string> lines;
  std::string err;
};
// `directory` holds data/; the forged data unless given.
ReplayRun replay(const std::string& script, const std::string& directory = "");
// The raw text of a key's value in a state line (a number, a string or an array);
// "<missing KEY>" when the line has no such key.
std::string field(const std::string& line, const std::string& key);
// The state lines (those of `dump`) of a run, in order.
std::vector<std::string> states(const ReplayRun& run);

// Writes an 8-bit RLE PCX file of the given pixels and 768-byte palette.
void writePcx(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
              const std::vector<uint8_t>& palette);

// Writes a plain set of the sixteen pictures (right sizes, grey ramps, index 0 transparent)
// into a fresh directory's data/ and returns that directory, for tests that must not depend
// on the forged artwork.
std::string makeFixtureData();

// Runs start-up on the pictures of `baseDirectory` (a plain fixture set unless given) and locks
// the back buffer, as a tick would. Fails the test when start-up ends the program.
void startLocked(const std::string& baseDirectory = makeFixtureData());

// How many growths are under way.
int runningGrows();

// A test that starts from a freshly reset program and machine.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { resetAll(); }
};

}  // namespace testsupport
