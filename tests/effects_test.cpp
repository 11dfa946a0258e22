// The animations through which moves take effect: conversions (shrink, then grow), the jump's
// flight and landing, the cursor bracket around every drawing step, and the tick-by-tick
// timetable of clones and jumps through the frame step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/moves.h"
#include "moves_support.h"

namespace {

using namespace movesupport;
using testsupport::ProgramTest;

struct Square {
  int c, r;
  bool operator==(const Square&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Square& s) { return out << "(" << s.c << "," << s.r << ")"; }

struct Flip {
  int c, r, frames, newOwner;
  bool operator==(const Flip&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Flip& f) {
  return out << "(" << f.c << "," << f.r << " frames " << f.frames << " to " << f.newOwner << ")";
}
std::vector<Flip> runningFlips() {
  std::vector<Flip> out;
  for (const FlipEffect& f : effects.flips) {
    if (f.frames > 0) out.push_back({f.col, f.row, f.frames, f.newOwner});
  }
  return out;
}

int flipSounds() {
  int n = 0;
  for (const std::string& s : headless::machine.sounds) n += s == "flip";
  return n;
}

// ---- conversions -----------------------------------------------------------------------------

TEST_F(ProgramTest, QueueFlipTakesTheFirstFreeSlotAndAFullTableDropsTheRequest) {
  startGame(6, 6);
  effects.flips[0].frames = 3;
  effects.flips[2].frames = 1;
  queueFlip(4, 5, 2);
  EXPECT_EQ(effects.flipsActive, 1);
  const FlipEffect& f = effects.flips[1];
  EXPECT_EQ((std::vector<int>{f.col, f.row, f.frames, f.newOwner}), (std::vector<int>{4, 5, 5, 2}));
  queueFlip(1, 1, 1);
  EXPECT_EQ(effects.flips[3].frames, 5);

  for (FlipEffect& slot : effects.flips) slot = FlipEffect{0, 0, 2, 1};
  effects.flipsActive = 0;
  queueFlip(3, 3, 2);
  for (const FlipEffect& slot : effects.flips) {
    EXPECT_EQ((std::vector<int>{slot.col, slot.row, slot.frames, slot.newOwner}), (std::vector<int>{0, 0, 2, 1}));
  }
  EXPECT_EQ(effects.flipsActive, 0);
}

// Zoom frame f: index 20 + f on every third diagonal, transparent (index 0) elsewhere, so
// that both the restored background and what lay outside it show between the stone's pixels.
void stripedZoomStrip() {
  Picture& zoom = pictures.growImage;
  for (int v = 0; v < 70; ++v) {
    for (int x = 0; x < 350; ++x) {
      zoom.image.pixels[v * 350 + x] = static_cast<uint8_t>((x % 70 + v) % 3 == 0 ? 20 + x / 70 : 0);
    }
  }
  for (int p = 1; p <= 2; ++p) {
    pictures.stoneColours[p][0] = 0;
    for (int f = 0; f < 5; ++f) {
      pictures.stoneColours[p][20 + f] = p == 1 ? packRgb(200, 8 * f, 0) : packRgb(0, 8 * f, 200);
    }
  }
  // No background colour is the transparent 0.
  Picture& bg = pictures.backgroundImage;
  for (int i = 0; i < 256; ++i) bg.colours[i] = packRgb(i, 255 - i, 128);
}

TEST_F(ProgramTest, AShrinkRestoresThe50By50AndDrawsTheFramesBackwardsInTheOldColours) {
  for (int newOwner : {1, 2}) {
    const int oldOwner = 3 - newOwner;
    SCOPED_TRACE(testing::Message() << "to player " << newOwner);
    testsupport::resetAll();
    startGame(6, 6);
    layOwners({"1.....", "......", "......", "......", "......", ".....2"});
    cellAt(2, 2).owner = oldOwner;
    game.players[oldOwner].pieces += 1;
    stripedZoomStrip();
    const Cell& cell = cellAt(2, 2);
    for (int y = cell.y - 12; y < cell.y + 62; ++y) {
      for (int x = cell.x - 12; x < cell.x + 62; ++x) screenAt(x, y) = 0x1234;
    }
    const Screen junk = grab();
    queueFlip(2, 2, newOwner);
    for (int t = 0; t < 5; ++t) {
      const int frame = 4 - t;
      SCOPED_TRACE(testing::Message() << "tick " << t << ", zoom frame " << frame);
      flipTick();
      EXPECT_EQ(effects.flipsActive, 1);
      Screen expected = junk;
      for (int v = 0; v < 70; ++v) {
        for (int u = 0; u < 70; ++u) {
          const int x = cell.x - 10 + u, y = cell.y - 10 + v;
          Pixel16& e = expected[static_cast<size_t>(y) * kScreenWidth + x];
          if ((u + v) % 3 == 0) {
            e = pictures.stoneColours[oldOwner][20 + frame];
          } else if (u >= 10 && u < 60 && v >= 10 && v < 60) {
            e = bgPixel(x, y);
          }
        }
      }
      ASSERT_EQ(firstDifference(grab(), expected), "");
      // The square keeps its owner and the counts stand until the last frame.
      EXPECT_EQ(cell.owner, oldOwner);
      EXPECT_EQ(game.players[oldOwner].pieces, t < 4 ? 2 : 1);
      EXPECT_EQ(game.players[newOwner].pieces, t < 4 ? 1 : 2);
    }
    // The last frame handed the square to a growth in the new colours that converts nothing.
    EXPECT_TRUE(runningFlips().empty());
    const GrowEffect& g = effects.grows[0];
    EXPECT_EQ((std::vector<int>{g.col, g.row, g.frames, g.player, g.convertAfter}),
              (std::vector<int>{2, 2, 5, newOwner, 0}));
    // One more tick with the flag still set; it draws nothing and clears the flag.
    const Screen last = grab();
    flipTick();
    EXPECT_EQ(effects.flipsActive, 0);
    EXPECT_EQ(firstDifference(grab(), last), "");
  }
}

TEST_F(ProgramTest, ConvertedStonesGrowInAndNeverConvertTheirOwnNeighbours) {
  startGame(6, 6);
  // Player 1's clone at (1, 1) converts (2, 1); player 2's (3, 1) and (3, 2) lie next to
  // (2, 1) only.
  layOwners({"......", ".122..", "...2..", "......", "......", "......"});
  queueFlip(2, 1, 1);
  for (int t = 0; t < 5; ++t) flipTick();
  EXPECT_EQ(game.players[1].pieces, 2);
  EXPECT_EQ(game.players[2].pieces, 2);
  for (int t = 0; t < 5; ++t) {
    EXPECT_EQ(cellAt(2, 1).owner, 2) << t;
    growTick();
  }
  EXPECT_EQ(cellAt(2, 1).owner, 1);
  EXPECT_EQ(cellAt(3, 1).owner, 2);
  EXPECT_EQ(cellAt(3, 2).owner, 2);
  EXPECT_TRUE(runningFlips().empty());
  EXPECT_FALSE(anyGrowActive());
  EXPECT_TRUE(headless::machine.sounds.empty());
}

TEST_F(ProgramTest, ConvertNeighboursStartsOneFlipAndOneSoundPerEnemyStoneInPlay) {
  struct Case {
    const char* name;
    std::vector<std::string> board;  // 5 x 5
    Square square;
    int player;
    bool tableFull;
    std::vector<Square> flipped;  // in slot order
  };
  const Case cases[] = {
      {"the middle, mixed neighbours",
       {"2....", ".212.", ".112.", ".202.", "....."}, {2, 2}, 1, false,
       {{1, 1}, {1, 3}, {3, 1}, {3, 2}, {3, 3}}},
      {"player 2 converting", {".....", ".111.", ".121.", ".1.1.", "....."}, {2, 2}, 2, false,
       {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {3, 1}, {3, 2}, {3, 3}}},
      {"the corner, enemies just outside the board in play", {".....", ".....", ".....", "...11", "...12"},
       {4, 4}, 2, false, {{3, 3}, {3, 4}, {4, 3}}},
      {"nothing to convert", {".....", ".....", "..1..", "..1..", "....."}, {2, 2}, 1, false, {}},
      {"a full flip table still sounds", {".....", ".212.", ".1.1.", ".....", "....."}, {2, 2}, 1, true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    startGame(5, 5);
    layOwners(c.board);
    // Squares outside the 5 x 5 in play, next to the corner.
    for (int i = 3; i <= 5; ++i) {
      cellAt(5, i).owner = 1;
      cellAt(i, 5).owner = 1;
    }
    cellAt(c.square.c, c.square.r).owner = c.player;
    if (c.tableFull) {
      for (FlipEffect& f : effects.flips) f = FlipEffect{0, 0, 3, 2};
    }
    const std::vector<Flip> before = runningFlips();
    const Screen screen = grab();
    convertNeighbours(c.square.c, c.square.r, c.player);
    std::vector<Flip> expected;
    for (const Square& s : c.flipped) expected.push_back({s.c, s.r, 5, c.player});
    if (c.tableFull) expected = before;
    EXPECT_EQ(runningFlips(), expected);
    int enemies = 0;
    for (int dc = -1; dc <= 1; ++dc) {
      for (int dr = -1; dr <= 1; ++dr) {
        const int col = c.square.c + dc, row = c.square.r + dr;
        enemies += inPlay(col, row) && cellAt(col, row).owner == 3 - c.player;
      }
    }
    EXPECT_EQ(flipSounds(), enemies);
    EXPECT_EQ(headless::machine.sounds.size(), static_cast<size_t>(enemies));
    EXPECT_EQ(effects.flipsActive, c.flipped.empty() ? 0 : 1);
    // Nothing changes hands and nothing is drawn yet.
    EXPECT_EQ(cellAt(5, 5).owner, 1);
    EXPECT_EQ(firstDifference(grab(), screen), "");
  }
}

// ---- the jump -----------------------------------------------------------------------------------

// Stone-sheet frame (column c, row r) is index 40 + 10r + c, with a transparent pixel in
// every fifth place, so that what lies under the flying stone shows through it.
void numberedStoneSheet(int player) {
  Picture& sheet = pictures.stoneImage;
  for (int y = 0; y < 140; ++y) {
    for (int x = 0; x < 700; ++x) {
      const int u = x % 70, v = y % 70;
      sheet.image.pixels[y * 700 + x] = static_cast<uint8_t>((u + 2 * v) % 5 == 0 ? 0 : 40 + 10 * (y / 70) + x / 70);
    }
  }
  pictures.stoneColours[player][0] = 0;
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 10; ++c) pictures.stoneColours[player][40 + 10 * r + c] = packRgb(8 + 24 * c, 40 + 160 * r, 248);
  }
}

// `screen` with stone-sheet frame (fc, fr) of `player` drawn with its corner at (x, y).
Screen withFrame(Screen screen, int fc, int fr, int x, int y, int player) {
  const Picture& sheet = pictures.stoneImage;
  for (int v = 0; v < 70; ++v) {
    for (int u = 0; u < 70; ++u) {
      const Pixel16 p = pictures.stoneColours[player][sheet.image.pixels[(70 * fr + v) * 700 + 70 * fc + u]];
      if (p != 0) screen[static_cast<size_t>(y + v) * kScreenWidth + x + u] = p;
    }
  }
  return screen;
}

TEST_F(ProgramTest, AJumpFlies21StepsInWholePixelsOverASavedBackgroundAndLands) {
  struct Case {
    const char* name;
    int pitch;
    std::vector<std::string> board;  // 6 x 6; the jumping stone is player 1's
    Square from, to;
    int stepX, stepY;    // pixels per step
    int shortX, shortY;  // target minus the last drawn position
    std::vector<Square> converted;
  };
  const Case cases[] = {
      {"two columns and one row, over two stones", 2048, {"11....", ".1....", "......", "......", "......", ".....2"},
       {0, 0}, {2, 1}, 6, 3, 10, 5, {}},
      {"back up and left, on a wide pitch", 2560, {"......", "..1...", "......", "......", "......", ".....2"},
       {2, 1}, {0, 0}, -6, -3, -10, -5, {}},
      {"two rows up over a stone, on a wide pitch", 2560, {"......", "......", "...2..", "...1..", "......", ".....2"},
       {3, 3}, {3, 1}, 0, -6, 0, -10, {{3, 2}}},
      {"down and right over a stone, converting two", 2048, {"......", ".1....", "..2...", "....2.", "...2..", "......"},
       {1, 1}, {3, 3}, 6, 6, 10, 10, {{2, 2}, {3, 4}, {4, 3}}},
      {"two columns left and two rows down", 2048, {"......", "....1.", "......", "......", "......", "2....."},
       {4, 1}, {2, 3}, -6, 6, -10, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    headless::machine.pitch = c.pitch;
    startGame(6, 6);
    layOwners(c.board);
    numberedStoneSheet(1);
    const Cell& source = cellAt(c.from.c, c.from.r);
    const Cell& target = cellAt(c.to.c, c.to.r);
    const int pieces1 = game.players[1].pieces, pieces2 = game.players[2].pieces;
    startJump(c.to.c, c.to.r, c.from.c, c.from.r);
    const Screen ground = grab();  // the source emptied; everything the flight must keep
    for (int k = 0; k <= 20; ++k) {
      SCOPED_TRACE(testing::Message() << "step " << k);
      jumpTick();
      // Row 0 columns 0 to 9, row 1 columns 0 to 9, and row 1 column 9 once more.
      const int fc = k < 10 ? k : (k < 20 ? k - 10 : 9), fr = k < 10 ? 0 : 1;
      const int px = source.x + c.stepX * k, py = source.y + c.stepY * k;
      ASSERT_EQ(firstDifference(grab(), withFrame(ground, fc, fr, px - 10, py - 10, 1)), "");
      EXPECT_EQ(effects.savedX, px);
      EXPECT_EQ(effects.savedY, py);
      for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j) {
          ASSERT_EQ(effects.savedPixels[i][j], at(ground, px + i - 15, py + j - 15)) << i << "," << j;
        }
      }
      EXPECT_EQ(effects.jump.steps, 19 - k);
      EXPECT_EQ(effects.jumpInFlight, 1);
      EXPECT_EQ(game.players[1].pieces, pieces1 - 1);
      EXPECT_EQ(target.owner, 0);
      EXPECT_EQ(game.turnDone, 0);
      if (k == 20) {
        EXPECT_EQ(target.x - px, c.shortX);
        EXPECT_EQ(target.y - py, c.shortY);
      }
    }
    EXPECT_TRUE(headless::machine.sounds.empty());
    // The landing: the saved background back, the resting stone on the target.
    jumpTick();
    EXPECT_EQ(effects.jumpInFlight, 0);
    EXPECT_EQ(firstDifference(grab(), withFrame(ground, 0, 0, target.x - 10, target.y - 10, 1)), "");
    int leftOver = 0;
    for (const auto& column : effects.savedPixels) {
      for (int32_t v : column) leftOver += v != 0;
    }
    EXPECT_EQ(leftOver, 0);
    EXPECT_EQ(target.owner, 1);
    EXPECT_EQ(source.owner, 0);
    EXPECT_EQ(game.players[1].pieces, pieces1);
    EXPECT_EQ(game.players[2].pieces, pieces2);
    EXPECT_EQ(game.turnDone, 1);
    std::vector<Flip> flips;
    for (const Square& s : c.converted) flips.push_back({s.c, s.r, 5, 1});
    EXPECT_EQ(runningFlips(), flips);
    EXPECT_EQ(flipSounds(), static_cast<int>(c.converted.size()));
  }
}

TEST_F(ProgramTest, LandJumpPlacesTheStoneCountsPassesTheTurnAndConverts) {
  startGame(6, 6);
  layOwners({"......", "..2...", "...1..", "...2..", "......", "......"});
  numberedStoneSheet(2);
  const Screen before = grab();
  game.currentPlayer = 1;
  landJump(2, 2, 2);
  EXPECT_EQ(firstDifference(grab(), withFrame(before, 0, 0, cellAt(2, 2).x - 10, cellAt(2, 2).y - 10, 2)), "");
  EXPECT_EQ(cellAt(2, 2).owner, 2);
  EXPECT_EQ(game.players[2].pieces, 3);
  EXPECT_EQ(game.players[1].pieces, 1);
  EXPECT_EQ(game.turnDone, 1);
  EXPECT_EQ(runningFlips(), (std::vector<Flip>{{3, 2, 5, 2}}));
  EXPECT_EQ(headless::machine.sounds, std::vector<std::string>{"flip"});
}

// ---- the cursor bracket ------------------------------------------------------------------------

// Every drawing step puts back what lies under the hand first and saves it again afterwards:
// with the hand over its drawing, the picture left once the hand is gone is the same as with
// the hand far away.
TEST_F(ProgramTest, EveryDrawingStepErasesTheHandFirstAndSavesUnderItAfterwards) {
  struct Case {
    const char* name;
    std::function<void()> setUp;  // with the hand parked
    std::function<void()> step;
    Square near;  // the hand goes to this square's (x + 20, y + 20)
  };
  const std::vector<std::string> board = {"......", "......", "..1...", "......", "....2.", "......"};
  const Case cases[] = {
      {"markTargets", [] {}, [] { markTargets(2, 2, 1, 0); }, {3, 2}},
      {"clearMarks", [] { markTargets(2, 2, 1, 0); markTargets(2, 2, 0, 2); }, [] { clearMarks(); }, {3, 2}},
      {"startJump", [] {}, [] { startJump(4, 3, 2, 2); }, {2, 2}},
      {"growTick", [] { queueGrow(3, 2, 1, 0); }, [] { growTick(); }, {3, 2}},
      // The second frame: the first one draws the stone as it already stands.
      {"flipTick", [] { queueFlip(4, 4, 1); flipTick(); }, [] { flipTick(); }, {4, 4}},
      {"jumpTick in flight", [] { startJump(4, 3, 2, 2); for (int i = 0; i < 4; ++i) jumpTick(); },
       [] { jumpTick(); }, {2, 2}},
      {"jumpTick landing", [] { startJump(4, 3, 2, 2); for (int i = 0; i < 21; ++i) jumpTick(); },
       [] { jumpTick(); }, {4, 3}},
      {"landJump", [] {}, [] { landJump(3, 3, 1); }, {3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen result[2];
    for (int over = 0; over < 2; ++over) {
      testsupport::resetAll();
      startGame(6, 6);
      layOwners(board);
      c.setUp();
      if (over) {
        mouse.cursorX = cellAt(c.near.c, c.near.r).x + 20;
        mouse.cursorY = cellAt(c.near.c, c.near.r).y + 20;
      }
      drawHand();
      const Screen withHand = grab();
      c.step();
      if (over) {
        // The step draws where the hand is.
        bool drewUnderHand = false;
        for (int y = mouse.cursorY; y < mouse.cursorY + 44; ++y) {
          for (int x = mouse.cursorX; x < mouse.cursorX + 70; ++x) drewUnderHand |= screenAt(x, y) != at(withHand, x, y);
        }
        EXPECT_TRUE(drewUnderHand);
      }
      eraseCursor();
      result[over] = grab();
    }
    EXPECT_EQ(firstDifference(result[1], result[0]), "");
  }
}

// ---- the timetable -----------------------------------------------------------------------------

struct Range {
  int first = -1, last = -1;  // -1: never
  bool operator==(const Range&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Range& r) {
  return r.first < 0 ? out << "never" : out << "ticks " << r.first << " to " << r.last;
}

struct CountChange {
  int tick, d1, d2;
};

// One move, tick 0 being the tick whose click commits it; every tick is counted from there.
struct TimetableRow {
  const char* name;
  int mode;  // 2: two humans, 1: against the computer
  std::vector<std::string> board;
  Square from, to;
  bool jump;
  Range moverFrames;  // growth frames on the target, or flight steps
  int arrives;        // the target gets its owner
  Range shrink;       // shrink frames of the converted stones
  int flipSoundsAt;   // the tick of their sounds
  Range regrow;       // their growth in the mover's colours
  int converted;      // they change owner
  std::vector<Square> convertedSquares;
  Square computerTarget;  // the computer's clone (mode 1)
  Range computerFrames;
  int computerArrives;
  std::vector<int> turnPasses;  // ticks at whose end the player to move changes
  std::vector<CountChange> counts;
  Square probe;    // a stone of the player to move next, with room to move
  int firstClick;  // the first tick whose click is taken
};

struct TickView {
  int targetGrow, steps, inFlight, targetOwner, player, p1, p2, flipSounds, selection;
  std::vector<int> shrink, regrow, owners;
  int computerGrow, computerOwner;
};

int growFramesOn(Square s) {
  for (const GrowEffect& g : effects.grows) {
    if (g.frames > 0 && g.col == s.c && g.row == s.r) return g.frames;
  }
  return 0;
}
int flipFramesOn(Square s) {
  for (const FlipEffect& f : effects.flips) {
    if (f.frames > 0 && f.col == s.c && f.row == s.r) return f.frames;
  }
  return 0;
}

// The ticks in which a count of frames left went down by one: a frame was drawn. A count that
// appears at 5 was queued after the drawing of its tick.
Range drawnTicks(const std::vector<int>& left) {
  Range r;
  int before = 0;
  for (int t = 0; t < static_cast<int>(left.size()); ++t) {
    const bool drawn = left[t] != before && !(before == 0 && left[t] == 5);
    if (drawn) {
      if (r.first < 0) r.first = t;
      r.last = t;
    }
    before = left[t];
  }
  return r;
}
int firstTickWith(const std::vector<int>& values, int value) {
  for (int t = 0; t < static_cast<int>(values.size()); ++t) {
    if (values[t] == value) return t;
  }
  return -1;
}

constexpr int kTimetableTicks = 36;

// Plays the row's move through the frame step and records every tick. With a probe tick, the
// next player clicks the probe stone so that the click is seen in that tick.
std::vector<TickView> playRow(const TimetableRow& row, int probeTick) {
  std::vector<TickView> views;
  testsupport::resetAll();
  startGame(static_cast<int>(row.board[0].size()), static_cast<int>(row.board.size()), row.mode);
  layOwners(row.board);
  unlockBackBuffer();
  clickAt(midX(row.from.c, row.from.r), midY(row.from.c, row.from.r));
  EXPECT_EQ(game.selectionActive, 1);
  pressAt(midX(row.to.c, row.to.r), midY(row.to.c, row.to.r));
  releaseLeft();
  headless::machine.sounds.clear();
  for (int t = 0; t < kTimetableTicks; ++t) {
    if (t == probeTick - 1) {
      headless::machine.pendingDX = midX(row.probe.c, row.probe.r) - mouse.cursorX;
      headless::machine.pendingDY = midY(row.probe.c, row.probe.r) - mouse.cursorY;
      headless::machine.leftDown = true;
    }
    if (t == probeTick) headless::machine.leftDown = false;
    const size_t soundsBefore = headless::machine.sounds.size();
    EXPECT_FALSE(testsupport::tick().has_value());
    TickView v{};
    v.targetGrow = growFramesOn(row.to);
    v.steps = effects.jump.steps;
    v.inFlight = effects.jumpInFlight;
    v.targetOwner = cellAt(row.to.c, row.to.r).owner;
    v.player = game.currentPlayer;
    v.p1 = game.players[1].pieces;
    v.p2 = game.players[2].pieces;
    v.flipSounds = 0;
    for (size_t i = soundsBefore; i < headless::machine.sounds.size(); ++i) {
      v.flipSounds += headless::machine.sounds[i] == "flip";
    }
    v.selection = game.selectionActive;
    for (const Square& s : row.convertedSquares) {
      v.shrink.push_back(flipFramesOn(s));
      v.regrow.push_back(growFramesOn(s));
      v.owners.push_back(cellAt(s.c, s.r).owner);
    }
    v.computerGrow = row.mode == 1 ? growFramesOn(row.computerTarget) : 0;
    v.computerOwner = row.mode == 1 ? cellAt(row.computerTarget.c, row.computerTarget.r).owner : 0;
    views.push_back(v);
    if (probeTick >= 0 && t == probeTick) break;
  }
  return views;
}

TEST_F(ProgramTest, MovesResolveTickByTickOnTheirTimetable) {
  const TimetableRow rows[] = {
      {"a human clone converting nothing", 2, {"......", ".1....", "......", "......", "....2.", "......"},
       {1, 1}, {2, 2}, false, {0, 4}, 4, {}, -1, {}, -1, {}, {}, {}, -1,
       {0}, {{0, 1, 0}}, {4, 4}, 5},
      {"a human clone next to three enemy stones", 2, {"1.2...", "..22..", ".2....", "......", "......", ".....2"},
       {0, 0}, {1, 1}, false, {0, 4}, 4, {4, 8}, 4, {9, 13}, 13, {{2, 0}, {2, 1}, {1, 2}}, {}, {}, -1,
       {0}, {{0, 1, 0}, {8, 3, -3}}, {5, 5}, 14},
      {"a jump converting nothing", 2, {"1.....", "......", "......", "......", "......", ".....2"},
       {0, 0}, {2, 1}, true, {0, 20}, 21, {}, -1, {}, -1, {}, {}, {}, -1,
       {21}, {{0, -1, 0}, {21, 1, 0}}, {5, 5}, 22},
      {"a jump converting two", 2, {"1.....", "...2..", "...2..", "......", "......", ".....2"},
       {0, 0}, {2, 1}, true, {0, 20}, 21, {22, 26}, 21, {27, 31}, 31, {{3, 1}, {3, 2}}, {}, {}, -1,
       {21}, {{0, -1, 0}, {21, 1, 0}, {26, 2, -2}}, {5, 5}, 32},
      // The computer's only useful move is the clone into (4, 0); it is committed after the
      // growth of tick 4, so its frames follow one tick later than a human's would.
      {"a human clone, then the computer's clone", 1, {"2222.", "22222", "11111", "11111", "111.."},
       {2, 4}, {3, 4}, false, {0, 4}, 4, {}, -1, {}, -1, {}, {4, 0}, {5, 9}, 9,
       {0, 4}, {{0, 1, 0}, {4, 0, 1}}, {4, 3}, 10},
  };
  for (const TimetableRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<TickView> views = playRow(row, -1);
    ASSERT_EQ(views.size(), static_cast<size_t>(kTimetableTicks));
    std::vector<int> target, owner, computerGrow, computerOwner;
    for (const TickView& v : views) {
      target.push_back(v.targetGrow);
      owner.push_back(v.targetOwner);
      computerGrow.push_back(v.computerGrow);
      computerOwner.push_back(v.computerOwner);
    }
    const int mover = 1;
    if (row.jump) {
      // A jump in flight at the end of a tick drew a step in it; step k is drawn in tick k.
      Range flight;
      for (int t = 0; t < kTimetableTicks; ++t) {
        if (!views[t].inFlight) continue;
        if (flight.first < 0) flight.first = t;
        flight.last = t;
        EXPECT_EQ(views[t].steps, 19 - t) << "tick " << t;
      }
      EXPECT_EQ(flight, row.moverFrames) << "flight";
    } else {
      EXPECT_EQ(drawnTicks(target), row.moverFrames) << "growth of the new stone";
    }
    EXPECT_EQ(firstTickWith(owner, mover), row.arrives) << "the target's owner";

    // Conversions: all together, their sounds in one tick.
    for (size_t i = 0; i < row.convertedSquares.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "converted " << row.convertedSquares[i]);
      std::vector<int> shrink, regrow, owners;
      for (const TickView& v : views) {
        shrink.push_back(v.shrink[i]);
        regrow.push_back(v.regrow[i]);
        owners.push_back(v.owners[i]);
      }
      EXPECT_EQ(drawnTicks(shrink), row.shrink);
      EXPECT_EQ(drawnTicks(regrow), row.regrow);
      EXPECT_EQ(firstTickWith(owners, mover), row.converted);
    }
    for (int t = 0; t < kTimetableTicks; ++t) {
      EXPECT_EQ(views[t].flipSounds, t == row.flipSoundsAt ? static_cast<int>(row.convertedSquares.size()) : 0)
          << "flip sounds in tick " << t;
    }
    if (row.mode == 1) {
      EXPECT_EQ(drawnTicks(computerGrow), row.computerFrames) << "the computer's clone";
      EXPECT_EQ(firstTickWith(computerOwner, 2), row.computerArrives);
    }

    // The turn and the counts change at these ticks and no others.
    // Counts before the move, from the board.
    int player = 1, p1 = 0, p2 = 0;
    for (const std::string& r : row.board) {
      for (char ch : r) {
        p1 += ch == '1';
        p2 += ch == '2';
      }
    }
    for (int t = 0; t < kTimetableTicks; ++t) {
      SCOPED_TRACE(testing::Message() << "tick " << t);
      for (const CountChange& change : row.counts) {
        if (change.tick == t) {
          p1 += change.d1;
          p2 += change.d2;
        }
      }
      EXPECT_EQ(views[t].p1, p1);
      EXPECT_EQ(views[t].p2, p2);
      for (int passes : row.turnPasses) {
        if (passes == t) player = 3 - player;
      }
      EXPECT_EQ(views[t].player, player);
    }

    // A click of the player to move is lost in the tick before the first one that takes it.
    for (int probe : {row.firstClick - 1, row.firstClick}) {
      SCOPED_TRACE(testing::Message() << "click seen in tick " << probe);
      const std::vector<TickView> probed = playRow(row, probe);
      ASSERT_EQ(probed.size(), static_cast<size_t>(probe + 1));
      EXPECT_EQ(probed.back().selection, probe == row.firstClick ? 1 : 0);
    }
  }
}

}  // namespace
