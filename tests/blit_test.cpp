// Keyed copies into the back buffer: clipping at the four screen edges, transparency through
// the colour table, rows stepped by the pitch, and the text and number drawing built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/blit.h"
#include "gfx/display.h"
#include "gfx/pcx.h"

namespace {

constexpr uint16_t kFill = 0xABCD;     // what the screen holds before a test draws
constexpr uint16_t kPadding = 0x5A5A;  // the bytes after each row's 1024 pixels, and after the last row
constexpr int kGuardWords = 4096;

// A back buffer of 768 rows of `pitch` bytes, with the view pointed at it.
struct TestScreen {
  int32_t pitch;
  std::vector<uint16_t> words;

  explicit TestScreen(int32_t pitchBytes) : pitch(pitchBytes) {
    words.assign(static_cast<size_t>(pitch / 2) * kScreenHeight + kGuardWords, kPadding);
    for (int y = 0; y < kScreenHeight; ++y) {
      std::fill_n(words.begin() + static_cast<ptrdiff_t>(y) * (pitch / 2), kScreenWidth, kFill);
    }
    display.view.screenPixels = words.data();
    display.view.pitch = pitch;
  }
  uint16_t at(int x, int y) const { return words[static_cast<size_t>(y) * (pitch / 2) + x]; }
  uint16_t& at(int x, int y) { return words[static_cast<size_t>(y) * (pitch / 2) + x]; }

  // The first word outside the 1024 x 768 picture that is not padding any more, or -1.
  long firstPaddingChange() const {
    for (size_t i = 0; i < words.size(); ++i) {
      const bool inPicture = i < static_cast<size_t>(pitch / 2) * kScreenHeight &&
                             i % static_cast<size_t>(pitch / 2) < static_cast<size_t>(kScreenWidth);
      if (!inPicture && words[i] != kPadding) return static_cast<long>(i);
    }
    return -1;
  }
};

// A sprite sheet of 30 x 8 indexes; the pictures are taken from it at (4, 2), so every copy
// also steps the source by a row length other than its width. Index 0 is scattered through
// it, and index 7 comes up often enough to matter.
constexpr int kSheetW = 30, kSheetH = 8, kSrcX = 4, kSrcY = 2;
constexpr int kPicW = 21, kPicH = 5;

std::vector<uint8_t> makeSheet() {
  std::vector<uint8_t> sheet(kSheetW * kSheetH);
  for (int y = 0; y < kSheetH; ++y) {
    for (int x = 0; x < kSheetW; ++x) {
      uint8_t v = static_cast<uint8_t>(1 + (x * 11 + y * 5) % 40);
      if ((x + 2 * y) % 5 == 0) v = 0;
      sheet[y * kSheetW + x] = v;
    }
  }
  return sheet;
}
uint8_t sheetIndex(const std::vector<uint8_t>& sheet, int px, int py) {
  return sheet[(kSrcY + py) * kSheetW + kSrcX + px];
}

// Table A: index i is 0x4000 + i, index 0 is black. Table B recolours the same picture and
// makes index 7 black as well.
struct Tables {
  Pixel16 a[256], b[256];
  Tables() {
    for (int i = 0; i < 256; ++i) {
      a[i] = static_cast<Pixel16>(0x4000 + i);
      b[i] = static_cast<Pixel16>(0x8000 + 3 * i);
    }
    a[0] = 0;
    b[0] = 0;
    b[7] = 0;
  }
};

// Saves the picture set and the view, so that a test can point them at its own fixtures.
class BlitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedPictures = pictures;
    savedView = display.view;
  }
  void TearDown() override {
    pictures = savedPictures;
    display.view = savedView;
  }
  PictureSet savedPictures;
  BackBufferView savedView;
};

// Screen pixels that a picture placed at (dstX, dstY) covers: the rectangle clipped to the
// screen, as half-open ranges.
struct Visible {
  int x0, y0, x1, y1;
};

// Checks that exactly the visible part of the picture was drawn through `colours` (index 0
// and every index that converts to 0 left out) and that nothing else changed.
void expectPicture(const TestScreen& screen, const std::vector<uint8_t>& sheet, int dstX, int dstY,
                   Visible v, const Pixel16* colours, const std::string& name) {
  int wrong = 0;
  for (int y = 0; y < kScreenHeight && wrong < 5; ++y) {
    for (int x = 0; x < kScreenWidth && wrong < 5; ++x) {
      uint16_t expected = kFill;
      if (x >= v.x0 && x < v.x1 && y >= v.y0 && y < v.y1) {
        const Pixel16 c = colours[sheetIndex(sheet, x - dstX, y - dstY)];
        if (c != 0) expected = c;
      }
      if (screen.at(x, y) != expected) {
        ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") is " << screen.at(x, y)
                      << ", expected " << expected;
        ++wrong;
      }
    }
  }
  EXPECT_EQ(screen.firstPaddingChange(), -1) << name << ": wrote outside the picture";
}

struct PlaceCase {
  const char* name;
  int dstX, dstY;
  Visible visible;
};
const PlaceCase kPlaceCases[] = {
    {"inside", 100, 50, {100, 50, 121, 55}},
    {"partly left", -3, 50, {0, 50, 18, 55}},
    {"partly left by more than a group of eight", -13, 50, {0, 50, 8, 55}},
    {"partly above", 100, -2, {100, 0, 121, 3}},
    {"partly right", 1020, 50, {1020, 50, 1024, 55}},
    {"partly right by more than a group of eight", 1010, 50, {1010, 50, 1024, 55}},
    {"partly below", 100, 765, {100, 765, 121, 768}},
    {"off the top-left corner", -18, -4, {0, 0, 3, 1}},
    {"off the top-right corner", 1019, -3, {1019, 0, 1024, 2}},
    {"off the bottom-left corner", -2, 766, {0, 766, 19, 768}},
    {"off the bottom-right corner", 1023, 767, {1023, 767, 1024, 768}},
    {"just off the left", -21, 50, {0, 0, 0, 0}},
    {"just off the top", 100, -5, {0, 0, 0, 0}},
    {"just off the right", 1024, 50, {0, 0, 0, 0}},
    {"just off the bottom", 100, 768, {0, 0, 0, 0}},
    {"right of the screen and above it", 1024, -3, {0, 0, 0, 0}},
    {"left of the screen and below it", -30, 800, {0, 0, 0, 0}},
    {"far left", -100000, 300, {0, 0, 0, 0}},
    {"far below", 300, 100000, {0, 0, 0, 0}},
    {"far right and far above", 2000000000, -2000000000, {0, 0, 0, 0}},
};

class BlitPlacement : public BlitTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(BlitPlacement, DrawsExactlyTheOnScreenPart) {
  const std::vector<uint8_t> sheet = makeSheet();
  const Tables tables;
  for (const PlaceCase& c : kPlaceCases) {
    TestScreen screen(GetParam());
    blitKeyed(kSrcX, kSrcY, kPicW, kPicH, c.dstX, c.dstY, sheet.data(), tables.a, kSheetW, 0);
    expectPicture(screen, sheet, c.dstX, c.dstY, c.visible, tables.a, c.name);
  }
}

// Every left and right cut from nothing to the whole picture, so that each number of
// leftover pixels after the groups of eight is drawn.
TEST_P(BlitPlacement, EveryCutAtTheSideEdges) {
  const std::vector<uint8_t> sheet = makeSheet();
  const Tables tables;
  for (int cut = 0; cut <= kPicW; ++cut) {
    for (int dstX : {-cut, kScreenWidth - kPicW + cut}) {
      TestScreen screen(GetParam());
      blitKeyed(kSrcX, kSrcY, kPicW, kPicH, dstX, 300, sheet.data(), tables.a, kSheetW, 0);
      const Visible v{std::max(dstX, 0), 300, std::min(dstX + kPicW, kScreenWidth), 305};
      expectPicture(screen, sheet, dstX, 300, v, tables.a,
                    "cut " + std::to_string(cut) + " at x " + std::to_string(dstX));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pitches, BlitPlacement, ::testing::Values(2048, 2050, 3000, 4096 + 2),
                         [](const ::testing::TestParamInfo<int32_t>& param) {
                           return "pitch" + std::to_string(param.param);
                         });

TEST_F(BlitTest, TwoColourTablesGiveTwoColourings) {
  const std::vector<uint8_t> sheet = makeSheet();
  const Tables tables;
  TestScreen screen(2048);
  blitKeyed(kSrcX, kSrcY, kPicW, kPicH, 200, 100, sheet.data(), tables.a, kSheetW, 0);
  blitKeyed(kSrcX, kSrcY, kPicW, kPicH, 400, 100, sheet.data(), tables.b, kSheetW, 0);
  int sevens = 0, zeros = 0;
  for (int py = 0; py < kPicH; ++py) {
    for (int px = 0; px < kPicW; ++px) {
      const uint8_t i = sheetIndex(sheet, px, py);
      const uint16_t throughA = screen.at(200 + px, 100 + py);
      const uint16_t throughB = screen.at(400 + px, 100 + py);
      if (i == 0) {
        ++zeros;
        EXPECT_EQ(throughA, kFill) << "index 0 is transparent in both tables";
        EXPECT_EQ(throughB, kFill);
      } else if (i == 7) {
        ++sevens;
        EXPECT_EQ(throughA, 0x4007) << "index 7 has a colour in table A";
        EXPECT_EQ(throughB, kFill) << "index 7 converts to 0 in table B";
      } else {
        EXPECT_EQ(throughA, 0x4000 + i);
        EXPECT_EQ(throughB, 0x8000 + 3 * i);
      }
    }
  }
  ASSERT_GT(sevens, 0) << "the fixture must hold index 7";
  ASSERT_GT(zeros, 0) << "the fixture must hold index 0";
}

TEST_F(BlitTest, TheKeyIsTheConvertedColour) {
  // With a key other than 0, the colour equal to the key is left out and black is drawn.
  const std::vector<uint8_t> sheet = makeSheet();
  const Tables tables;
  TestScreen screen(2048);
  const uint8_t keyed = sheetIndex(sheet, 1, 0);
  ASSERT_NE(keyed, 0);
  blitKeyed(kSrcX, kSrcY, kPicW, kPicH, 10, 10, sheet.data(), tables.a, kSheetW, tables.a[keyed]);
  for (int py = 0; py < kPicH; ++py) {
    for (int px = 0; px < kPicW; ++px) {
      const uint8_t i = sheetIndex(sheet, px, py);
      const uint16_t expected = i == keyed ? kFill : tables.a[i];
      EXPECT_EQ(screen.at(10 + px, 10 + py), expected) << px << ", " << py;
    }
  }
}

// ---- the background, text and numbers ------------------------------------------------

// A 1024 x 768 background of varied indexes with black pixels among them; index i converts
// to 250 * i + 1, index 0 to black.
struct BackgroundFixture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(1024 * 768);
  Pixel16 colours[256];
  BackgroundFixture() {
    for (int y = 0; y < 768; ++y) {
      for (int x = 0; x < 1024; ++x) pixels[y * 1024 + x] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
    }
    for (int i = 0; i < 256; ++i) colours[i] = static_cast<Pixel16>(250 * i + 1);
    colours[0] = 0;
    pictures.backgroundImage.image = IndexedImage{pixels.data(), 1024, 768};
    pictures.backgroundImage.colours = colours;
  }
  Pixel16 at(int x, int y) const { return colours[pixels[y * 1024 + x]]; }
};

// The font strip: 59 cells of 8 x 12. Every pixel of the cell for character code c has index
// c - 31, except the top-right pixel of each cell, which is black. Index k converts to 0x3000 + k.
struct FontFixture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(472 * 12);
  Pixel16 colours[256];
  FontFixture() {
    for (int i = 0; i < 12; ++i) {
      for (int col = 0; col < 472; ++col) {
        pixels[i * 472 + col] = (i == 0 && col % 8 == 7) ? 0 : static_cast<uint8_t>(col / 8 + 1);
      }
    }
    for (int k = 0; k < 256; ++k) colours[k] = static_cast<Pixel16>(0x3000 + k);
    colours[0] = 0;
    pictures.fontImage.image = IndexedImage{pixels.data(), 472, 12};
    pictures.fontImage.colours = colours;
  }
  static Pixel16 glyphColour(char c) { return static_cast<Pixel16>(0x3000 + (c - 31)); }
};

class BlitBackground : public BlitTest, public ::testing::WithParamInterface<int32_t> {};

TEST_P(BlitBackground, CoversTheScreenExceptWhereBlack) {
  const BackgroundFixture bg;
  TestScreen screen(GetParam());
  drawBackground();
  int black = 0, wrong = 0;
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const uint16_t expected = bg.at(x, y) == 0 ? kFill : bg.at(x, y);
      if (bg.at(x, y) == 0) ++black;
      if (screen.at(x, y) != expected && ++wrong <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << screen.at(x, y) << ", expected " << expected;
      }
    }
  }
  EXPECT_GT(black, 0);
  EXPECT_EQ(screen.firstPaddingChange(), -1);
}

INSTANTIATE_TEST_SUITE_P(Pitches, BlitBackground, ::testing::Values(2048, 2560),
                         [](const ::testing::TestParamInfo<int32_t>& param) {
                           return "pitch" + std::to_string(param.param);
                         });

TEST_F(BlitTest, TextCoversItsCellsButNotItsBlackPixels) {
  const FontFixture font;
  TestScreen screen(2560);
  drawText("A Z", 100, 200);
  const char* text = "A Z";
  for (int y = 195; y < 217; ++y) {
    for (int x = 90; x < 135; ++x) {
      uint16_t expected = kFill;
      const int cell = (x - 100) / 8;
      if (x >= 100 && x < 124 && y >= 200 && y < 212 && !(y == 200 && (x - 100) % 8 == 7)) {
        expected = FontFixture::glyphColour(text[cell]);
      }
      EXPECT_EQ(screen.at(x, y), expected) << x << ", " << y;
    }
  }
  EXPECT_EQ(screen.firstPaddingChange(), -1);
}

struct NumberCase {
  const char* name;
  int32_t value;
  const char* digits;
  int firstDigitAt;  // offset of the first digit in the field
};
const NumberCase kNumberCases[] = {
    {"one digit sits in the middle", 7, "7", 8},
    {"two digits", 42, "42", 4},
    {"three digits fill the field", 100, "100", 0},
    {"zero", 0, "0", 8},
    {"nine", 9, "9", 8},
    {"ten", 10, "10", 4},
    {"ninety-nine", 99, "99", 4},
};

TEST_F(BlitTest, NumbersAreCentredInTheirField) {
  const BackgroundFixture bg;
  const FontFixture font;
  for (const NumberCase& c : kNumberCases) {
    TestScreen screen(2048);
    const int fx = 58, fy = 128;
    // Old digits in the field and marks just outside it.
    for (int y = fy - 1; y <= fy + 12; ++y) {
      for (int x = fx - 1; x <= fx + 24; ++x) screen.at(x, y) = 0x1234;
    }
    drawNumber(c.value, fx, fy);
    const int len = static_cast<int>(std::string(c.digits).size());
    for (int y = fy - 1; y <= fy + 12; ++y) {
      for (int x = fx - 1; x <= fx + 24; ++x) {
        uint16_t expected;
        const bool inField = x >= fx && x < fx + 24 && y >= fy && y < fy + 12;
        const int rel = x - fx - c.firstDigitAt;
        if (!inField) {
          expected = 0x1234;
        } else if (rel >= 0 && rel < 8 * len && !(y == fy && rel % 8 == 7)) {
          expected = FontFixture::glyphColour(c.digits[rel / 8]);
        } else {
          // Restored from the background, except where the background is black.
          expected = bg.at(x, y) == 0 ? 0x1234 : bg.at(x, y);
        }
        if (screen.at(x, y) != expected) {
          ADD_FAILURE() << c.name << ": pixel (" << x << ", " << y << ") is " << screen.at(x, y)
                        << ", expected " << expected;
        }
      }
    }
  }
}

TEST_F(BlitTest, NumberFieldKeepsOldDigitsWhereTheBackgroundIsBlack) {
  const BackgroundFixture bg;
  const FontFixture font;
  // Find a field whose blank part (outside the single digit) has a black background pixel.
  int fx = -1, fy = 128, blackX = -1;
  for (int x = 0; x + 24 <= 1024 && fx < 0; ++x) {
    for (int dx = 0; dx < 8; ++dx) {
      if (bg.at(x + dx, fy + 5) == 0) {
        fx = x;
        blackX = x + dx;
        break;
      }
    }
  }
  ASSERT_GE(fx, 0);
  TestScreen screen(2048);
  screen.at(blackX, fy + 5) = 0x0777;  // part of an old digit
  drawNumber(5, fx, fy);
  EXPECT_EQ(screen.at(blackX, fy + 5), 0x0777);
}

}  // namespace
