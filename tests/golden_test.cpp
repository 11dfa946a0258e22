// Golden replays: long scripted sessions (the panel, idle scrolling, whole games against the
// computer and between humans on many sizes, another pixel layout and pitch, the clock's wrap)
// whose every state line and screenshot must stay what they were when the hashes were taken,
// and whose every flip is checked against its changed region.
// The state is dumped after every tick, so a changed scan order, sound order, slot, count or
// tick shows up at the first tick it happens, and the screenshots catch a changed pixel.
//
// The scenarios are written by golden/make_scenarios.py; the expected hashes are refreshed only
// on purpose: ZOLBAX_GOLDEN_REFRESH=1 build/tests/zolbax_tests --gtest_filter='Golden*'.
// State fields added after the hashes were taken (those after "music") are left out of the
// comparison, so that new fields don't disturb it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// A state line up to and including its "music" field; other lines as they are.
std::string comparablePart(const std::string& line) {
  const auto music = line.find("\"music\":");
  if (line.rfind("{\"tick\":", 0) != 0 || music == std::string::npos) return line;
  const auto end = line.find_first_of(",}", music + 8);
  return line.substr(0, end) + "}";
}

std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(ZOLBAX_GOLDEN_DIR) / "scenarios")) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class Golden : public ::testing::TestWithParam<std::string> {};

TEST_P(Golden, EveryStateLineAndScreenshotAsRecorded) {
  const std::string name = GetParam();
  const fs::path golden(ZOLBAX_GOLDEN_DIR);
  const fs::path shots = fs::temp_directory_path() /
                         ("zolbax-golden-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(shots);
  fs::create_directories(shots);

  std::string script = readWhole(golden / "scenarios" / (name + ".txt"));
  for (size_t at; (at = script.find("@SHOTS@")) != std::string::npos;) {
    script.replace(at, 7, shots.string());
  }
  // With the region check on: every pixel a flip changes must lie in the region it was given
  // (the check only reads; a miss is reported on standard error).
  setenv("ZOLBAX_CHECK_REGION", "1", 1);
  const auto run = testsupport::replay(script);
  unsetenv("ZOLBAX_CHECK_REGION");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("outside the changed region"), std::string::npos) << run.err;

  // One entry per output line, then one per screenshot in the order they were taken.
  std::vector<std::string> actual;
  for (const auto& line : run.lines) actual.push_back("line " + hex(fnv1a(comparablePart(line))));
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::directory_iterator(shots)) pictures.push_back(entry.path());
  std::sort(pictures.begin(), pictures.end());
  for (const auto& p : pictures) {
    actual.push_back("shot " + p.filename().string() + " " + hex(fnv1a(readWhole(p))));
  }

  const fs::path expectedPath = golden / "expected" / (name + ".txt");
  if (std::getenv("ZOLBAX_GOLDEN_REFRESH") != nullptr) {
    std::ofstream out(expectedPath);
    for (const auto& a : actual) out << a << "\n";
    fs::remove_all(shots);
    GTEST_SKIP() << "refreshed " << expectedPath;
  }

  std::vector<std::string> expected;
  {
    std::ifstream in(expectedPath);
    ASSERT_TRUE(in.good()) << "no expected hashes: " << expectedPath;
    for (std::string l; std::getline(in, l);) expected.push_back(l);
  }
  ASSERT_FALSE(expected.empty());
  for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i) {
    const std::string a = i < actual.size() ? actual[i] : "(nothing)";
    const std::string e = i < expected.size() ? expected[i] : "(nothing)";
    if (a != e) {
      std::string shown = i < run.lines.size() ? run.lines[i].substr(0, 2000) : a;
      FAIL() << name << ": entry " << i << " differs (expected " << e << ", got " << a
             << ")\n"
             << "output line: " << shown << "\n(keeping the screenshots in " << shots << ")";
    }
  }
  fs::remove_all(shots);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, Golden, ::testing::ValuesIn(scenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
