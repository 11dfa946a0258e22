// zolbax-replay: runs the game on the headless backend, driven by a script.
#pragma once

#include <iosfwd>
#include <string>

namespace replay {

// Runs `script` (the whole text) from `startDirectory` (which holds data/). Writes the JSON
// lines to `out` and diagnostics to `err`. Returns the tool's exit status.
int run(const std::string& script, const std::string& startDirectory, std::ostream& out,
        std::ostream& err);
// The same for a script read from a stream, which must be seekable: the script is checked in a
// first reading and run in a second, so that its length is not bounded by memory.
int run(std::istream& script, const std::string& startDirectory, std::ostream& out,
        std::ostream& err);

// Writes the locked-or-not back buffer as a 1024 x 768 RGB PNG of channelOf values.
bool writeScreenshot(const std::string& path, std::string& error);

// The state line of `dump`.
std::string stateLine();

}  // namespace replay
