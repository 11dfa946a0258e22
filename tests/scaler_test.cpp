// Scaling the picture on the processor: sharp when the window is as large or larger, averaged
// when it is smaller, so that nothing one pixel wide is lost; and a changed rectangle repainted
// alone gives the same picture as a repaint of everything.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/scaler.h"

namespace {

using sdlbackend::Scaler;
constexpr int kW = Scaler::kWidth, kH = Scaler::kHeight;

// A 5-6-5 back buffer and its colour table, with 8-bit levels that survive the round trip.
struct Screen {
  std::vector<uint16_t> back = std::vector<uint16_t>(static_cast<size_t>(kW) * kH, 0xFFFF);
  std::vector<uint32_t> toRgb = std::vector<uint32_t>(65536);
  Screen() {
    for (uint32_t p = 0; p < 65536; ++p) {
      const uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
      toRgb[p] = (r << 16) | (g << 8) | b;
    }
  }
  uint16_t& at(int x, int y) { return back[static_cast<size_t>(y) * kW + x]; }
};

uint32_t pack(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

std::vector<uint32_t> paintAll(const Screen& s, const Scaler& scaler) {
  std::vector<uint32_t> out(static_cast<size_t>(scaler.width()) * scaler.height());
  scaler.paint(s.back.data(), s.toRgb.data(), out.data(), scaler.width(), 0, scaler.width(), 0,
               scaler.height(), pack);
  return out;
}

TEST(Scaler, AsLargeOrLargerEveryPixelStaysSharp) {
  Screen s;
  std::mt19937 random(7);
  for (uint16_t& p : s.back) p = static_cast<uint16_t>(random());
  Scaler scaler;
  scaler.resize(kW, kH);
  EXPECT_FALSE(scaler.averaging());
  const auto same = paintAll(s, scaler);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) ASSERT_EQ(same[static_cast<size_t>(y) * kW + x], s.toRgb[s.at(x, y)]) << x << "," << y;
  }
  scaler.resize(2 * kW, 2 * kH);
  const auto twice = paintAll(s, scaler);
  for (int y = 0; y < 2 * kH; ++y) {
    for (int x = 0; x < 2 * kW; ++x) {
      ASSERT_EQ(twice[static_cast<size_t>(y) * 2 * kW + x], s.toRgb[s.at(x / 2, y / 2)]) << x << "," << y;
    }
  }
}

// At half the size each picture pixel is the mean of its 2 x 2 block, rounded.
TEST(Scaler, AtHalfTheSizeEachPixelIsTheMeanOfItsBlock) {
  Screen s;
  std::mt19937 random(11);
  for (uint16_t& p : s.back) p = static_cast<uint16_t>(random());
  Scaler scaler;
  scaler.resize(kW / 2, kH / 2);
  EXPECT_TRUE(scaler.averaging());
  const auto half = paintAll(s, scaler);
  for (int y = 0; y < kH / 2; ++y) {
    for (int x = 0; x < kW / 2; ++x) {
      uint32_t sum[3] = {0, 0, 0};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const uint32_t rgb = s.toRgb[s.at(2 * x + dx, 2 * y + dy)];
          sum[0] += rgb >> 16;
          sum[1] += (rgb >> 8) & 0xFF;
          sum[2] += rgb & 0xFF;
        }
      }
      ASSERT_EQ(half[static_cast<size_t>(y) * (kW / 2) + x], pack((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4))
          << x << "," << y;
    }
  }
}

// A black line one pixel wide on white, at any column or row, still shows in a smaller window:
// the picture pixel that covers it is darker than white. Dropping pixels loses about one line
// in five at 800 x 600. A flat colour comes out exactly as it went in.
TEST(Scaler, SmallerWindowsLoseNoLineAndKeepFlatColours) {
  struct Case { const char* name; int width, height; };
  const Case cases[] = {{"800 x 600", 800, 600}, {"640 x 480", 640, 480}, {"1000 x 750", 1000, 750},
                        {"333 x 250", 333, 250}};
  for (const Case& c : cases) {
    Scaler scaler;
    scaler.resize(c.width, c.height);
    for (int line = 0; line < kW; line += 1) {
      Screen s;
      for (int y = 0; y < kH; ++y) s.at(line, y) = 0x0000;
      int x0, x1;
      scaler.columnsFor(line, 1, x0, x1);
      ASSERT_LT(x0, x1) << c.name << ": column " << line << " shows nowhere";
      std::vector<uint32_t> out(static_cast<size_t>(c.width));
      scaler.paint(s.back.data(), s.toRgb.data(), out.data(), 0, x0, x1, c.height / 2, c.height / 2 + 1, pack);
      bool darker = false;
      for (int x = x0; x < x1; ++x) darker = darker || out[x] != 0xFFFFFF;
      ASSERT_TRUE(darker) << c.name << ": the line in column " << line << " is lost";
    }
    for (int line = 0; line < kH; ++line) {
      Screen s;
      for (int x = 0; x < kW; ++x) s.at(x, line) = 0x0000;
      int y0, y1;
      scaler.rowsFor(line, 1, y0, y1);
      ASSERT_LT(y0, y1) << c.name << ": row " << line << " shows nowhere";
      std::vector<uint32_t> out(static_cast<size_t>(c.width) * c.height);
      scaler.paint(s.back.data(), s.toRgb.data(), out.data(), c.width, c.width / 2, c.width / 2 + 1, y0, y1, pack);
      bool darker = false;
      for (int y = y0; y < y1; ++y) darker = darker || out[static_cast<size_t>(y) * c.width + c.width / 2] != 0xFFFFFF;
      ASSERT_TRUE(darker) << c.name << ": the line in row " << line << " is lost";
    }
    Screen flat;
    for (uint16_t& p : flat.back) p = 0x7BEF;
    for (uint32_t p : paintAll(flat, scaler)) ASSERT_EQ(p, flat.toRgb[0x7BEF]) << c.name;
  }
}

// The backend repaints only what changed: the picture pixels that show a changed rectangle,
// repainted alone, must leave the picture exactly as a repaint of everything would.
TEST(Scaler, ARepaintedRectangleGivesTheWholeRepaintsPicture) {
  struct Case { const char* name; int width, height; };
  const Case cases[] = {{"800 x 600", 800, 600}, {"1024 x 768", 1024, 768}, {"1366 x 1024", 1366, 1024},
                        {"401 x 301", 401, 301}};
  std::mt19937 random(3);
  for (const Case& c : cases) {
    Screen s;
    for (uint16_t& p : s.back) p = static_cast<uint16_t>(random());
    Scaler scaler;
    scaler.resize(c.width, c.height);
    auto picture = paintAll(s, scaler);
    for (int round = 0; round < 40; ++round) {
      const int x = static_cast<int>(random() % kW), y = static_cast<int>(random() % kH);
      const int w = 1 + static_cast<int>(random() % (kW - x)), h = 1 + static_cast<int>(random() % (kH - y));
      for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) s.at(xx, yy) = static_cast<uint16_t>(random());
      }
      int x0, x1, y0, y1;
      scaler.columnsFor(x, w, x0, x1);
      scaler.rowsFor(y, h, y0, y1);
      scaler.paint(s.back.data(), s.toRgb.data(), picture.data(), c.width, x0, x1, y0, y1, pack);
      ASSERT_EQ(picture, paintAll(s, scaler)) << c.name << ": rectangle " << x << "," << y << " " << w << "x" << h;
    }
  }
}

}  // namespace
