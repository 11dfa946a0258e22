// What a player can see and find beyond the original screen: the help page (F1), the hint's
// marks, the take-back during animations and while the computer thinks, the level by mouse, the
// music and sound switches (M, S) with their words. Driven through replay scripts; the pictures
// are read from the tool's screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "game/levels.h"
#include "game/marks.h"
#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "rules/engine.h"
#include "support/fixture.h"
#include "ui/help_page.h"

namespace {

using testsupport::replay;

using testsupport::field;
using testsupport::states;

struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

Shot readShot(const std::string& path) {
  Shot shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  shot.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return Shot{};
  shot.w = static_cast<int>(image.width);
  shot.h = static_cast<int>(image.height);
  return shot;
}

// Pixels that differ between two screenshots in a rectangle.
int differing(const Shot& a, const Shot& b, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const unsigned char* p = a.at(x, y);
      const unsigned char* q = b.at(x, y);
      if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++n;
    }
  }
  return n;
}

// The board and the faces (the scroller and the glows at the left move on with time).
int boardAndFacesDiffer(const Shot& a, const Shot& b) { return differing(a, b, 237, 0, 787, 768); }

// WCAG relative luminance of an 8-bit sRGB colour.
double luminance(const unsigned char* rgb) {
  auto linear = [](unsigned char c) {
    const double v = c / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}
// The mean luminance of a square's interior (55 x 55 from its corner).
double squareLuminance(const Shot& s, int x0, int y0) {
  double sum = 0;
  for (int y = y0; y < y0 + 55; ++y) {
    for (int x = x0; x < x0 + 55; ++x) sum += luminance(s.at(x, y));
  }
  return sum / (55.0 * 55.0);
}
double contrast(double lighter, double darker) { return (lighter + 0.05) / (darker + 0.05); }

std::string shotDir() {
  const std::string dir = testing::TempDir() + "aids_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  return dir;
}

// Start-up with `options`, the opponent chosen by the face at (990, y), a 6 x 6 game started.
std::string gameWith(const std::string& options, int faceY) {
  return options + "tick\nclick 990 " + std::to_string(faceY) + "\nclick 179 169\nticks 10\n";
}
std::string gameAgainstComputer(const std::string& options) { return gameWith(options, 540); }
std::string gameOfHumans() { return gameWith("", 380); }
// The centre of square (col, row) of the 6 x 6 board, and its interior's corner.
std::string square(int col, int row) {
  return std::to_string(405 + 65 * col + 27) + " " + std::to_string(195 + 65 * row + 27);
}
int interiorX(int col) { return 405 + 65 * col; }
int interiorY(int row) { return 195 + 65 * row; }
std::string move(int c0, int r0, int c1, int r1) {
  return "click " + square(c0, r0) + "\nclick " + square(c1, r1) + "\n";
}
const char* const kEmptyMarks = R"(["000000","000000","000000","000000","000000","000000"])";

// ---- the help page ----------------------------------------------------------------------------

// F1 shows the page over the board; any key or a click closes it and the screen is what it was;
// while it stands the game waits (a growth does not go on, a digit chooses no level).
TEST(HelpPage, OpensOnF1AndAnyKeyOrClickClosesItWithTheBoardAsItWas) {
  const std::string dir = shotDir();
  const std::string park = "moveto 700 720\ntick\n";
  struct Case { const char* name; const char* close; };
  const Case cases[] = {{"a key", "key q\ntick\n"},
                        {"F1 again", "key f1\ntick\n"},
                        {"a click", "click 600 400\n"},
                        {"the right button", "right down\ntick\nright up\ntick\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = replay(gameOfHumans() + park + "dump\nscreenshot " + dir + "/before.png\n" +
                            "key f1\ntick\ndump\nscreenshot " + dir + "/help.png\n" + c.close + park +
                            "dump\nscreenshot " + dir + "/after.png\n");
    const auto s = states(run);
    ASSERT_EQ(s.size(), 3u) << run.err;
    const Shot before = readShot(dir + "/before.png"), shown = readShot(dir + "/help.png"),
               after = readShot(dir + "/after.png");
    ASSERT_EQ(before.w, 1024);
    EXPECT_GT(differing(before, shown, kHelpLeft, kHelpTop, kHelpWidth, kHelpHeight), 100000);
    EXPECT_EQ(boardAndFacesDiffer(before, after), 0);
    for (const char* key : {"owners", "movesPlayed", "currentPlayer", "marks", "selectionActive"}) {
      EXPECT_EQ(field(s[0], key), field(s[2], key)) << key;
    }
  }
  // Between games a digit that closes the page chooses no level; the next one does.
  const auto digits = replay("tick\nkey f1\ntick\nkey 3\ntick\ndump\nkey 3\ntick\ndump\n");
  ASSERT_EQ(states(digits).size(), 2u) << digits.err;
  EXPECT_EQ(field(states(digits)[0], "level"), "1");
  EXPECT_EQ(field(states(digits)[1], "level"), "3");
  // A stone grows while the page is up only once it is closed.
  const auto waiting = replay(gameOfHumans() + move(0, 0, 1, 1) + "key f1\ntick\ndump\nticks 5\ndump\n"
                              "key space\ntick\ntick\ndump\n");
  const auto w = states(waiting);
  ASSERT_EQ(w.size(), 3u) << waiting.err;
  EXPECT_NE(field(w[0], "grows"), "[]");
  EXPECT_EQ(field(w[1], "grows"), field(w[0], "grows")) << "the game waits behind the page";
  EXPECT_NE(field(w[2], "grows"), field(w[0], "grows")) << "and goes on after it";
}

// The page names every key and every option of the command line, in the game's language and in
// what its font can draw; the English glass-ball pages name F1.
TEST(HelpPage, NamesEveryKeyAndOptionInTheFontsLettersInBothLanguages) {
  struct Case { Language language; std::vector<std::string> says; };
  const Case cases[] = {
      {Language::German, {"HILFE", "F1 ", "\nH ", "RUECKTASTE", "1 BIS 4", "\nM ", "\nS ",
                          "PFEIL RECHTS", "ALT+ENTER", "ESC", "RECHTSKLICK AUF DAS GESICHT"}},
      {Language::English, {"HELP", "F1 ", "\nH ", "BACKSPACE", "1 TO 4", "\nM ", "\nS ",
                           "RIGHT ARROW", "ALT+ENTER", "ESCAPE", "RIGHT CLICK ON THE COMPUTER'S FACE"}},
  };
  // Every option of --help, in capitals (the font has no small letters).
  std::vector<std::string> options;
  const std::string usage = kUsage;
  for (size_t at = usage.find("\n  --"); at != std::string::npos; at = usage.find("\n  --", at + 1)) {
    std::string word = usage.substr(at + 3, usage.find(' ', at + 3) - at - 3);
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    options.push_back(word);
  }
  ASSERT_GE(options.size(), 8u);
  for (const Case& c : cases) {
    words.language = c.language;
    std::string all = "\n";
    int count = 0;
    for (const char* const* line = helpLines(); *line != nullptr; ++line, ++count) {
      const std::string text = *line;
      EXPECT_LE(text.size() * 8 + 32, static_cast<size_t>(kHelpWidth)) << text;
      for (char ch : text) EXPECT_TRUE(ch >= 32 && ch <= 90) << "not in the font: " << text;
      all += text + "\n";
    }
    EXPECT_LE(count * 15 + 32, kHelpHeight);
    for (const std::string& says : c.says) EXPECT_NE(all.find(says), std::string::npos) << says;
    for (const std::string& option : options) EXPECT_NE(all.find(option), std::string::npos) << option;
  }
  words.language = Language::German;
  const auto english = replay("option --lang en\ntick\npages\n");
  ASSERT_FALSE(english.lines.empty());
  EXPECT_NE(english.lines[0].find("F1 SHOWS EVERY KEY"), std::string::npos);
  EXPECT_NE(english.lines[0].find("PRESS F1"), std::string::npos);
}

// ---- the hint ---------------------------------------------------------------------------------

// The hint comes within its own budget whatever the level: the same move in the same tick at
// level 1 and 4; the stone to move stands on a lit square and the target is three times as
// luminous as unlit, both gone with the marks.
TEST(Hint, ComesWithinItsBudgetAtEveryLevelWithTheStoneAndABrightTargetMarked) {
  const std::string dir = shotDir();
  const std::string park = "moveto 700 720\ntick\n";
  std::string seen[2];
  for (int level : {1, 4}) {
    SCOPED_TRACE("level " + std::to_string(level));
    std::string script = gameAgainstComputer("option --level " + std::to_string(level) + "\n") +
                         park + "screenshot " + dir + "/plain.png\nkey h\n";
    for (int i = 0; i < 8; ++i) script += "tick\ndump\n";
    script += "screenshot " + dir + "/hint.png\nright down\ntick\nright up\ntick\nscreenshot " + dir +
              "/gone.png\n";
    const auto run = replay(script);
    const auto s = states(run);
    ASSERT_EQ(s.size(), 8u) << run.err;
    EXPECT_LE(lastSearchNodes(), kHintNodes + rules::kMaxMoves + 1) << "the hint's own budget";
    EXPECT_GT(lastSearchNodes(), 0u);
    int shownAt = -1;
    for (int i = 0; i < 8 && shownAt < 0; ++i) {
      if (field(s[i], "marks") != kEmptyMarks) shownAt = i + 1;
    }
    ASSERT_GT(shownAt, 0) << "no hint within 8 ticks";
    EXPECT_LE(shownAt, static_cast<int>((kHintNodes + kNodesPerTick - 1) / kNodesPerTick) + 1);
    seen[level == 1 ? 0 : 1] = std::to_string(shownAt) + field(s.back(), "marks") +
                               field(s.back(), "selectedCol") + field(s.back(), "selectedRow");
    const int col = std::stoi(field(s.back(), "selectedCol"));
    const int row = std::stoi(field(s.back(), "selectedRow"));
    const std::string marks = field(s.back(), "marks");
    int tc = -1, tr = -1;
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) {
        if (marks[2 + r * 9 + c] != '0') tc = c, tr = r;
      }
    }
    ASSERT_GE(tc, 0);
    const Shot plain = readShot(dir + "/plain.png"), hint = readShot(dir + "/hint.png"),
               gone = readShot(dir + "/gone.png");
    ASSERT_EQ(plain.w, 1024);
    EXPECT_GT(differing(plain, hint, interiorX(col), interiorY(row), 55, 55), 500)
        << "the stone to move is marked";
    const double lit = squareLuminance(hint, interiorX(tc), interiorY(tr));
    const double unlit = squareLuminance(plain, interiorX(tc), interiorY(tr));
    EXPECT_GE(contrast(lit, unlit), 3.0) << lit << " against " << unlit;
    EXPECT_EQ(boardAndFacesDiffer(plain, gone), 0) << "the marks go, the stone's with them";
  }
  EXPECT_EQ(seen[0], seen[1]) << "the level does not change the hint";
}

// The target's light, for a clone and for a jump, on every square of the largest board: at least
// three times the unlit square's luminance (the back buffer's channels are the screenshot's).
TEST(Hint, TargetIsBrightForACloneAndAJumpOnEverySquare) {
  testsupport::resetAll();
  testsupport::startLocked(testsupport::startDirectory());
  game.boardCols = game.boardRows = 10;
  drawBackground();
  resetBoardState(layout::boardLeft(10), layout::boardTop(10));
  auto squareLum = [](int col, int row) {
    const Cell& cell = cellAt(col, row);
    double sum = 0;
    for (int y = cell.y - 2; y < cell.y + 53; ++y) {
      for (int x = cell.x - 2; x < cell.x + 53; ++x) {
        const Pixel16 p = screenAt(x, y);
        const unsigned char rgb[3] = {channelOf(p, "r"), channelOf(p, "g"), channelOf(p, "b")};
        sum += luminance(rgb);
      }
    }
    return sum / (55.0 * 55.0);
  };
  double worst = 100;
  for (int col = 0; col < 10; ++col) {
    for (int row = 0; row < 10; ++row) {
      for (int d : {1, 2}) {
        const int from = col >= d ? col - d : col + d;
        const double unlit = squareLum(col, row);
        markHint(from, row, col - from, 0);
        const double lit = squareLum(col, row);
        EXPECT_EQ(cellAt(col, row).mark, d == 2 ? Mark::Jump : Mark::Clone);
        clearMarks();
        EXPECT_NEAR(squareLum(col, row), unlit, 1e-12) << "put out again";
        worst = std::min(worst, contrast(lit, unlit));
      }
    }
  }
  EXPECT_GE(worst, 3.0);
  std::printf("the hint's target: contrast at least %.2f : 1\n", worst);
}

// ---- the take-back ----------------------------------------------------------------------------

// Backspace while stones still move finishes them at once and takes the move back: a jump in
// flight and a growth, between humans; against the computer, its answer in flight too. One short
// sound, the changed squares lit for a moment, then the board as it was before the move.
TEST(TakeBack, DuringAnAnimationFinishesItAndTakesTheMoveBack) {
  const std::string dir = shotDir();
  const std::string park = "moveto 700 720\ntick\n";
  struct Case { const char* name; std::string start; std::string moveAndWait; };
  const Case cases[] = {
      {"a jump in flight", gameOfHumans(), move(0, 0, 2, 0) + "ticks 3\n"},
      {"a clone growing", gameOfHumans(), move(0, 0, 1, 1)},
      {"the computer's answer growing", gameAgainstComputer(""), move(0, 0, 1, 1) + "ticks 6\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto run = replay(c.start + park + "dump\nscreenshot " + dir + "/before.png\n" + c.moveAndWait +
                            "dump\nkey backspace\ntick\ndump\nscreenshot " + dir + "/lit.png\n" + park +
                            "ticks 12\ndump\nscreenshot " + dir + "/after.png\n");
    const auto s = states(run);
    ASSERT_EQ(s.size(), 4u) << run.err;
    EXPECT_TRUE(field(s[1], "jumpInFlight") == "1" || field(s[1], "grows") != "[]") << s[1];
    for (const char* key : {"owners", "pieces", "currentPlayer", "movesPlayed", "rng"}) {
      EXPECT_EQ(field(s[2], key), field(s[0], key)) << key;
    }
    EXPECT_EQ(field(s[2], "jumpInFlight"), "0");
    EXPECT_EQ(field(s[2], "grows"), "[]");
    EXPECT_EQ(field(s[2], "flips"), "[]");
    EXPECT_EQ(field(s[2], "sounds"), R"(["flip"])") << "one short sound, none of the animations";
    const Shot before = readShot(dir + "/before.png"), lit = readShot(dir + "/lit.png"),
               after = readShot(dir + "/after.png");
    ASSERT_EQ(before.w, 1024);
    EXPECT_GT(boardAndFacesDiffer(before, lit), 1000) << "the changed squares are lit";
    EXPECT_EQ(boardAndFacesDiffer(before, after), 0) << "and then as they were";
  }
}

// While a strong level thinks, Backspace abandons its search (on the worker too): the player's
// move goes back and the computer plays nothing of what it was searching.
TEST(TakeBack, WhileTheComputerThinksItsSearchIsAbandoned) {
  for (bool threaded : {false, true}) {
    SCOPED_TRACE(threaded ? "on the worker" : "at once");
    useThinkingThread(threaded);
    // Level 4 thinks several ticks; its move would come within 40.
    const auto run = replay(gameAgainstComputer("option --level 4\n") + "dump\n" + move(0, 0, 1, 1) +
                            "ticks 8\ndump\nkey backspace\ntick\ndump\nticks 60\ndump\n");
    useThinkingThread(false);
    const auto s = states(run);
    ASSERT_EQ(s.size(), 4u) << run.err;
    EXPECT_EQ(field(s[1], "movesPlayed"), "1");
    EXPECT_EQ(field(s[1], "currentPlayer"), "2") << "the computer is thinking";
    for (const char* key : {"owners", "pieces", "currentPlayer", "movesPlayed"}) {
      EXPECT_EQ(field(s[2], key), field(s[0], key)) << key;
      EXPECT_EQ(field(s[3], key), field(s[0], key)) << key << ": nothing played since";
    }
  }
}

// ---- the level by mouse -----------------------------------------------------------------------

// A right click on the computer's face while no game runs steps the level 1, 2, 3, 4, 1; once
// chosen, level 1 shows too. A held button steps once; during a game nothing changes.
TEST(LevelByMouse, RightClickOnTheComputersFaceStepsTheLevelAndItStaysShown) {
  const std::string dir = shotDir();
  const std::string rightClick = "moveto 990 540\nright down\ntick\ntick\ntick\nright up\ntick\n";
  const std::string park = "moveto 700 720\ntick\n";
  std::string script = "tick\n" + park + "screenshot " + dir + "/plain.png\n";
  for (int i = 0; i < 4; ++i) script += rightClick + "dump\n";
  script += park + "screenshot " + dir + "/one.png\nkey 1\ntick\n" + park + "screenshot " + dir +
            "/key.png\nmoveto 990 380\nright down\ntick\nright up\ntick\ndump\n"
            "click 179 169\nticks 3\n" + rightClick + "dump\n";
  const auto run = replay(script);
  const auto s = states(run);
  ASSERT_EQ(s.size(), 6u) << run.err;
  const char* want[] = {"2", "3", "4", "1"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(field(s[i], "level"), want[i]) << i;
  EXPECT_EQ(field(s[4], "level"), "1") << "the other face steps nothing";
  EXPECT_EQ(field(s[5], "gameRunning"), "1");
  EXPECT_EQ(field(s[5], "level"), "1") << "not during a game";
  const Shot plain = readShot(dir + "/plain.png"), one = readShot(dir + "/one.png"),
             key = readShot(dir + "/key.png");
  ASSERT_EQ(plain.w, 1024);
  EXPECT_GT(differing(plain, one, 1012, 570, 8, 12), 0) << "a chosen level 1 shows";
  EXPECT_EQ(differing(one, key, 957, 300, 67, 300), 0) << "the key shows it the same";
}

// ---- music and sounds -------------------------------------------------------------------------

// M stops the music and starts it again, S silences the samples and lets them sound again; each
// switch says its word above the board for about a second, and leaves the strip as it was.
TEST(Switches, MusicAndSoundsGoOffAndOnWithAWordShownBriefly) {
  const std::string dir = shotDir();
  const std::string park = "moveto 700 720\ntick\n";
  const auto run = replay(gameOfHumans() + park + "dump\nscreenshot " + dir + "/plain.png\nkey m\ntick\ndump\n" +
                          "screenshot " + dir + "/word.png\nkey m\ntick\ndump\nkey s\ntick\ndump\n" +
                          move(0, 0, 1, 1) + "ticks 10\ndump\nkey s\ntick\n" + move(5, 0, 4, 1) +
                          "ticks 50\ndump\nscreenshot " + dir + "/later.png\n");
  const auto s = states(run);
  ASSERT_EQ(s.size(), 6u) << run.err;
  EXPECT_EQ(field(s[0], "music"), "1");
  EXPECT_EQ(field(s[1], "music"), "0");
  EXPECT_EQ(field(s[2], "music"), "1");
  EXPECT_EQ(field(s[4], "sounds"), "[]") << "no click, no clone while the sounds are off";
  EXPECT_NE(field(s[5], "sounds").find("clone"), std::string::npos) << field(s[5], "sounds");
  EXPECT_EQ(field(s[5], "music"), "1");
  const Shot plain = readShot(dir + "/plain.png"), word = readShot(dir + "/word.png"),
             later = readShot(dir + "/later.png");
  ASSERT_EQ(plain.w, 1024);
  EXPECT_GT(differing(plain, word, 240, 3, 716, 13), 50) << "the word shows above the board";
  EXPECT_EQ(differing(plain, later, 240, 0, 716, 19), 0) << "and goes";
  // Both switches with their keys in a recording replay the same: the keys are `key` lines.
  const auto again = replay(gameOfHumans() + park + "key m\nkey s\ntick\nkey m\ntick\ndump\n");
  ASSERT_EQ(states(again).size(), 1u);
  EXPECT_EQ(field(states(again)[0], "music"), "1");
}

}  // namespace
