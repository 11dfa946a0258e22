/*
 * Runs the program inside the test process, one main loop pass at a time, and turns its end into a
 * returned exit status. A test resets first, then starts up, then makes passes, with the clock and
 * base directory held in the shared headless::machine. Other helpers run replay scripts and pick
 * values out of their output, or write PCX pictures that start-up can load.
 */
#include "support/fixture.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "game/match.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "replay.h"

namespace testsupport {

std::string startDirectory() {
  return std::filesystem::path(ZOLBAX_DATA_DIR).parent_path().string();
}

void resetAll() {
  headless::reset();
  headless::machine.baseDirectory = startDirectory();
  resetProgramState();
}

// Resets nothing itself. A failed ASSERT leaves only this function, so a caller that must stop too
// has to check HasFatalFailure().
void startLocked(const std::string& baseDirectory) {
  headless::machine.baseDirectory = baseDirectory;
  ASSERT_FALSE(startUp().has_value());
  ASSERT_TRUE(lockBackBuffer());
}

int runningGrows() {
  int n = 0;
  for (const GrowEffect& g : effects.grows) n += g.frames > 0 ? 1 : 0;
  return n;
}

std::optional<int> startUp() {
  try {
    if (!initApp()) return 0;
  } catch (const headless::ProcessExit& exit) {
    // An exit from deep inside start-up arrives as an exception, so the test process lives on.
    return exit.status;
  }
  return std::nullopt;
}

std::optional<int> pass() {
  try {
    if (!mainLoopPass()) {
      shutdownApp();
      return exitStatus();
    }
  } catch (const headless::ProcessExit& exit) {
    return exit.status;
  }
  // Cleared after a pass that keeps the program running, so that polls don't add up across passes.
  headless::machine.arrowPolls = 0;
  return std::nullopt;
}

std::optional<int> tick(int count) {
  for (int i = 0; i < count; ++i) {
    // The clock moves before each pass, so tick(3) gives three passes 26 ms apart, not one jump of
    // 78 ms.
    headless::machine.clock += 26;
    if (auto ended = pass()) return ended;
  }
  return std::nullopt;
}

ReplayRun replay(const std::string& script, const std::string& directory) {
  std::ostringstream out, err;
  ReplayRun run;
  run.status = replay::run(script, directory.empty() ? startDirectory() : directory, out, err);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  run.err = err.str();
  // The in-process run leaves its state behind; the next test starts clean.
  resetAll();
  return run;
}

void writePcx(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
              const std::vector<uint8_t>& palette) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;
  out[1] = 5;
  out[2] = 1;
  out[3] = 8;
  // Sizes are stored as the last index, low byte first: a width of 640 gives 639, so 0x7F here and
  // 2 in the next byte.
  out[8] = static_cast<uint8_t>((width - 1) & 0xFF);
  out[9] = static_cast<uint8_t>((width - 1) >> 8);
  out[10] = static_cast<uint8_t>((height - 1) & 0xFF);
  out[11] = static_cast<uint8_t>((height - 1) >> 8);
  out[65] = 1;
  out[66] = static_cast<uint8_t>(width & 0xFF);
  out[67] = static_cast<uint8_t>(width >> 8);
  out[68] = 1;
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      const uint8_t v = pixels[static_cast<size_t>(y) * width + x];
      int run = 1;
      while (x + run < width && run < 63 && pixels[static_cast<size_t>(y) * width + x + run] == v) ++run;
      // The two top bits mark a count byte, which leaves six bits and a longest run of 63. A
      // single value with both bits set needs a count too, or it would be read as one: a lone 200
      // becomes C1 C8, five 16s become C5 10, and a lone 16 stays 10.
      if (run > 1 || (v & 0xC0) == 0xC0) {
        out.push_back(static_cast<uint8_t>(0xC0 | run));
      }
      out.push_back(v);
      x += run;
    }
  }
  out.push_back(12);
  out.insert(out.end(), palette.begin(), palette.end());
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
}

std::string makeFixtureData() {
  static std::string made;
  if (!made.empty()) return made;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zolbax-fixture-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    "-" + std::to_string(reinterpret_cast<uintptr_t>(&made) & 0xFFFF));
  std::vector<uint8_t> palette(768);
  for (int i = 0; i < 256; ++i) {
    palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = static_cast<uint8_t>(i);
  }
  for (const AssetEntry& entry : kAssetTable) {
    std::vector<uint8_t> pixels(static_cast<size_t>(entry.width) * entry.height);
    for (int y = 0; y < entry.height; ++y) {
      for (int x = 0; x < entry.width; ++x) {
        // Stays within 16 to 215, so index 0 never appears: x 150 and y 60 give 16 + 10 = 26.
        pixels[static_cast<size_t>(y) * entry.width + x] = static_cast<uint8_t>(16 + (x + y) % 200);
      }
    }
    writePcx((dir / "data" / entry.file).string(), entry.width, entry.height, pixels, palette);
  }
  made = dir.string();
  return made;
}

std::string field(const std::string& line, const std::string& key) {
  const std::string tag = "\"" + key + "\":";
  const size_t at = line.find(tag);
  if (at == std::string::npos) return "<missing " + key + ">";
  size_t i = at + tag.size();
  const size_t start = i;
  int depth = 0;
  bool quoted = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '[') ++depth;
    if (c == ']') --depth;
    // Only a comma or brace outside brackets and quotes ends the value: for "b" in
    // {"a":1,"b":[1,2],"c":3} the comma inside the list is passed at depth 1, and the result is
    // [1,2].
    if (depth == 0 && (c == ',' || c == '}')) break;
  }
  return line.substr(start, i - start);
}

std::vector<std::string> states(const ReplayRun& run) {
  std::vector<std::string> out;
  for (const std::string& line : run.lines) {
    if (line.rfind("{\"tick\"", 0) == 0) out.push_back(line);
  }
  return out;
}

}  // namespace testsupport
