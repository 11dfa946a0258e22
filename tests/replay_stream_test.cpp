// Scripts as the game writes them and as people hand them over: a byte-order mark, a recording
// cut short, a recording far longer than memory should hold, bytes that can't be seen, and a
// tool started where there is no data/.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/fixture.h"

namespace {

using testsupport::replay;

const std::string kHeader =
    "# A session of the game, recorded with --record. Replay it from a directory that\n";

// The value of "clock" in a state line.
std::string clockOf(const std::string& line) {
  const size_t at = line.find("\"clock\":");
  if (at == std::string::npos) return "";
  return line.substr(at + 8, line.find(',', at) - at - 8);
}

TEST(ReplayStream, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  const auto plain = replay("advance 5\nstep\ndump\n");
  const auto marked = replay("\xEF\xBB\xBF" "advance 5\nstep\ndump\n");
  ASSERT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(marked.lines, plain.lines);
  // Only at the very start: the same bytes later on are part of a line, and refused there.
  const auto late = replay("step\n\xEF\xBB\xBF" "dump\n");
  EXPECT_EQ(late.status, 2);
  EXPECT_EQ(late.err.rfind("zolbax-replay: line 2: ", 0), 0u) << late.err;
}

// A recording ends in the middle of a line when the disk filled up or the game was killed: it
// replays up to its last whole line, after one warning. A script that is no recording keeps
// its last line, with or without a line end.
TEST(ReplayStream, ARecordingCutShortReplaysUpToItsLastWholeLine) {
  struct Case {
    const char* name;
    std::string script;
    int status;
    const char* clock;    // of the last dump
    const char* warning;  // the start of standard error ("" for none)
  };
  const Case cases[] = {
      {"cut in a number", kHeader + "advance 40\nstep\ndump\nadvance 2", 0, "100040",
       "zolbax-replay: warning: the recording is cut short in line 5; replaying it up to line 4\n"},
      {"cut in a command", kHeader + "advance 40\nstep\ndump\ndu", 0, "100040",
       "zolbax-replay: warning: the recording is cut short in line 5"},
      {"whole", kHeader + "advance 40\nstep\ndump\n", 0, "100040", ""},
      {"no recording, last line without its end", "advance 40\nstep\ndump", 0, "100040", ""},
      {"no recording, last line malformed", "advance 40\nstep\ndump\nadvance 2x", 2, nullptr,
       "zolbax-replay: line 4: "},
  };
  for (const Case& c : cases) {
    const auto run = replay(c.script);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
    EXPECT_EQ(run.err.rfind(c.warning, 0), 0u) << c.name << ": " << run.err;
    if (std::string(c.warning).empty()) {
      EXPECT_TRUE(run.err.empty()) << c.name << ": " << run.err;
    }
    if (c.clock == nullptr) {
      EXPECT_TRUE(run.lines.empty()) << c.name;
      continue;
    }
    ASSERT_GE(run.lines.size(), 2u) << c.name;
    EXPECT_EQ(clockOf(run.lines[run.lines.size() - 2]), c.clock) << c.name;
    EXPECT_EQ(run.lines.back().rfind("{\"exit\":null", 0), 0u) << c.name;
  }
}

// A few hours of play make a recording of tens of megabytes: the tool streams it, from a file
// and from standard input, and replays every line of it.
TEST(ReplayStream, ARecordingLargerThanSixteenMegabytesReplaysWhole) {
  const auto dir = std::filesystem::temp_directory_path() / "zolbax-replay-long";
  std::filesystem::create_directories(dir);
  const auto script = dir / "long.txt";
  long long advanced = 0;
  {
    std::ofstream out(script, std::ios::binary);
    out << kHeader << "step\n";
    const std::string pass = "mouse 1 0\nmouse -1 0\nadvance 1\n";  // 31 bytes
    const long long passes = (17ll << 20) / static_cast<long long>(pass.size()) + 1;
    for (long long i = 0; i < passes; ++i) out << pass;
    advanced = passes;
    out << "dump\n";
  }
  ASSERT_GT(std::filesystem::file_size(script), 17ull << 20);
  const std::string expected = std::to_string(100000 + advanced);
  for (const char* how : {"file", "standard input"}) {
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    const std::string source = std::string(how) == "file" ? "'" + script.string() + "'"
                                                            : "- < '" + script.string() + "'";
    const std::string command = "cd '" + testsupport::startDirectory() + "' && '" ZOLBAX_REPLAY "' " +
                                source + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << how;
    EXPECT_EQ(WEXITSTATUS(status), 0) << how;
    std::ifstream in(out);
    std::string first, last;
    std::getline(in, first);
    std::getline(in, last);
    EXPECT_EQ(clockOf(first), expected) << how << ": " << first.substr(0, 120);
    EXPECT_EQ(last.rfind("{\"exit\":null", 0), 0u) << how;
  }
  std::filesystem::remove_all(dir);
}

// What a malformed line holds is shown as it is, bytes that can't be seen included.
TEST(ReplayStream, InvisibleBytesAreShownInTheMessage) {
  struct Case { const char* name; std::string script; const char* err; };
  const Case cases[] = {
      {"a zero byte", std::string("step\nti\0ck\n", 11), "zolbax-replay: line 2: unknown command: ti\\0ck\n"},
      {"an escape sequence", "\x1b[2Jstep\n", "zolbax-replay: line 1: unknown command: \\x1B[2Jstep\n"},
      {"a delete", "st\x7Fp\n", "zolbax-replay: line 1: unknown command: st\\x7Fp\n"},
  };
  for (const Case& c : cases) {
    const auto run = replay(c.script);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
  }
}

TEST(ReplayStream, AMissingDataFolderIsNamedBeforeThePictureIsMissed) {
  const auto dir = std::filesystem::temp_directory_path() / "zolbax-replay-nodata";
  std::filesystem::create_directories(dir);
  const auto run = replay("step\n", dir.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("zolbax-replay: there is no data/ folder in " + dir.string() +
                              ": run it from a directory that holds data/",
                          0),
            0u)
      << run.err;
  EXPECT_NE(run.err.find("pix.pcx"), std::string::npos) << "the game's own line follows: " << run.err;
  std::filesystem::remove_all(dir);
}

}  // namespace
