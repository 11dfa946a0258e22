// The board grid, the preview stones and their colour tables, the faces, the tally and the
// first composition of the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "support/board_sizes.h"
#include "support/fixture.h"
#include "ui/drawing.h"
#include "ui/text.h"

namespace {

using testsupport::ProgramTest;

struct Rgb {
  int r, g, b;
};

// Starts the program on the plain fixture pictures (the chosen layout and pitch) and locks
// the back buffer, as a tick would.
void startLocked(uint32_t red = 0xF800, uint32_t green = 0x07E0, uint32_t blue = 0x001F,
                 int32_t pitch = 2048) {
  headless::machine.redMask = red;
  headless::machine.greenMask = green;
  headless::machine.blueMask = blue;
  headless::machine.pitch = pitch;
  testsupport::startLocked();
}

// Makes the whole background one colour.
void plainBackground(Rgb c) {
  Picture& bg = pictures.backgroundImage;
  std::memset(bg.image.pixels, 1, static_cast<size_t>(bg.image.width) * bg.image.height);
  bg.colours[1] = packRgb(c.r, c.g, c.b);
}

void fillPicture(Picture& picture, uint8_t index) {
  std::memset(picture.image.pixels, index,
              static_cast<size_t>(picture.image.width) * picture.image.height);
}

struct Box {
  int left, top, right, bottom;
};

// The smallest box around every screen pixel that differs from `unchanged`.
Box changedBox(Pixel16 unchanged) {
  Box box{kScreenWidth, kScreenHeight, -1, -1};
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (screenAt(x, y) == unchanged) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// ---- board grid ----------------------------------------------------------------------

// On the usual pitch and on a wide one, whose rows the grid must step by the pitch.
TEST_F(ProgramTest, GridPlacesTheBoardAndSpansItsCapsForEverySize) {
  for (const int32_t pitch : {2048, 2560}) {
    SCOPED_TRACE(testing::Message() << "pitch " << pitch);
    testsupport::resetAll();
    startLocked(0xF800, 0x07E0, 0x001F, pitch);
    plainBackground({200, 200, 200});
    for (const testsupport::BoardSize& c : testsupport::kBoardSizes) {
      SCOPED_TRACE(c.name);
      drawBackground();
      drawing.screenDrawn = 0;
      drawBoardGrid(c.cols, c.rows);
      EXPECT_EQ(drawing.boardLeft, c.left);
      EXPECT_EQ(drawing.boardTop, c.top);
      EXPECT_EQ(drawing.screenDrawn, 1);
      // The fixture's line caps are solid, so the caps reach 5 pixels beyond the lines.
      const Box box = changedBox(packRgb(200, 200, 200));
      EXPECT_EQ(box.left, c.left - 35);
      EXPECT_EQ(box.top, c.top - 35);
      EXPECT_EQ(box.right, c.left + 65 * c.cols + 24);
      EXPECT_EQ(box.bottom, c.top + 65 * c.rows + 24);
      if (c.cols == 10 && c.rows == 10) {
        // The largest board spans columns 240 to 949 and rows 30 to 739.
        EXPECT_EQ(box.left, 240);
        EXPECT_EQ(box.right, 949);
        EXPECT_EQ(box.top, 30);
        EXPECT_EQ(box.bottom, 739);
      }
      // A square's interior is untouched, the line beside it is darkened.
      const int x = c.left + 65 * (c.cols - 1), y = c.top + 65 * (c.rows - 1);
      EXPECT_EQ(screenAt(x, y), packRgb(200, 200, 200));
      EXPECT_EQ(screenAt(x + 54, y + 54), packRgb(200, 200, 200));
      EXPECT_NE(screenAt(x + 55, y + 20), packRgb(200, 200, 200));
      EXPECT_NE(screenAt(x - 1, y + 20), packRgb(200, 200, 200));
    }
  }
}

// 200 times the single-precision 0.64 is just below 128 and 100 times it just below 64; a
// product rounded to single precision first would give 128 and 64.
// A crossing is darkened twice, the second time from what the screen kept of the first.
struct DarkCase {
  const char* name;
  uint32_t red, green, blue;
  Rgb background, once, twice;
};
const DarkCase kDarkening[] = {
    // 127 is kept as 120 in a 5-bit field; 63 as 60 in the 6-bit green.
    {"5-6-5", 0xF800, 0x07E0, 0x001F, {200, 100, 200}, {127, 63, 127}, {76, 38, 76}},
    // 5-5-5: 96 gives 61, kept as 56, which gives 35.
    {"5-5-5", 0x7C00, 0x03E0, 0x001F, {200, 96, 200}, {127, 61, 127}, {76, 35, 76}},
};

TEST_F(ProgramTest, GridDarkensBy064TruncatingAndReadsCrossingsBackFromTheScreen) {
  for (const DarkCase& c : kDarkening) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    startLocked(c.red, c.green, c.blue);
    plainBackground(c.background);
    drawBackground();
    drawBoardGrid(6, 6);
    // (400, 230) lies on the first vertical line only, (400, 190) where it crosses the first
    // horizontal line, (405, 230) inside square (0, 0).
    EXPECT_EQ(screenAt(400, 230), packRgb(c.once.r, c.once.g, c.once.b));
    EXPECT_EQ(screenAt(400, 190), packRgb(c.twice.r, c.twice.g, c.twice.b));
    EXPECT_EQ(screenAt(405, 230), packRgb(c.background.r, c.background.g, c.background.b));
  }
}

TEST_F(ProgramTest, LineCapsFollowTheRawIndicesOfTheirMask) {
  startLocked();
  plainBackground({200, 200, 200});
  // The mask holds two pixels: row 1 column 3 (top and left caps) and row 7 column 8
  // (bottom and right caps). Its colours are all 0: only the raw index counts.
  Picture& caps = pictures.lineCapImage;
  fillPicture(caps, 0);
  caps.image.pixels[1 * 10 + 3] = 5;
  caps.image.pixels[7 * 10 + 8] = 9;
  std::memset(caps.colours, 0, 256 * sizeof(Pixel16));
  drawBackground();
  drawBoardGrid(6, 6);
  const int left = 405, top = 195, right = left + 6 * 65, bottom = top + 6 * 65;
  const Pixel16 plain = packRgb(200, 200, 200), dark = packRgb(127, 127, 127);
  for (int i = 0; i <= 6; ++i) {
    const int x0 = left - 10 + 65 * i, y0 = top - 10 + 65 * i;
    for (int j = 0; j < 5; ++j) {
      for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(testing::Message() << "line " << i << " mask " << k << "," << j);
        EXPECT_EQ(screenAt(x0 + k, top - 35 + j), k == 3 && j == 1 ? dark : plain);
        EXPECT_EQ(screenAt(x0 + k, bottom + 20 + j), k == 8 && j == 2 ? dark : plain);
        EXPECT_EQ(screenAt(left - 35 + j, y0 + k), j == 3 && k == 1 ? dark : plain);
        EXPECT_EQ(screenAt(right + 20 + j, y0 + k), j == 3 && k == 7 ? dark : plain);
      }
    }
  }
}

// ---- preview stones and their colour tables ------------------------------------------------

TEST_F(ProgramTest, StoneColoursAddEightPerLevelAndCapAt255) {
  startLocked();
  ColourTable base = pictures.stoneImage.colours;
  base[0] = packRgb(8, 8, 8);
  base[1] = packRgb(96, 100, 96);
  base[2] = packRgb(200, 200, 200);
  base[255] = packRgb(16, 16, 16);
  pictures.stoneColours[1][0] = 0x1234;
  pictures.stoneColours[1][255] = 0x4321;
  const Pixel16 secondBefore = pictures.stoneColours[2][1];
  game.players[1] = PlayerRecord{15, 0, 7, 0, 0};
  buildStoneColours(1);
  const ColourTable tint = pictures.stoneColours[1];
  EXPECT_EQ(tint[1], packRgb(96 + 120, 100, 96 + 56));
  EXPECT_EQ(tint[2], packRgb(255, 200, 255));
  // Entries 0 and 255 are not rebuilt.
  EXPECT_EQ(tint[0], 0x1234);
  EXPECT_EQ(tint[255], 0x4321);
  // Player 2's table is left alone.
  EXPECT_EQ(pictures.stoneColours[2][1], secondBefore);
}

TEST_F(ProgramTest, PreviewStonesUseTheirPlayersTintAndLeaveTransparentPixels) {
  startLocked();
  Picture& stones = pictures.stoneImage;
  fillPicture(stones, 1);
  stones.image.pixels[0] = 3;  // the preview's top-left pixel is black
  stones.colours[1] = packRgb(40, 40, 40);
  stones.colours[3] = 0;
  game.players[1] = PlayerRecord{1, 2, 3, 0, 0};
  game.players[2] = PlayerRecord{0, 0, 0, 0, 0};
  const Pixel16 marker = packRgb(248, 0, 0);
  screenAt(37, 51) = marker;
  screenAt(142, 51) = marker;
  buildStoneColours(1);
  buildStoneColours(2);
  EXPECT_EQ(screenAt(38, 51), packRgb(48, 56, 64));
  EXPECT_EQ(screenAt(37 + 69, 51 + 69), packRgb(48, 56, 64));
  EXPECT_EQ(screenAt(143, 51), packRgb(40, 40, 40));
  // Black tinted by level 0 stays 0 and is not drawn: the older pixel shows through. With a
  // level above 0 the same index is drawn.
  EXPECT_EQ(screenAt(142, 51), marker);
  EXPECT_EQ(screenAt(37, 51), packRgb(8, 16, 24));
  // Nothing beyond the 70 x 70 frame.
  EXPECT_NE(screenAt(37 + 70, 51), packRgb(48, 56, 64));
}

// ---- faces ------------------------------------------------------------------------------------

TEST_F(ProgramTest, ModeFacesHighlightTheChosenOpponent) {
  startLocked();
  // Every row of a face picture has its own index; the chosen picture's colours are red,
  // the other one's blue, both shaded by the row.
  Picture& chosen = pictures.facesChosenImage;
  Picture& other = pictures.facesOtherImage;
  for (int y = 0; y < 265; ++y) {
    std::memset(chosen.image.pixels + y * 70, y % 250 + 1, 70);
    std::memset(other.image.pixels + y * 70, y % 250 + 1, 70);
  }
  for (int i = 1; i < 256; ++i) {
    chosen.colours[i] = packRgb(i, 0, 0);
    other.colours[i] = packRgb(0, 0, i);
  }
  struct Case {
    int mode;
    const Picture* upper;
    const Picture* lower;
  };
  const Case cases[] = {{1, &other, &chosen}, {2, &chosen, &other}, {0, &chosen, &other},
                        {7, &chosen, &other}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    drawModeFaces(static_cast<Opponent>(c.mode));
    for (int r = 0; r < 134; ++r) {
      ASSERT_EQ(screenAt(957, 323 + r), c.upper->colours[r % 250 + 1]) << "upper row " << r;
      ASSERT_EQ(screenAt(1023, 323 + r), c.upper->colours[r % 250 + 1]) << "upper row " << r;
    }
    // Row 134 is never shown: the lower face starts with row 135.
    for (int r = 0; r < 130; ++r) {
      ASSERT_EQ(screenAt(957, 457 + r), c.lower->colours[(135 + r) % 250 + 1]) << "lower row " << r;
    }
  }
}

// ---- tally ------------------------------------------------------------------------------------

// Where one player's band of the tally shows its strokes: the left columns of its groups of
// five (36 x 24 through the dots' mask) and of its single strokes (4 x 20, from the band's
// third row).
struct TallyBand {
  std::vector<int> groups, singles;
};

// Pixels of the tally area (170 x 65 from 60, 247) that the two bands shade, player 1's band
// starting at row 247 and player 2's at row 281.
std::vector<bool> shadedBy(const TallyBand& first, const TallyBand& second) {
  std::vector<bool> shaded(170 * 65, false);
  auto mark = [&](const TallyBand& band, int top) {
    for (const int x : band.groups) {
      for (int l = 0; l < 24; ++l) {
        for (int k = 0; k < 36; ++k) {
          // The fixture mask: every pixel but a checkerboard of holes.
          if ((k + l) % 2 == 0) shaded[(top - 247 + l) * 170 + x - 60 + k] = true;
        }
      }
    }
    for (const int x : band.singles) {
      for (int l = 2; l <= 21; ++l) {
        for (int k = 0; k < 4; ++k) shaded[(top - 247 + l) * 170 + x - 60 + k] = true;
      }
    }
  };
  mark(first, 247);
  mark(second, 281);
  return shaded;
}

TEST_F(ProgramTest, TallyDrawsGroupsOfFiveAndSinglesAndStartsOverAfterTwenty) {
  startLocked();
  // The tally dots' mask is a checkerboard; colour 0 is "not in the mask".
  Picture& dots = pictures.tallyDotImage;
  for (int l = 0; l < 24; ++l) {
    for (int k = 0; k < 46; ++k) dots.image.pixels[l * 46 + k] = (k + l) % 2 == 0 ? 2 : 4;
  }
  dots.colours[2] = packRgb(255, 255, 255);
  dots.colours[4] = 0;
  const Picture& bg = pictures.backgroundImage;  // the fixture's ramp: every pixel differs
  struct Case {
    const char* name;
    int wins1, wins2;
    int stored1, stored2;
    TallyBand band1, band2;
  };
  const Case cases[] = {
      {"none", 0, 0, 0, 0, {}, {}},
      {"seven and twenty", 7, 20, 7, 20, {{60}, {100, 106}}, {{60, 100, 140, 180}, {}}},
      {"twenty-one", 21, 3, 1, 3, {{}, {60}}, {{}, {60, 66, 72}}},
      // Only twenty are taken off: twenty-one strokes fill the band to its right edge.
      {"forty-one", 41, 0, 21, 0, {{60, 100, 140, 180}, {220}}, {}},
      {"again", 21, 0, 1, 0, {{}, {60}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever was in the area before is replaced.
    for (int y = 247; y < 312; ++y) {
      for (int x = 60; x < 230; ++x) screenAt(x, y) = 0xFFFF;
    }
    game.players[1].wins = c.wins1;
    game.players[2].wins = c.wins2;
    keepWinsOnTally();
    drawTally();
    EXPECT_EQ(game.players[1].wins, c.stored1);
    EXPECT_EQ(game.players[2].wins, c.stored2);
    const std::vector<bool> shaded = shadedBy(c.band1, c.band2);
    int wrong = 0;
    for (int y = 247; y < 312; ++y) {
      for (int x = 60; x < 230; ++x) {
        const Pixel16 picture = bg.colours[bg.image.pixels[y * 1024 + x]];
        const Pixel16 want = shaded[(y - 247) * 170 + x - 60]
                                 ? packRgb(channelOf(picture, "r") / 2, channelOf(picture, "g") / 2,
                                           channelOf(picture, "b") / 2)
                                 : picture;
        if (screenAt(x, y) != want && wrong++ < 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << screenAt(x, y) << ", want " << want;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(ProgramTest, TallyPlacesSevenWinsAsOneGroupAndTwoSingles) {
  startLocked();
  plainBackground({200, 200, 200});
  fillPicture(pictures.tallyDotImage, 2);  // a solid group
  pictures.tallyDotImage.colours[2] = packRgb(255, 255, 255);
  drawBackground();
  game.players[1].wins = 7;
  drawTally();
  const Pixel16 plain = packRgb(200, 200, 200), shade = packRgb(100, 100, 100);
  // Along row 250: the group covers 60..95, the singles 100..103 and 106..109.
  std::vector<int> shadedColumns;
  for (int x = 55; x < 235; ++x) {
    if (screenAt(x, 250) == shade) shadedColumns.push_back(x);
    else EXPECT_EQ(screenAt(x, 250), plain) << x;
  }
  std::vector<int> want;
  for (int x = 60; x <= 95; ++x) want.push_back(x);
  for (int x = 100; x <= 103; ++x) want.push_back(x);
  for (int x = 106; x <= 109; ++x) want.push_back(x);
  EXPECT_EQ(shadedColumns, want);
  // Singles are 20 rows high, from the third row of the player's band.
  EXPECT_EQ(screenAt(100, 248), plain);
  EXPECT_EQ(screenAt(100, 249), shade);
  EXPECT_EQ(screenAt(100, 268), shade);
  EXPECT_EQ(screenAt(100, 269), plain);
  // Player 2 has none.
  EXPECT_EQ(changedBox(plain).bottom, 270);
}

// ---- the whole screen ---------------------------------------------------------------------------

TEST_F(ProgramTest, FirstTickComposesTheWholeScreen) {
  startLocked();
  unlockBackBuffer();
  game.opponent = Opponent::Human;
  text.rulesShown = 0;
  ASSERT_FALSE(testsupport::tick().has_value());
  ASSERT_TRUE(lockBackBuffer());
  EXPECT_EQ(drawing.screenDrawn, 1);
  EXPECT_EQ(game.opponent, Opponent::Computer);
  EXPECT_EQ(drawing.boardLeft, 405);
  EXPECT_EQ(drawing.boardTop, 195);
  EXPECT_EQ(std::memcmp(&text.displayPage, &text.infoPage, sizeof(TextPage)), 0);
  const Picture& bg = pictures.backgroundImage;
  const Picture& ball = pictures.glassBallImage;
  auto bgAt = [&](int x, int y) { return bg.colours[bg.image.pixels[y * 1024 + x]]; };
  auto ballAt = [&](int x, int y) { return ball.colours[ball.image.pixels[y * 218 + x]]; };
  // Background beside the board, glass ball (its last row falls off the screen), faces,
  // preview stones through the players' tables.
  EXPECT_EQ(headless::pixel(600, 10), bgAt(600, 10));
  EXPECT_EQ(headless::pixel(700, 5), bgAt(700, 5));
  EXPECT_EQ(headless::pixel(5, 340), ballAt(5, 3));
  EXPECT_EQ(headless::pixel(217, 767), ballAt(217, 430));
  EXPECT_EQ(headless::pixel(218, 767), bgAt(218, 767));
  EXPECT_EQ(headless::pixel(960, 330), pictures.facesOtherImage.colours[pictures.facesOtherImage.image.pixels[7 * 70 + 3]]);
  EXPECT_EQ(headless::pixel(960, 460), pictures.facesChosenImage.colours[pictures.facesChosenImage.image.pixels[138 * 70 + 3]]);
  const uint8_t stonePixel = pictures.stoneImage.image.pixels[5 * 700 + 5];
  EXPECT_EQ(headless::pixel(42, 56), pictures.stoneColours[1][stonePixel]);
  EXPECT_EQ(headless::pixel(147, 56), pictures.stoneColours[2][stonePixel]);
  EXPECT_NE(pictures.stoneColours[1][stonePixel], pictures.stoneColours[2][stonePixel]);
  // The darkened grid, and no stones yet.
  EXPECT_NE(headless::pixel(400, 250), bgAt(400, 250));
  EXPECT_EQ(headless::pixel(420, 210), bgAt(420, 210));
}

}  // namespace
