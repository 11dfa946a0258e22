// Two games in one process: every piece of a game's state belongs to the thread that runs it, so
// two replays run side by side on two threads each give exactly what their script gives alone:
// the same lines, the same standard error, the same status and the same screenshots, byte for
// byte. The pairs differ in level, language, board, players and in how the run ends (a failed
// start-up and an Escape end only their own run).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <latch>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay.h"
#include "support/fixture.h"

namespace {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first `lines` lines of a golden scenario (a few hundred ticks with clicks, a state line
// after each tick and a few screenshots into @SHOTS@).
std::string scenario(const std::string& name, int lines) {
  std::istringstream whole(readWhole(fs::path(ZOLBAX_GOLDEN_DIR) / "scenarios" / (name + ".txt")));
  std::string head;
  std::string line;
  for (int i = 0; i < lines && std::getline(whole, line); ++i) head += line + "\n";
  return head;
}

std::string withShots(std::string script, const fs::path& shots) {
  for (size_t at; (at = script.find("@SHOTS@")) != std::string::npos;) {
    script.replace(at, 7, shots.string());
  }
  return script;
}

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::pair<std::string, std::string>> shots;  // file name, bytes
};

Outcome runIn(const std::string& script, const fs::path& shots) {
  fs::create_directories(shots);
  Outcome o;
  std::ostringstream out, err;
  o.status = replay::run(withShots(script, shots), testsupport::startDirectory(), out, err);
  o.out = out.str();
  o.err = err.str();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(shots)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) o.shots.emplace_back(f.filename().string(), readWhole(f));
  return o;
}

void expectSame(const Outcome& alone, const Outcome& side, const std::string& what) {
  EXPECT_EQ(side.status, alone.status) << what;
  EXPECT_EQ(side.err, alone.err) << what;
  EXPECT_TRUE(side.out == alone.out) << what << ": the output differs from the run alone";
  ASSERT_EQ(side.shots.size(), alone.shots.size()) << what;
  for (size_t i = 0; i < alone.shots.size(); ++i) {
    EXPECT_EQ(side.shots[i].first, alone.shots[i].first) << what;
    EXPECT_TRUE(side.shots[i].second == alone.shots[i].second)
        << what << ": screenshot " << alone.shots[i].first << " differs";
  }
}

struct Pair {
  const char* name;
  std::string first, second;
  int firstStatus, secondStatus;  // what each run alone ends with
};

std::vector<Pair> pairs() {
  return {
      // The third level thinking in English on 6 x 6 beside two players in German on 7 x 7.
      {"level3_english_beside_humans_german",
       "option --level 3\noption --lang en\n" + scenario("computer_6x6", 1000) + "pages\n",
       scenario("humans_7x7", 1000) + "pages\n", 0, 0},
      // A failed start-up ends its program at once; the other plays on through the panel.
      {"failed_startup_beside_panel", "fail display-mode\nstep\ndump\n", scenario("panel", 100), 0, 0},
      // Escape in the middle of one game; a whole game against the computer on 5 x 5 beside it.
      {"escape_beside_computer_5x5",
       "option --lang en\nticks 120\ndump\nscreenshot @SHOTS@/before.png\nescape\nticks 50\ndump\n",
       scenario("computer_5x5", 1000), 0, 0},
  };
}

class TwoGames : public ::testing::TestWithParam<Pair> {};

TEST_P(TwoGames, EachGivesWhatItGivesAlone) {
  const Pair& pair = GetParam();
  const fs::path dir = fs::temp_directory_path() /
                       ("zolbax-two-games-" + std::to_string(::getpid()) + "-" + pair.name);
  fs::remove_all(dir);

  // Each alone on this thread, one after the other.
  const Outcome firstAlone = runIn(pair.first, dir / "alone-1");
  testsupport::resetAll();
  const Outcome secondAlone = runIn(pair.second, dir / "alone-2");
  testsupport::resetAll();
  ASSERT_EQ(firstAlone.status, pair.firstStatus) << firstAlone.err;
  ASSERT_EQ(secondAlone.status, pair.secondStatus) << secondAlone.err;
  ASSERT_FALSE(firstAlone.out.empty());
  ASSERT_NE(firstAlone.out, secondAlone.out);  // two different games, not one game twice

  // Both at once, each on a thread of its own, let go together.
  Outcome firstSide, secondSide;
  std::latch go(2);
  std::thread a([&] {
    go.arrive_and_wait();
    firstSide = runIn(pair.first, dir / "side-1");
  });
  std::thread b([&] {
    go.arrive_and_wait();
    secondSide = runIn(pair.second, dir / "side-2");
  });
  a.join();
  b.join();

  expectSame(firstAlone, firstSide, std::string(pair.name) + " (first)");
  expectSame(secondAlone, secondSide, std::string(pair.name) + " (second)");
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Pairs, TwoGames, ::testing::ValuesIn(pairs()),
                         [](const ::testing::TestParamInfo<Pair>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
