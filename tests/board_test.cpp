// The board, its reset, the growth of stones and the end of a game.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/match.h"
#include "game/effects.h"
#include "gfx/blit.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "gfx/pcx.h"
#include "support/board_sizes.h"
#include "support/fixture.h"
#include "ui/drawing.h"

namespace {

using testsupport::ProgramTest;

// The plain fixture pictures together with the forged music and samples, so that the
// sounds the game starts are recorded.
std::string fixtureWithSounds() {
  namespace fs = std::filesystem;
  static std::string made;
  if (!made.empty()) return made;
  const fs::path dir = fs::path(testsupport::makeFixtureData()).string() + "-sounds";
  fs::create_directories(dir / "data");
  for (const auto& entry : fs::directory_iterator(fs::path(testsupport::makeFixtureData()) / "data")) {
    fs::copy_file(entry.path(), dir / "data" / entry.path().filename(),
                  fs::copy_options::overwrite_existing);
  }
  for (const char* name : {"Philosop.xm", "w1.zub", "w2.zub", "w3.zub", "w4.zub", "w5.zub"}) {
    fs::copy_file(fs::path(ZOLBAX_DATA_DIR) / name, dir / "data" / name,
                  fs::copy_options::overwrite_existing);
  }
  made = dir.string();
  return made;
}

// Starts the program on the plain fixture pictures and locks the back buffer, as a tick would.
void startLocked() { testsupport::startLocked(fixtureWithSounds()); }

struct Grow {
  int col, row, player, convertAfter;
  bool operator==(const Grow&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Grow& g) {
  return out << "(" << g.col << "," << g.row << " player " << g.player << " convert "
             << g.convertAfter << ")";
}

// The running growths in slot order.
std::vector<Grow> runningGrows() {
  std::vector<Grow> out;
  for (const GrowEffect& g : effects.grows) {
    if (g.frames > 0) out.push_back({g.col, g.row, g.player, g.convertAfter});
  }
  return out;
}

// Lays out a board from strings of owner digits, one string per row, and sets the counts to
// match, as if every stone had grown in.
void layBoard(const std::vector<std::string>& rows) {
  game.boardRows = static_cast<int>(rows.size());
  game.boardCols = static_cast<int>(rows[0].size());
  game.players[1].pieces = game.players[2].pieces = 0;
  for (int r = 0; r < game.boardRows; ++r) {
    for (int c = 0; c < game.boardCols; ++c) {
      const int owner = rows[r][c] - '0';
      cellAt(c, r).owner = owner;
      cellAt(c, r).x = 300 + 65 * c;
      cellAt(c, r).y = 100 + 65 * r;
      if (owner != 0) game.players[owner].pieces += 1;
    }
  }
}

// True when `text` stands at (x, y) in the fixture's font, whose glyph cells are opaque all over.
bool textAt(const char* text, int x, int y) {
  const Picture& font = pictures.fontImage;
  for (int i = 0; text[i] != '\0'; ++i) {
    const int g = text[i] - 32;
    for (int row = 0; row < 12; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (screenAt(x + 8 * i + col, y + row) != font.colours[font.image.pixels[row * 472 + g * 8 + col]]) {
          return false;
        }
      }
    }
  }
  return true;
}

// ---- reset ----------------------------------------------------------------------------------

TEST_F(ProgramTest, ResetPlacesEverySquareOfEveryBoardSize) {
  startLocked();
  for (const testsupport::BoardSize& s : testsupport::kBoardSizes) {
    SCOPED_TRACE(s.name);
    game.boardCols = s.cols;
    game.boardRows = s.rows;
    resetBoard();
    EXPECT_EQ(drawing.boardLeft, s.left);
    EXPECT_EQ(drawing.boardTop, s.top);
    for (int c = 0; c < s.cols; ++c) {
      for (int r = 0; r < s.rows; ++r) {
        ASSERT_EQ(cellAt(c, r).x, s.left + 65 * c + 2) << c << "," << r;
        ASSERT_EQ(cellAt(c, r).y, s.top + 65 * r + 2) << c << "," << r;
      }
    }
  }
  // The far corner of the largest board.
  EXPECT_EQ(cellAt(9, 9).x, 862);
  EXPECT_EQ(cellAt(9, 9).y, 652);
}

TEST_F(ProgramTest, ResetQueuesTheFourStartStonesAndClearsThePreviousBoard) {
  startLocked();
  game.boardCols = 7;
  game.boardRows = 5;
  // Leftovers of a previous game on a larger board.
  for (int c = 0; c < 10; ++c) {
    for (int r = 0; r < 10; ++r) cellAt(c, r) = Cell{.owner = 2, .x = 1, .y = 1, .mark = Mark::Clone, .selected = 1};
  }
  for (int i = 0; i < 30; ++i) effects.grows[i] = GrowEffect{1, 1, 3, 2, 1};
  effects.flips[4] = FlipEffect{2, 2, 4, 1};
  game.selectionActive = 1;
  game.marksShown = 1;
  game.gameOver = 1;
  game.gameRunning = 1;
  game.currentPlayer = 2;
  game.opponent = Opponent::Human;
  game.players[1].pieces = 17;
  game.players[1].wins = 3;
  game.players[2].wins = 4;

  resetBoard();

  const std::vector<Grow> start = {{0, 0, 1, 0}, {6, 0, 2, 0}, {6, 4, 1, 0}, {0, 4, 2, 0}};
  EXPECT_EQ(runningGrows(), start);
  for (int s = 0; s < 4; ++s) EXPECT_EQ(effects.grows[s].frames, 5);
  EXPECT_EQ(game.players[1].pieces, 2);
  EXPECT_EQ(game.players[2].pieces, 2);
  for (int c = 0; c < 7; ++c) {
    for (int r = 0; r < 5; ++r) {
      EXPECT_EQ(cellAt(c, r).owner, 0);
      EXPECT_EQ(cellAt(c, r).mark, Mark::None);
      EXPECT_EQ(cellAt(c, r).selected, 0);
    }
  }
  // Squares outside the board in play keep what they held.
  EXPECT_EQ(cellAt(7, 0).owner, 2);
  EXPECT_EQ(effects.flips[4].frames, 0);
  EXPECT_EQ(game.selectionActive, 0);
  EXPECT_EQ(game.marksShown, 0);
  EXPECT_EQ(game.gameOver, 0);
  // What the buttons own is left alone.
  EXPECT_EQ(game.gameRunning, 1);
  EXPECT_EQ(game.currentPlayer, 2);
  EXPECT_EQ(game.opponent, Opponent::Human);
  EXPECT_EQ(game.players[1].wins, 3);
  EXPECT_EQ(game.players[2].wins, 4);
}

TEST_F(ProgramTest, ResetRedrawsTheScreenAndTheTallyOnlyWhenSomeoneHasWon) {
  startLocked();
  Picture& dots = pictures.tallyDotImage;
  std::memset(dots.image.pixels, 2, 46 * 24);
  dots.colours[2] = packRgb(255, 255, 255);
  const Picture& bg = pictures.backgroundImage;
  for (int wins : {0, 1}) {
    SCOPED_TRACE(testing::Message() << wins << " wins");
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) screenAt(x, y) = 0xFFFF;
    }
    game.players[2].wins = wins;
    resetBoard();
    const Pixel16 picture = bg.colours[bg.image.pixels[285 * 1024 + 61]];
    const Pixel16 shaded =
        packRgb(channelOf(picture, "r") / 2, channelOf(picture, "g") / 2, channelOf(picture, "b") / 2);
    EXPECT_EQ(screenAt(61, 285), wins ? shaded : picture);
    EXPECT_EQ(screenAt(600, 5), bg.colours[bg.image.pixels[5 * 1024 + 600]]);
    EXPECT_NE(screenAt(957, 323), 0xFFFF);  // the faces
    EXPECT_NE(screenAt(37 + 35, 51 + 35), 0xFFFF);  // the preview stones
  }
}

// ---- growing ----------------------------------------------------------------------------------

TEST_F(ProgramTest, QueueGrowTakesTheFirstFreeSlotAndDropsRequestsWhenFull) {
  startLocked();
  effects.grows[0].frames = 2;
  effects.grows[2].frames = 1;
  game.players[2].pieces = 4;
  queueGrow(3, 4, 2, 1);
  EXPECT_EQ(effects.grows[1].col, 3);
  EXPECT_EQ(effects.grows[1].row, 4);
  EXPECT_EQ(effects.grows[1].frames, 5);
  EXPECT_EQ(effects.grows[1].player, 2);
  EXPECT_EQ(effects.grows[1].convertAfter, 1);
  EXPECT_EQ(game.players[2].pieces, 5);
  queueGrow(0, 0, 2, 0);
  EXPECT_EQ(effects.grows[3].frames, 5);

  for (GrowEffect& g : effects.grows) g.frames = 1;
  effects.grows[99].col = 7;
  queueGrow(5, 5, 2, 0);
  EXPECT_EQ(game.players[2].pieces, 6);  // dropped, not counted
  EXPECT_EQ(effects.grows[99].col, 7);
}

TEST_F(ProgramTest, AnyGrowActiveSeesEverySlot) {
  startLocked();
  EXPECT_FALSE(anyGrowActive());
  for (int slot : {0, 57, 99}) {
    effects.grows[slot].frames = 1;
    EXPECT_TRUE(anyGrowActive()) << slot;
    effects.grows[slot].frames = 0;
  }
  EXPECT_FALSE(anyGrowActive());
}

TEST_F(ProgramTest, GrowthShowsTheZoomFramesInTurnAndGivesTheSquareAtTheEnd) {
  startLocked();
  // Zoom frame f is filled with index 10 + f; player 1's stone table maps those to reds,
  // player 2's to blues.
  Picture& zoom = pictures.growImage;
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 350; ++x) zoom.image.pixels[y * 350 + x] = static_cast<uint8_t>(10 + x / 70);
  }
  for (int f = 0; f < 5; ++f) {
    pictures.stoneColours[1][10 + f] = packRgb(8 + 40 * f, 0, 0);
    pictures.stoneColours[2][10 + f] = packRgb(0, 0, 8 + 40 * f);
  }
  layBoard({"000", "000", "000"});
  game.players[1].pieces = game.players[2].pieces = 0;
  queueGrow(0, 0, 1, 0);
  queueGrow(2, 1, 2, 0);
  EXPECT_EQ(game.players[1].pieces, 1);
  EXPECT_EQ(game.players[2].pieces, 1);
  for (int f = 0; f < 5; ++f) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    EXPECT_EQ(cellAt(0, 0).owner, 0);
    growTick();
    // The 70 x 70 frame stands at (x - 10, y - 10) of the square.
    EXPECT_EQ(screenAt(290, 90), packRgb(8 + 40 * f, 0, 0));
    EXPECT_EQ(screenAt(359, 159), packRgb(8 + 40 * f, 0, 0));
    EXPECT_EQ(screenAt(420, 155), packRgb(0, 0, 8 + 40 * f));
  }
  EXPECT_EQ(cellAt(0, 0).owner, 1);
  EXPECT_EQ(cellAt(2, 1).owner, 2);
  EXPECT_FALSE(anyGrowActive());
  // A finished growth draws nothing more.
  screenAt(290, 90) = 0x0001;
  growTick();
  EXPECT_EQ(screenAt(290, 90), 0x0001);
}

TEST_F(ProgramTest, StartStonesGrowInOverFiveTicksOfARunningGame) {
  startLocked();
  unlockBackBuffer();
  ASSERT_FALSE(testsupport::tick().has_value());  // the first tick composes the screen
  ASSERT_TRUE(lockBackBuffer());
  game.boardCols = 5;
  game.boardRows = 5;
  resetBoard();
  game.gameRunning = 1;
  game.currentPlayer = 1;
  unlockBackBuffer();
  ASSERT_FALSE(testsupport::tick(4).has_value());
  EXPECT_EQ(cellAt(0, 0).owner, 0);
  ASSERT_FALSE(testsupport::tick().has_value());
  EXPECT_EQ(cellAt(0, 0).owner, 1);
  EXPECT_EQ(cellAt(4, 0).owner, 2);
  EXPECT_EQ(cellAt(4, 4).owner, 1);
  EXPECT_EQ(cellAt(0, 4).owner, 2);
  EXPECT_EQ(game.players[1].pieces, 2);
  EXPECT_EQ(game.players[2].pieces, 2);
  EXPECT_EQ(game.gameRunning, 1);
  EXPECT_EQ(game.gameOver, 0);
}

// ---- end of game ------------------------------------------------------------------------------

TEST_F(ProgramTest, NoDecisionWhileAGrowthRunsOrAJumpFliesOrAMoveExists) {
  startLocked();
  game.gameRunning = 1;
  game.currentPlayer = 1;
  layBoard({"12222", "22222", "22222", "22222", "22220"});
  // Player 1 has no move at all, but something still moves.
  effects.grows[40].frames = 1;
  checkEndOfGame();
  EXPECT_EQ(game.gameOver, 0);
  effects.grows[40].frames = 0;
  effects.jumpInFlight = 1;
  checkEndOfGame();
  EXPECT_EQ(game.gameOver, 0);
  effects.jumpInFlight = 0;
  // A jump two squares away is a move ...
  layBoard({"12222", "22222", "22022", "22222", "22222"});
  checkEndOfGame();
  EXPECT_EQ(game.gameOver, 0);
  EXPECT_EQ(game.gameRunning, 1);
  EXPECT_TRUE(runningGrows().empty());
  // ... an empty square three away is not.
  layBoard({"12202", "22222", "22222", "22222", "22222"});
  checkEndOfGame();
  EXPECT_EQ(game.gameOver, 1);
}

TEST_F(ProgramTest, APlayerWithoutStonesLosesAtOnceAndTheOtherGetsEveryEmptySquare) {
  startLocked();
  game.gameRunning = 1;
  game.currentPlayer = 2;
  layBoard({"10000", "01000", "00000", "00000", "00001"});
  game.players[1].pieces = 3;
  game.players[2].pieces = 0;
  checkEndOfGame();
  EXPECT_EQ(game.gameRunning, 0);
  EXPECT_EQ(game.gameOver, 1);
  EXPECT_EQ(game.players[1].wins, 1);
  EXPECT_EQ(game.players[2].wins, 0);
  EXPECT_EQ(game.players[1].pieces, 25);
  // Column by column, top to bottom, nothing converting.
  std::vector<Grow> fill;
  for (int c = 0; c < 5; ++c) {
    for (int r = 0; r < 5; ++r) {
      if (!(c == r && (c == 0 || c == 1 || c == 4))) fill.push_back({c, r, 1, 0});
    }
  }
  EXPECT_EQ(runningGrows(), fill);
  EXPECT_TRUE(textAt("WINS", 57, 147));
}

TEST_F(ProgramTest, APlayerWithoutAMoveGivesTheEmptySquaresAwayAndTheCountsDecide) {
  startLocked();
  struct Case {
    const char* name;
    int mover;
    std::vector<std::string> board;
    int wins1, wins2;  // after the decision, from 5 and 9
    int pieces1, pieces2;
    std::vector<Grow> fill;
    const char* text;
    int textX;
  };
  const Case cases[] = {
      // Player 1's stone in the corner is walled in; player 2 receives the rest.
      {"walled in", 1, {"12200", "22200", "22200", "00000", "00000"}, 5, 10, 1, 24,
       {{0, 3, 2, 0}, {0, 4, 2, 0}, {1, 3, 2, 0}, {1, 4, 2, 0}, {2, 3, 2, 0}, {2, 4, 2, 0},
        {3, 0, 2, 0}, {3, 1, 2, 0}, {3, 2, 2, 0}, {3, 3, 2, 0}, {3, 4, 2, 0},
        {4, 0, 2, 0}, {4, 1, 2, 0}, {4, 2, 2, 0}, {4, 3, 2, 0}, {4, 4, 2, 0}},
       "WINS", 162},
      // A full board: nothing is filled, player 1 has more stones.
      {"full, player 1 ahead", 2, {"11111", "11111", "11111", "22222", "22222"}, 6, 9, 15, 10,
       {}, "WINS", 57},
      {"full, player 2 ahead", 1, {"11111", "11111", "22222", "22222", "22222"}, 5, 10, 10, 15,
       {}, "WINS", 162},
      // Equal counts: a draw changes no wins.
      {"draw", 1, {"111111", "111111", "111222", "222222", "222222"}, 5, 9, 15, 15, {}, "REMIS", 105},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (GrowEffect& g : effects.grows) g.frames = 0;
    drawBackground();
    game.gameRunning = 1;
    game.gameOver = 0;
    game.currentPlayer = c.mover;
    game.players[1].wins = 5;
    game.players[2].wins = 9;
    layBoard(c.board);
    headless::machine.sounds.clear();
    checkEndOfGame();
    EXPECT_EQ(game.gameRunning, 0);
    EXPECT_EQ(game.gameOver, 1);
    EXPECT_EQ(runningGrows(), c.fill);
    EXPECT_EQ(game.players[1].pieces, c.pieces1);
    EXPECT_EQ(game.players[2].pieces, c.pieces2);
    EXPECT_EQ(game.players[1].wins, c.wins1);
    EXPECT_EQ(game.players[2].wins, c.wins2);
    EXPECT_TRUE(textAt(c.text, c.textX, 147));
    EXPECT_EQ(headless::machine.sounds, std::vector<std::string>{"result"});
  }
}

TEST_F(ProgramTest, ADrawLeavesTheTallyAlone) {
  startLocked();
  drawBackground();
  game.players[1].wins = 25;  // a tally redraw would store 5
  screenAt(60, 250) = 0x0001;
  announceResult(Result::Draw);
  EXPECT_EQ(game.players[1].wins, 25);
  EXPECT_EQ(screenAt(60, 250), 0x0001);
  EXPECT_TRUE(textAt("REMIS", 105, 147));
  EXPECT_FALSE(textAt("WINS", 57, 147));
  EXPECT_FALSE(textAt("WINS", 162, 147));
}

// The win word stands under the winner's count in both languages; the draw word in the middle
// between the two counts (DRAW, four letters, four pixels further right than REMIS).
TEST_F(ProgramTest, TheResultWordsAreInTheChosenLanguage) {
  struct Case {
    Language language;
    Result result;
    const char* word;
    int x;
    const char* notThere;
    int notX;
  };
  const Case cases[] = {
      {Language::German, Result::Draw, "REMIS", 105, "DRAW", 109},
      {Language::English, Result::Draw, "DRAW", 109, "REMIS", 105},
      {Language::English, Result::Player1Wins, "WINS", 57, "WINS", 162},
      {Language::English, Result::Player2Wins, "WINS", 162, "WINS", 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(languageCode(c.language)) + " " + c.word);
    testsupport::resetAll();
    startLocked();
    words.language = c.language;
    drawBackground();
    announceResult(c.result);
    EXPECT_TRUE(textAt(c.word, c.x, 147));
    EXPECT_FALSE(textAt(c.notThere, c.notX, 147));
  }
}

TEST_F(ProgramTest, AWinCountsAndRedrawsTheTally) {
  startLocked();
  Picture& dots = pictures.tallyDotImage;
  std::memset(dots.image.pixels, 2, 46 * 24);
  dots.colours[2] = packRgb(255, 255, 255);
  drawBackground();
  game.players[1].wins = 20;
  game.players[2].wins = 2;
  announceResult(Result::Player1Wins);  // the twenty-first win starts the tally over
  EXPECT_EQ(game.players[1].wins, 1);
  EXPECT_EQ(game.players[2].wins, 2);
  const Picture& bg = pictures.backgroundImage;
  const Pixel16 at100 = bg.colours[bg.image.pixels[250 * 1024 + 100]];
  EXPECT_EQ(screenAt(100, 250), at100);  // no second stroke
  EXPECT_NE(screenAt(60, 250), bg.colours[bg.image.pixels[250 * 1024 + 60]]);
  EXPECT_TRUE(textAt("WINS", 57, 147));
  announceResult(Result::Player2Wins);
  EXPECT_EQ(game.players[2].wins, 3);
  EXPECT_TRUE(textAt("WINS", 162, 147));
}

TEST_F(ProgramTest, TheDecidingTickShowsTheFillsFirstFrameAndTheFillGrowsIn) {
  startLocked();
  unlockBackBuffer();
  ASSERT_FALSE(testsupport::tick().has_value());
  game.gameRunning = 1;
  game.currentPlayer = 1;
  game.opponent = Opponent::Human;
  layBoard({"12200", "22200", "22200", "00000", "00000"});
  ASSERT_FALSE(testsupport::tick().has_value());
  EXPECT_EQ(game.gameOver, 1);
  // The fill shows its first frame in the deciding tick.
  ASSERT_FALSE(runningGrows().empty());
  EXPECT_EQ(effects.grows[0].frames, 4);
  ASSERT_FALSE(testsupport::tick(4).has_value());
  EXPECT_FALSE(anyGrowActive());
  EXPECT_EQ(cellAt(4, 4).owner, 2);
  EXPECT_EQ(cellAt(0, 0).owner, 1);
}

}  // namespace

// The counts stand under the result once a game is decided, and they include the fill: a
// side that is stuck leaves every empty square to the other.
struct FinalScoreCase {
  const char* name;
  int mover;
  std::vector<std::string> rows;
  const char* before[2];  // the counts drawn in the deciding tick, at their x
  int beforeX[2];
  const char* after[2];  // the counts drawn from the next tick on, with the fill
  int afterX[2];
};
const FinalScoreCase kFinalScores[] = {
    {"player 1 stuck, player 2 gets the fill", 1,
     {"12200", "22200", "22200", "00000", "00000"}, {"1", "8"}, {66, 172}, {"1", "24"}, {66, 168}},
    {"player 2 stuck, player 1 gets the fill", 2,
     {"21100", "11100", "11100", "00000", "00000"}, {"8", "1"}, {66, 172}, {"24", "1"}, {62, 172}},
    {"player 1 without stones", 1,
     {"22000", "00000", "00000", "00000", "00000"}, {"0", "2"}, {66, 172}, {"0", "25"}, {66, 168}},
};

TEST_F(ProgramTest, TheFinalCountsWithTheFillStandUnderTheResult) {
  for (const FinalScoreCase& c : kFinalScores) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    startLocked();
    unlockBackBuffer();
    ASSERT_FALSE(testsupport::tick().has_value());
    game.gameRunning = 1;
    game.gameOver = 0;
    game.currentPlayer = c.mover;
    game.opponent = Opponent::Human;
    layBoard(c.rows);
    ASSERT_FALSE(testsupport::tick().has_value());
    ASSERT_EQ(game.gameOver, 1);
    ASSERT_EQ(game.gameRunning, 0);
    ASSERT_TRUE(lockBackBuffer());
    // The deciding tick drew the counts before the end was found.
    EXPECT_TRUE(textAt(c.before[0], c.beforeX[0], 128));
    EXPECT_TRUE(textAt(c.before[1], c.beforeX[1], 128));
    unlockBackBuffer();
    ASSERT_FALSE(testsupport::tick(6).has_value());
    EXPECT_FALSE(anyGrowActive());
    int stones[3] = {0, 0, 0};
    for (int r = 0; r < game.boardRows; ++r) {
      for (int col = 0; col < game.boardCols; ++col) ++stones[cellAt(col, r).owner];
    }
    EXPECT_EQ(stones[0], 0);
    EXPECT_EQ(std::to_string(stones[1]), c.after[0]);
    EXPECT_EQ(std::to_string(stones[2]), c.after[1]);
    ASSERT_TRUE(lockBackBuffer());
    EXPECT_TRUE(textAt(c.after[0], c.afterX[0], 128));
    EXPECT_TRUE(textAt(c.after[1], c.afterX[1], 128));
    unlockBackBuffer();
  }
}
