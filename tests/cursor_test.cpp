// The hand cursor: what it saves under its mask, what it puts back, where it is drawn, the
// overlay in the colour of the player to move, and the bracket that other drawing keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "game/match.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "support/fixture.h"
#include "ui/drawing.h"

using headless::machine;

namespace {

constexpr uint16_t kPadding = 0x5A5A;
constexpr int kW = kCursorWidth, kH = kCursorHeight;

// Colours of the fixture pictures.
constexpr Pixel16 kHandColour = 0x7BEF;
constexpr Pixel16 kOwnOverlayColour = 0x1111;  // hand_e1's own table: never drawn
constexpr Pixel16 kPlayer1Colour = 0xF800;
constexpr Pixel16 kPlayer2Colour = 0x001F;
constexpr Pixel16 kIdleColour = 0x07E0;

// The mask covers columns 2..65 and rows 1..41 of the box, except three pixels whose index
// converts to 0 through the mask's own table. The hand paints two of every three pixels
// inside the mask; the game overlay covers columns 20..29, the idle overlay 30..39, both on
// rows 10..19.
bool inMaskRect(int i, int j) { return i >= 2 && i < 66 && j >= 1 && j < 42; }
bool maskHole(int i, int j) { return j == 20 && i >= 10 && i < 13; }
bool maskCovers(int i, int j) { return inMaskRect(i, j) && !maskHole(i, j); }
bool handPaints(int i, int j) { return maskCovers(i, j) && (i + j) % 3 != 0; }
bool gameOverlayPaints(int i, int j) { return i >= 20 && i < 30 && j >= 10 && j < 20; }
bool idleOverlayPaints(int i, int j) { return i >= 30 && i < 40 && j >= 10 && j < 20; }

struct HandFixture {
  std::vector<uint8_t> mask, hand, stone, idle;
  Pixel16 maskColours[256] = {}, handColours[256] = {}, stoneOwn[256] = {}, idleColours[256] = {};
  Pixel16 player1[256] = {}, player2[256] = {};

  HandFixture() : mask(kW * kH), hand(kW * kH), stone(kW * kH), idle(kW * kH) {
    for (int j = 0; j < kH; ++j) {
      for (int i = 0; i < kW; ++i) {
        const int at = j * kW + i;
        mask[at] = maskHole(i, j) ? 2 : (inMaskRect(i, j) ? 1 : 0);
        hand[at] = handPaints(i, j) ? 3 : 0;
        stone[at] = gameOverlayPaints(i, j) ? 5 : 0;
        idle[at] = idleOverlayPaints(i, j) ? 6 : 0;
      }
    }
    maskColours[1] = 0x0F0F;  // index 2 stays black: not covered
    handColours[3] = kHandColour;
    stoneOwn[5] = kOwnOverlayColour;
    player1[5] = kPlayer1Colour;
    player2[5] = kPlayer2Colour;
    idleColours[6] = kIdleColour;
    pictures.handMaskImage = Picture{IndexedImage{mask.data(), kW, kH}, maskColours};
    pictures.handImage = Picture{IndexedImage{hand.data(), kW, kH}, handColours};
    pictures.handStoneImage = Picture{IndexedImage{stone.data(), kW, kH}, stoneOwn};
    pictures.handIdleImage = Picture{IndexedImage{idle.data(), kW, kH}, idleColours};
    pictures.stoneColours[1] = player1;
    pictures.stoneColours[2] = player2;
  }
};

// A screen of distinct values (never 1, the "nothing saved" mark) in rows of `pitch` bytes.
struct Screen {
  int32_t pitch;
  std::vector<uint16_t> words;
  explicit Screen(int32_t pitchBytes) : pitch(pitchBytes) {
    words.assign(static_cast<size_t>(pitch / 2) * kScreenHeight, kPadding);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) at(x, y) = background(x, y);
    }
    display.view.screenPixels = words.data();
    display.view.pitch = pitch;
  }
  static uint16_t background(int x, int y) {
    const uint16_t v = static_cast<uint16_t>(x * 31 + y * 1021 + 7);
    return v == 1 ? 2 : v;
  }
  uint16_t& at(int x, int y) { return words[static_cast<size_t>(y) * (pitch / 2) + x]; }
  uint16_t at(int x, int y) const { return words[static_cast<size_t>(y) * (pitch / 2) + x]; }
};

// What the screen must show: the background, with the hand and the right overlay at (cx, cy).
uint16_t expectedPixel(int x, int y, int cx, int cy, bool running, int player) {
  const int i = x - cx, j = y - cy;
  uint16_t v = Screen::background(x, y);
  if (i < 0 || i >= kW || j < 0 || j >= kH) return v;
  if (handPaints(i, j)) v = kHandColour;
  if (running && gameOverlayPaints(i, j)) v = player == 1 ? kPlayer1Colour : kPlayer2Colour;
  if (!running && idleOverlayPaints(i, j)) v = kIdleColour;
  return v;
}

// Compares the whole screen and the padding after each row; reports the first few faults.
void expectScreen(const Screen& s, int cx, int cy, bool running, int player, const std::string& name) {
  int wrong = 0;
  for (int y = 0; y < kScreenHeight && wrong < 5; ++y) {
    for (int x = 0; x < s.pitch / 2 && wrong < 5; ++x) {
      const uint16_t expected = x < kScreenWidth ? expectedPixel(x, y, cx, cy, running, player) : kPadding;
      if (s.at(x, y) != expected) {
        ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << s.at(x, y)
                      << ", expected " << expected;
        ++wrong;
      }
    }
  }
}

class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::resetAll();
    savedPictures = pictures;
  }
  void TearDown() override {
    pictures = savedPictures;
    testsupport::resetAll();
  }
  void drawAt(int x, int y) {
    mouse.cursorX = x;
    mouse.cursorY = y;
    drawHand();
  }
  PictureSet savedPictures;
};

TEST_F(CursorTest, EraseBeforeAnyCaptureChangesNothing) {
  const HandFixture hand;
  Screen screen(2048);
  resetCursor();
  eraseCursor();
  expectScreen(screen, -1000, -1000, false, 1, "first erase");
}

class CursorMoves : public CursorTest, public ::testing::WithParamInterface<int32_t> {};

// The hand goes through overlapping steps, the four corners of its range and back; at each
// stop the screen is the background with the hand at that stop and nothing else.
TEST_P(CursorMoves, LeaveNoTrace) {
  const HandFixture hand;
  Screen screen(GetParam());
  const std::pair<int, int> path[] = {{512, 384}, {530, 390}, {500, 370}, {100, 100}, {1014, 758},
                                      {1000, 740}, {0, 0},    {1014, 0},  {0, 758},   {512, 384}};
  for (const auto& [x, y] : path) {
    drawAt(x, y);
    expectScreen(screen, x, y, false, 1, "hand at " + std::to_string(x) + ", " + std::to_string(y));
  }
  eraseCursor();
  expectScreen(screen, -1000, -1000, false, 1, "after the last erase");
}

INSTANTIATE_TEST_SUITE_P(Pitches, CursorMoves, ::testing::Values(2048, 3000),
                         [](const ::testing::TestParamInfo<int32_t>& param) {
                           return "pitch" + std::to_string(param.param);
                         });

TEST_F(CursorTest, InTheBottomRightCornerOnlyTheOnScreenPartIsSaved) {
  const HandFixture hand;
  Screen screen(2560);
  mouse.cursorX = 1014;
  mouse.cursorY = 758;
  captureUnderCursor();
  EXPECT_EQ(cursor.cursorSaveX, 1014);
  EXPECT_EQ(cursor.cursorSaveY, 758);
  int saved = 0;
  for (int i = 0; i < 80; ++i) {
    for (int j = 0; j < 50; ++j) {
      const bool onScreen = i < 10 && j < 10;
      const int32_t expected =
          onScreen && i < kW && j < kH && maskCovers(i, j) ? Screen::background(1014 + i, 758 + j) : kNothingSaved;
      EXPECT_EQ(cursor.cursorSave[i][j], expected) << i << ", " << j;
      if (expected != kNothingSaved) ++saved;
    }
  }
  EXPECT_EQ(saved, 8 * 9) << "columns 2..9 and rows 1..9 of the mask lie on the screen";
}

// The overlay is the game's state when the hand is drawn: the hand is drawn at one place
// through the states of a case in turn, and each drawing shows the latest.
struct OverlayState {
  uint8_t gameRunning;
  int32_t currentPlayer;
};
struct OverlayCase {
  const char* name;
  std::vector<OverlayState> states;
};
const OverlayCase kOverlayCases[] = {
    {"player 1 to move", {{1, 1}}},
    {"player 2 to move", {{1, 2}}},
    {"no game", {{0, 1}}},
    {"no game after player 2 moved last", {{0, 2}}},
    {"the turn passes, then the game ends", {{1, 1}, {1, 2}, {0, 2}}},
};

TEST_F(CursorTest, OverlayFollowsTheTurn) {
  const HandFixture hand;
  for (const OverlayCase& c : kOverlayCases) {
    Screen screen(2048);
    resetCursor();
    for (size_t n = 0; n < c.states.size(); ++n) {
      game.gameRunning = c.states[n].gameRunning;
      game.currentPlayer = c.states[n].currentPlayer;
      drawAt(300, 200);
      expectScreen(screen, 300, 200, c.states[n].gameRunning != 0, c.states[n].currentPlayer,
                   std::string(c.name) + ", drawing " + std::to_string(n + 1));
    }
  }
}

TEST_F(CursorTest, AScreenPixelOfValueOneIsNotPutBack) {
  const HandFixture hand;
  Screen screen(2048);
  const int cx = 400, cy = 300;
  // One pixel that the hand paints and one that only the mask covers, both of value 1.
  const int pi = 4, pj = 2;  // (4 + 2) % 3 == 0: masked, not painted
  const int qi = 5, qj = 2;  // painted by the hand
  ASSERT_TRUE(maskCovers(pi, pj) && !handPaints(pi, pj));
  ASSERT_TRUE(handPaints(qi, qj));
  screen.at(cx + pi, cy + pj) = 1;
  screen.at(cx + qi, cy + qj) = 1;
  drawAt(cx, cy);
  EXPECT_EQ(cursor.cursorSave[qi][qj], kNothingSaved);
  drawAt(600, 500);
  EXPECT_EQ(screen.at(cx + qi, cy + qj), kHandColour) << "the hand's pixel stays behind";
  EXPECT_EQ(screen.at(cx + pi, cy + pj), 1);
  // Every other pixel under the old place is back.
  screen.at(cx + pi, cy + pj) = Screen::background(cx + pi, cy + pj);
  screen.at(cx + qi, cy + qj) = Screen::background(cx + qi, cy + qj);
  expectScreen(screen, 600, 500, false, 1, "after leaving");
}

// A picture drawn over the hand's box: inside the bracket (erase, draw, capture) it stays
// when the hand moves away; outside it, the hand puts back the old pixels under its mask.
TEST_F(CursorTest, DrawingIsKeptInsideTheBracketAndOverwrittenUnderTheMaskOutsideIt) {
  const HandFixture hand;
  for (const bool bracketed : {true, false}) {
    SCOPED_TRACE(bracketed ? "inside the bracket" : "outside the bracket");
    resetCursor();
    Screen screen(2048);
    drawAt(200, 200);
    if (bracketed) eraseCursor();
    for (int y = 190; y < 260; ++y) {
      for (int x = 190; x < 290; ++x) screen.at(x, y) = 0x2222;
    }
    if (bracketed) captureUnderCursor();
    drawAt(600, 500);
    for (int y = 190; y < 260; ++y) {
      for (int x = 190; x < 290; ++x) {
        const int i = x - 200, j = y - 200;
        const bool underMask = i >= 0 && i < kW && j >= 0 && j < kH && maskCovers(i, j);
        ASSERT_EQ(screen.at(x, y), underMask && !bracketed ? Screen::background(x, y) : 0x2222)
            << x << ", " << y;
      }
    }
  }
}

// ---- the whole program ------------------------------------------------------------------

// The 70 x 44 box at (x, y) of the headless back buffer.
std::vector<uint16_t> box(int x, int y) {
  std::vector<uint16_t> out;
  for (int j = 0; j < kH; ++j) {
    for (int i = 0; i < kW && x + i < kScreenWidth; ++i) {
      if (y + j < kScreenHeight) out.push_back(headless::pixel(x + i, y + j));
    }
  }
  return out;
}

class CursorProgram : public testsupport::ProgramTest, public ::testing::WithParamInterface<int32_t> {};

// With the plain fixture pictures the hand's overlay covers its whole box in a grey ramp, so
// the hand is easy to tell from what lies under it.
TEST_P(CursorProgram, FollowsTheMouseWithoutTraces) {
  machine.baseDirectory = testsupport::makeFixtureData();
  machine.pitch = GetParam();
  ASSERT_FALSE(testsupport::startUp().has_value());
  ASSERT_FALSE(testsupport::tick().has_value());
  EXPECT_EQ(headless::pixel(512, 384), packRgb(16, 16, 16)) << "the hand at its start";

  const int ax = 420, ay = 210, bx = 650, by = 480;
  const std::vector<uint16_t> cleanA = box(ax, ay), cleanB = box(bx, by), cleanCorner = box(1014, 758);

  auto moveTo = [](int x, int y) {
    machine.pendingDX = x - mouse.cursorX;
    machine.pendingDY = y - mouse.cursorY;
    ASSERT_FALSE(testsupport::tick().has_value());
  };
  moveTo(ax, ay);
  for (int j = 0; j < kH; j += 7) {
    for (int i = 0; i < kW; i += 5) {
      const int v = 16 + (i + j) % 200;
      ASSERT_EQ(headless::pixel(ax + i, ay + j), packRgb(v, v, v)) << i << ", " << j;
    }
  }
  const std::vector<uint16_t> startPlace = box(512, 384);
  moveTo(bx, by);
  EXPECT_EQ(box(ax, ay), cleanA) << "the hand left a trace at its first stop";
  EXPECT_NE(box(bx, by), cleanB) << "the hand is not drawn at its second stop";
  EXPECT_EQ(box(512, 384), startPlace);

  // Far past the bottom-right corner: the hand stops at 1014, 758, cut by the screen edges.
  machine.pendingDX = 5000;
  machine.pendingDY = 5000;
  ASSERT_FALSE(testsupport::tick().has_value());
  EXPECT_EQ(mouse.cursorX, 1014);
  EXPECT_EQ(mouse.cursorY, 758);
  EXPECT_EQ(box(bx, by), cleanB) << "the hand left a trace at its second stop";
  EXPECT_EQ(headless::pixel(1023, 767), packRgb(34, 34, 34));
  moveTo(ax, ay);
  EXPECT_EQ(box(1014, 758), cleanCorner) << "the hand left a trace in the corner";

  // Nothing is ever written past the 1024 pixels of a row.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int off = 2048; off < machine.pitch; ++off) {
      ASSERT_EQ(machine.backBuffer[static_cast<size_t>(y) * machine.pitch + off], 0) << "row " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pitches, CursorProgram, ::testing::Values(2048, 2600),
                         [](const ::testing::TestParamInfo<int32_t>& param) {
                           return "pitch" + std::to_string(param.param);
                         });

}  // namespace
