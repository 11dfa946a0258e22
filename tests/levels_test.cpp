// The computer's levels, the hint and the take-back, driven through replay scripts: a game
// against the computer on a 6 x 6 board, the keys as the replay's `key` lines.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/levels.h"
#include "game/marks.h"
#include "rules/engine.h"
#include "support/fixture.h"

namespace {

using testsupport::replay;

using testsupport::field;
using testsupport::states;

// The RGB rows of a screenshot.
std::vector<std::vector<uint8_t>> readShot(const std::string& path) {
  std::vector<std::vector<uint8_t>> rows;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return rows;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  rows.assign(png_get_image_height(png, info), std::vector<uint8_t>(png_get_rowbytes(png, info)));
  for (auto& row : rows) png_read_row(png, row.data(), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return rows;
}

// Whether two screenshots agree in the board and the faces (x 237 to 1023, y 0 to 767): the
// scroller and the clock-driven glows at the left move on with time.
::testing::AssertionResult sameBoardAndFaces(const std::string& a, const std::string& b) {
  const auto pa = readShot(a), pb = readShot(b);
  if (pa.size() != 768 || pb.size() != 768) return ::testing::AssertionFailure() << "unreadable";
  for (int y = 0; y < 768; ++y) {
    for (int x = 237; x < 1024; ++x) {
      for (int ch = 0; ch < 3; ++ch) {
        if (pa[y][3 * x + ch] != pb[y][3 * x + ch]) {
          return ::testing::AssertionFailure() << a << " and " << b << " differ at " << x << ","
                                               << y;
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::string shotDir() {
  const std::string dir = testing::TempDir() + "levels_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

// Start-up with `options`, the computer chosen as the opponent, a 6 x 6 game started.
std::string gameAgainstComputer(const std::string& options) {
  return options + "tick\nclick 990 540\nclick 179 169\nticks 10\n";
}
// The centre of square (col, row) of the 6 x 6 board.
std::string square(int col, int row) {
  return std::to_string(405 + 65 * col + 27) + " " + std::to_string(195 + 65 * row + 27);
}
// A clone of player 1 from (0, 0) to (1, 1), and time for every level's answer to land.
const std::string kFirstMove = "click " + square(0, 0) + "\nclick " + square(1, 1) + "\nticks 120\n";

TEST(LevelsKeys, KeyLinesAreCheckedLikeEveryOtherLine) {
  for (const char* bad : {"key\n", "key f13\n", "key alt+\n", "key shift+a\n", "key A\n",
                          "key a b\n", "key enter\n"}) {
    const auto run = replay(std::string("tick\n") + bad);
    EXPECT_EQ(run.status, 2) << bad;
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << bad << run.err;
  }
  // Keys the game does not use change nothing; `key escape` is the escape command.
  const auto quiet = replay("tick\ndump\nkey q\nkey alt+f4\nkey space\nkey return\nkey 0\ntick\ndump\n");
  ASSERT_EQ(states(quiet).size(), 2u) << quiet.err;
  for (const char* key : {"owners", "level", "gameRunning", "marks", "screenDrawn"}) {
    EXPECT_EQ(field(states(quiet)[0], key), field(states(quiet)[1], key)) << key;
  }
  const auto escaped = replay("tick\nkey escape\nstep\ndump\n");
  EXPECT_EQ(escaped.lines.size(), 1u);
  EXPECT_EQ(escaped.lines.back().rfind("{\"exit\":0", 0), 0u) << escaped.lines.back();
}

TEST(LevelsOptions, LevelAndSeedOptionsAreCheckedAndShown) {
  struct Case { const char* option; int status; const char* level; };
  const Case cases[] = {
      {"", 0, "1"},
      {"option --level 3\n", 0, "3"},
      {"option --level=4\n", 0, "4"},
      {"option --level 0\n", 2, nullptr},
      {"option --level 5\n", 2, nullptr},
      {"option --level two\n", 2, nullptr},
      {"option --level\n", 2, nullptr},
      {"option --seed 18446744073709551615\n", 0, "1"},
      {"option --seed 18446744073709551616\n", 2, nullptr},
      {"option --seed -1\n", 2, nullptr},
  };
  for (const Case& c : cases) {
    const auto run = replay(std::string(c.option) + "tick\ndump\n");
    EXPECT_EQ(run.status, c.status) << c.option << run.err;
    if (c.level == nullptr) {
      EXPECT_NE(run.err.find("Usage:"), std::string::npos) << c.option;
      EXPECT_NE(run.lines.back().find("\"exit\":2"), std::string::npos) << c.option;
    } else {
      ASSERT_EQ(states(run).size(), 1u) << c.option << run.err;
      EXPECT_EQ(field(states(run)[0], "level"), c.level) << c.option;
    }
  }
}

// The keys 1 to 4 choose the level between games and not during one; once a level has been
// chosen its mark stays beside the computer's face, level 1's too (only a game that never chose
// one shows the faces as they always were).
TEST(LevelsKeys, DigitsChooseTheLevelOnlyBetweenGames) {
  const std::string dir = shotDir();
  const auto run = replay("tick\nscreenshot " + dir + "/plain.png\nkey 3\ntick\ndump\nscreenshot " +
                          dir + "/three.png\nkey 5\nkey 9\ntick\ndump\nkey 1\ntick\ndump\n"
                          "screenshot " + dir + "/back.png\nkey 2\ntick\n"
                          "click 990 540\nclick 179 169\nkey 4\nkey 1\ntick\ndump\n");
  const auto s = states(run);
  ASSERT_EQ(s.size(), 4u) << run.err;
  EXPECT_EQ(field(s[0], "level"), "3");
  EXPECT_EQ(field(s[1], "level"), "3") << "5 and 9 are beyond the top level";
  EXPECT_EQ(field(s[2], "level"), "1");
  EXPECT_EQ(field(s[3], "gameRunning"), "1");
  EXPECT_EQ(field(s[3], "level"), "2") << "keys during a game change nothing";
  EXPECT_FALSE(sameBoardAndFaces(dir + "/plain.png", dir + "/three.png"));
  EXPECT_FALSE(sameBoardAndFaces(dir + "/plain.png", dir + "/back.png")) << "a chosen 1 shows";
  EXPECT_FALSE(sameBoardAndFaces(dir + "/three.png", dir + "/back.png"));
}

// A take-back against the computer at every level: the board, the counts, the turn, the moves
// played and the picture are those before the player's move (once the brief light on the changed
// squares is out); the same move again gives the same game as the first time.
TEST(LevelsTakeBack, AgainstTheComputerBothMovesGoBackAndTheSameMoveReplaysTheSame) {
  const std::string dir = shotDir();
  for (int level = 1; level <= rules::kMaxLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string park = "moveto 700 700\ntick\n";
    const std::string script =
        gameAgainstComputer("option --level " + std::to_string(level) + "\n") + park + "dump\n" +
        "screenshot " + dir + "/before.png\n" + kFirstMove + park + "dump\nscreenshot " + dir +
        "/after.png\nkey backspace\n" + park + "dump\nticks " + std::to_string(kFlashTicks) +
        "\nscreenshot " + dir + "/back.png\n" +
        kFirstMove + park + "dump\nscreenshot " + dir + "/again.png\n";
    const auto run = replay(script);
    const auto s = states(run);
    ASSERT_EQ(s.size(), 4u) << run.err;
    EXPECT_EQ(field(s[1], "movesPlayed"), "2") << "the player's move and the computer's reply";
    EXPECT_EQ(field(s[1], "currentPlayer"), "1");
    for (const char* key : {"owners", "pieces", "currentPlayer", "movesPlayed", "marks", "rng"}) {
      EXPECT_EQ(field(s[2], key), field(s[0], key)) << key << " after the take-back";
      EXPECT_EQ(field(s[3], key), field(s[1], key)) << key << " after the same move again";
    }
    EXPECT_TRUE(sameBoardAndFaces(dir + "/back.png", dir + "/before.png"));
    EXPECT_TRUE(sameBoardAndFaces(dir + "/again.png", dir + "/after.png"));
  }
}

TEST(LevelsTakeBack, BetweenHumansOneMoveGoesBackAsOftenAsThereAreMoves) {
  // Two humans (the upper face). Player 1 clones to (1, 1), player 2 to (4, 1).
  const std::string script = "tick\nclick 990 380\nclick 179 169\nticks 4\ndump\nclick " + square(0, 0) +
                             "\nclick " + square(1, 1) + "\nticks 10\ndump\nclick " +
                             square(5, 0) + "\nclick " + square(4, 1) +
                             "\nticks 10\ndump\nkey backspace\ntick\ndump\nkey backspace\ntick\n"
                             "dump\nkey backspace\ntick\ndump\n";
  const auto run = replay(script);
  const auto s = states(run);
  ASSERT_EQ(s.size(), 6u) << run.err;
  EXPECT_EQ(field(s[2], "movesPlayed"), "2");
  for (const char* key : {"owners", "pieces", "currentPlayer", "movesPlayed"}) {
    EXPECT_EQ(field(s[3], key), field(s[1], key)) << key << ": one move back";
    EXPECT_EQ(field(s[4], key), field(s[0], key)) << key << ": two moves back";
    EXPECT_EQ(field(s[5], key), field(s[0], key)) << key << ": nothing more to take back";
  }
  EXPECT_EQ(field(s[3], "currentPlayer"), "2");
}

// The hint: a stone of the player to move selected and one target marked; a click on that
// target plays it, the right button lets it go; no hint between games or for the computer.
TEST(LevelsHint, SelectsAStoneOfThePlayerAndMarksOneTargetThatAClickPlays) {
  const std::string start = gameAgainstComputer("option --level 2\n");
  const auto run = replay(start + "key h\nticks 80\ndump\n");
  const auto s = states(run);
  ASSERT_EQ(s.size(), 1u) << run.err;
  EXPECT_EQ(field(s[0], "selectionActive"), "1");
  const int col = std::stoi(field(s[0], "selectedCol"));
  const int row = std::stoi(field(s[0], "selectedRow"));
  const std::string owners = field(s[0], "owners");
  // owners is ["r0","r1",...]: row r is the string at 1 + r * 9 for a 6 x 6 board.
  EXPECT_EQ(owners[2 + row * 9 + col], '1') << owners << " at " << col << "," << row;
  const std::string marks = field(s[0], "marks");
  int marked = 0, targetCol = -1, targetRow = -1;
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 6; ++c) {
      if (marks[2 + r * 9 + c] != '0') {
        ++marked;
        targetCol = c;
        targetRow = r;
      }
    }
  }
  ASSERT_EQ(marked, 1) << marks;
  EXPECT_LE(std::abs(targetCol - col), 2);
  EXPECT_LE(std::abs(targetRow - row), 2);

  const auto played = replay(start + "key h\nticks 80\nclick " + square(targetCol, targetRow) +
                             "\nticks 3\ndump\n");
  ASSERT_EQ(states(played).size(), 1u);
  EXPECT_EQ(field(states(played)[0], "movesPlayed"), "1");
  const auto cancelled =
      replay(start + "key h\nticks 80\nright down\ntick\nright up\ntick\ndump\n");
  ASSERT_EQ(states(cancelled).size(), 1u);
  EXPECT_EQ(field(states(cancelled)[0], "selectionActive"), "0");
  EXPECT_EQ(field(states(cancelled)[0], "marks"),
            R"(["000000","000000","000000","000000","000000","000000"])");
  EXPECT_EQ(field(states(cancelled)[0], "movesPlayed"), "0");
  const auto idle = replay("tick\nkey h\nticks 80\ndump\n");
  ASSERT_EQ(states(idle).size(), 1u);
  EXPECT_EQ(field(states(idle)[0], "selectionActive"), "0") << "no game runs";
}

// The strong levels: the same script gives the same output, whether the search runs at once or
// on the worker; the move comes at least one tick after the computer's turn began.
TEST(LevelsStrong, EachLevelPlaysTheSameGameForTheSameScript) {
  for (int level = 2; level <= rules::kMaxLevel; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::string script = gameAgainstComputer("option --level " + std::to_string(level) +
                                             "\noption --seed 77\n");
    script += "click " + square(0, 0) + "\nclick " + square(1, 1) + "\n";
    for (int i = 0; i < 100; ++i) script += "tick\ndump\n";
    const auto first = replay(script);
    const auto second = replay(script);
    EXPECT_EQ(first.lines, second.lines);
    useThinkingThread(true);
    const auto threaded = replay(script);
    useThinkingThread(false);
    EXPECT_EQ(first.lines, threaded.lines) << "the worker commits in the same tick";
    const auto s = states(first);
    ASSERT_EQ(s.size(), 100u);
    EXPECT_EQ(field(s[0], "movesPlayed"), "1") << "the computer does not answer at once";
    EXPECT_EQ(field(s.back(), "movesPlayed"), "2") << "but within 100 ticks";
  }
}

// Level 1 is the original computer: a seed given or not, the same output.
TEST(LevelsOriginal, LevelOneIgnoresTheSeed) {
  std::string script = gameAgainstComputer("") + kFirstMove + "dump\n" + "click " + square(1, 1) +
                       "\nclick " + square(2, 2) + "\nticks 60\ndump\n";
  const auto plain = replay(script);
  const auto seeded = replay("option --seed 99\noption --level 1\n" + script);
  ASSERT_EQ(states(plain).size(), 2u);
  EXPECT_EQ(plain.lines, seeded.lines);
}

}  // namespace
