// The forged artwork, read with the game's own loader at its asset-table sizes: the facts
// that the drawing code relies on (transparency, shared stone colours, frame extents, the
// cursor mask, the glass ball's areas and its copy in the background, the font, the panel
// fields) hold for the pictures in data/.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gfx/display.h"
#include "gfx/pcx.h"

namespace {

struct Asset {
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  std::array<uint8_t, 768> pal{};
  std::vector<uint8_t> bytes;  // the file as written
  PcxFault fault = PcxFault::Missing;

  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  const uint8_t* rgb(uint8_t index) const { return &pal[static_cast<size_t>(index) * 3]; }
  Pixel16 colour(uint8_t index) const { return packRgb(rgb(index)[0], rgb(index)[1], rgb(index)[2]); }
  double luminance(int x, int y) const {
    const uint8_t* c = rgb(at(x, y));
    return 0.30 * c[0] + 0.59 * c[1] + 0.11 * c[2];
  }
};

std::string dataPath(const char* file) { return std::string(ZOLBAX_DATA_DIR) + "/" + file; }

// The table's entry of a picture; an English stand-in ("en/...") has its German one's.
const AssetEntry& entryFor(const std::string& file) {
  const std::string german = file.rfind("en/", 0) == 0 ? file.substr(3) : file;
  for (const AssetEntry& e : kAssetTable) {
    if (german == e.file) return e;
  }
  ADD_FAILURE() << file << " is not in the asset table";
  return kAssetTable[0];
}

// Each picture once, through readPcx into a buffer of the table's size.
const Asset& asset(const std::string& file) {
  static std::map<std::string, Asset> cache;
  auto it = cache.find(file);
  if (it != cache.end()) return it->second;
  const AssetEntry& e = entryFor(file);
  Asset a;
  a.w = e.width;
  a.h = e.height;
  a.px.assign(static_cast<size_t>(a.w) * a.h, 0);
  IndexedImage image;
  image.pixels = a.px.data();
  image.width = a.w;
  image.height = a.h;
  a.fault = readPcx(dataPath(file.c_str()).c_str(), image, a.pal.data());
  if (std::FILE* f = std::fopen(dataPath(file.c_str()).c_str(), "rb")) {
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) a.bytes.insert(a.bytes.end(), chunk, chunk + got);
    std::fclose(f);
  }
  return cache.emplace(file, std::move(a)).first->second;
}

// Runs the body once in each display layout.
class Layout {
 public:
  explicit Layout(uint8_t depth) : saved_(display.colourDepth) { display.colourDepth = depth; }
  ~Layout() { display.colourDepth = saved_; }

 private:
  uint8_t saved_;
};
constexpr uint8_t kLayouts[] = {16, 15};

// A player's stone colours as the game tints them: entries 1..254 get 8 x level added to
// each channel, capped at 255; entries 0 and 255 stay.
std::array<Pixel16, 256> tintedStoneColours(int red, int green, int blue) {
  const Asset& sheet = asset("steinesw.pcx");
  std::array<Pixel16, 256> table{};
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = sheet.colour(static_cast<uint8_t>(i));
  for (int i = 1; i <= 254; ++i) {
    const Pixel16 c = table[static_cast<size_t>(i)];
    const int r = std::min(255, channelOf(c, "r") + 8 * red);
    const int g = std::min(255, channelOf(c, "g") + 8 * green);
    const int b = std::min(255, channelOf(c, "b") + 8 * blue);
    table[static_cast<size_t>(i)] = packRgb(static_cast<uint16_t>(r), static_cast<uint16_t>(g), static_cast<uint16_t>(b));
  }
  return table;
}

TEST(Assets, EveryPictureIsAProperPcxOfItsTableSize) {
  for (const AssetEntry& e : kAssetTable) {
    SCOPED_TRACE(e.file);
    const Asset& a = asset(e.file);
    ASSERT_EQ(a.fault, PcxFault::None) << pcxFaultText(a.fault);
    ASSERT_GT(a.bytes.size(), 128u + 769u);
    const uint8_t* h = a.bytes.data();
    EXPECT_EQ(h[0], 10);                      // maker
    EXPECT_EQ(h[1], 5);                       // version
    EXPECT_EQ(h[2], 1);                       // run-length encoded
    EXPECT_EQ(h[3], 8);                       // bits per pixel
    EXPECT_EQ(h[4] | h[5] << 8, 0);           // xMin
    EXPECT_EQ(h[6] | h[7] << 8, 0);           // yMin
    EXPECT_EQ(h[65], 1);                      // planes
    EXPECT_EQ(h[66] | h[67] << 8, e.width);   // bytes per line
    EXPECT_EQ(a.bytes[a.bytes.size() - 769], 12);  // palette marker
  }
}

// The English pictures stand in for the German ones with words: the same size and colours,
// and the same pixels except where the words are, so everything else on the screen looks the
// same in both languages, and the ball's one set of area codes fits both balls.
TEST(Assets, EnglishPicturesDifferFromTheGermanOnesOnlyInTheirWords) {
  struct Box {
    int x0, y0, x1, y1;  // inclusive
  };
  struct Case {
    const char* file;
    std::vector<Box> words;
  };
  const Box playerLabels{30, 38, 215, 50}, buttonWords{160, 160, 205, 232}, namePlate{958, 298, 1022, 312},
      ballPlates{20, 372, 192, 406};
  const Case cases[] = {
      {"H_grund_3.pcx", {playerLabels, buttonWords, namePlate, ballPlates}},
      {"glaskugel.pcx", {{20, 35, 192, 69}}},
      {"kula_leu.pcx", {{20, 35, 189, 69}}},
      {"leucht_1.pcx", {{0, 20, 39, 29}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Asset& german = asset(c.file);
    const Asset& english = asset(std::string("en/") + c.file);
    ASSERT_EQ(english.fault, PcxFault::None) << pcxFaultText(english.fault);
    EXPECT_EQ(english.pal, german.pal);
    int inWords = 0, outside = 0;
    for (int y = 0; y < german.h; ++y) {
      for (int x = 0; x < german.w; ++x) {
        if (english.at(x, y) == german.at(x, y)) continue;
        bool words = false;
        for (const Box& b : c.words) words = words || (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1);
        (words ? inWords : outside) += 1;
        if (!words && outside == 1) ADD_FAILURE() << "first difference outside the words at " << x << "," << y;
      }
    }
    EXPECT_GT(inWords, 20) << "the words are the same";
    EXPECT_EQ(outside, 0);
  }
}

TEST(Assets, OpaquePixelsNeverPackToTheTransparentZero) {
  // Pictures drawn through a colour table in which index 0 is the transparent black. The
  // stone pictures count too: a player at levels 0, 0, 0 draws them in their own greys.
  const char* keyed[] = {"pix.pcx",      "steinesw.pcx",  "stzoom.pcx",   "punkte.pcx",   "hand_v.pcx",
                         "hand.pcx",     "hand_e1.pcx",   "hand_e2.pcx",  "glaskugel.pcx", "kula_leu.pcx",
                         "leucht_1.pcx", "kopfe_vo.pcx",  "kopfe.pcx"};
  for (uint8_t depth : kLayouts) {
    const Layout layout(depth);
    for (const char* file : keyed) {
      SCOPED_TRACE(std::string(file) + " in layout " + std::to_string(depth));
      const Asset& a = asset(file);
      EXPECT_EQ(a.colour(0), 0);
      EXPECT_EQ(a.rgb(0)[0] | a.rgb(0)[1] | a.rgb(0)[2], 0) << "index 0 must be (0, 0, 0)";
      int bad = 0;
      for (uint8_t v : a.px) bad += (v != 0 && a.colour(v) == 0) ? 1 : 0;
      EXPECT_EQ(bad, 0) << "opaque pixels that would turn transparent";
    }
    // The background is copied with key 0 too: none of its pixels may vanish.
    const Asset& bg = asset("H_grund_3.pcx");
    int bad = 0;
    for (uint8_t v : bg.px) bad += bg.colour(v) == 0 ? 1 : 0;
    EXPECT_EQ(bad, 0) << "background pixels that pack to 0 in layout " << int(depth);
  }
}

TEST(Assets, StonePicturesShareOneGreyPalette) {
  const Asset& sheet = asset("steinesw.pcx");
  for (const char* file : {"stzoom.pcx", "hand_e1.pcx"}) {
    EXPECT_EQ(asset(file).pal, sheet.pal) << file << " is drawn through the stone sheet's colours";
  }
  for (int i = 1; i <= 254; ++i) {
    const uint8_t* c = sheet.rgb(static_cast<uint8_t>(i));
    EXPECT_TRUE(c[0] == c[1] && c[1] == c[2]) << "entry " << i << " is not a grey";
  }
}

TEST(Assets, DefaultLevelsGiveARedAndABlueStoneAndFullLevelsKeepTheShading) {
  const Layout layout(16);
  const Asset& sheet = asset("steinesw.pcx");
  auto meanOfRestingStone = [&](const std::array<Pixel16, 256>& table, double mean[3], int& distinct) {
    double sum[3] = {0, 0, 0};
    int n = 0;
    std::vector<bool> seen(65536, false);
    distinct = 0;
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 70; ++x) {
        const uint8_t v = sheet.at(x, y);
        if (v == 0) continue;
        const Pixel16 p = table[v];
        sum[0] += channelOf(p, "r");
        sum[1] += channelOf(p, "g");
        sum[2] += channelOf(p, "b");
        ++n;
        if (!seen[p]) {
          seen[p] = true;
          ++distinct;
        }
      }
    }
    ASSERT_GT(n, 0);
    for (int k = 0; k < 3; ++k) mean[k] = sum[k] / n;
  };
  double m[3];
  int distinct = 0;
  // The tint adds a fixed amount, so greys that are too light wash the colour out: the
  // player's channel must dominate the others by a clear ratio, not only by a difference.
  meanOfRestingStone(tintedStoneColours(13, 2, 2), m, distinct);
  EXPECT_GT(m[0], 1.8 * std::max(m[1], m[2])) << "player 1's stone should read clearly red";
  meanOfRestingStone(tintedStoneColours(0, 0, 6), m, distinct);
  EXPECT_GT(m[2], 1.6 * std::max(m[0], m[1])) << "player 2's stone should read clearly blue";
  EXPECT_GT(m[2], 60.0) << "and not nearly black";
  meanOfRestingStone(tintedStoneColours(15, 15, 15), m, distinct);
  EXPECT_GE(distinct, 8) << "a stone at level 15 has lost its shading";
}

TEST(Assets, StoneFramesStayInsideTheSquareThatIsRestoredUnderThem) {
  // Shrinking and flying stones are restored from the background only in the 50 x 50
  // centre of their 70 x 70 frame.
  struct Strip {
    const char* file;
    int frames;
  };
  for (const Strip& s : {Strip{"steinesw.pcx", 20}, Strip{"stzoom.pcx", 5}}) {
    const Asset& a = asset(s.file);
    for (int f = 0; f < s.frames; ++f) {
      SCOPED_TRACE(std::string(s.file) + " frame " + std::to_string(f));
      const int ox = (f % 10) * 70, oy = (f / 10) * 70;
      int outside = 0, inside = 0;
      for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 70; ++x) {
          if (a.at(ox + x, oy + y) == 0) continue;
          const bool centre = x >= 10 && x <= 59 && y >= 10 && y <= 59;
          (centre ? inside : outside) += 1;
        }
      }
      EXPECT_EQ(outside, 0);
      EXPECT_GT(inside, 0) << "an empty frame";
    }
  }
}

TEST(Assets, AGrowthEndsOnTheRestingStone) {
  const Asset& zoom = asset("stzoom.pcx");
  const Asset& sheet = asset("steinesw.pcx");
  int differ = 0, notCovered = 0;
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 70; ++x) {
      differ += zoom.at(4 * 70 + x, y) != sheet.at(x, y) ? 1 : 0;
      // Growth frames are drawn over each other without erasing: the grown stone must
      // cover every pixel of the smaller ones.
      for (int f = 0; f < 4; ++f) {
        if (zoom.at(f * 70 + x, y) != 0 && zoom.at(4 * 70 + x, y) == 0) ++notCovered;
      }
    }
  }
  EXPECT_EQ(differ, 0) << "the last growth frame differs from the resting stone";
  EXPECT_EQ(notCovered, 0);
}

TEST(Assets, HandMaskCoversWhatTheHandPicturesPaintAndTheHandPointsAtItsCorner) {
  for (uint8_t depth : kLayouts) {
    const Layout layout(depth);
    const Asset& mask = asset("hand.pcx");
    struct Painter {
      const char* file;
      bool ownColours;  // else drawn through the stone colours, where only index 0 is clear
    };
    for (const Painter& p : {Painter{"hand_v.pcx", true}, Painter{"hand_e1.pcx", false}, Painter{"hand_e2.pcx", true}}) {
      SCOPED_TRACE(p.file);
      const Asset& a = asset(p.file);
      int uncovered = 0, painted = 0;
      for (int y = 0; y < 44; ++y) {
        for (int x = 0; x < 70; ++x) {
          const uint8_t v = a.at(x, y);
          const bool paints = p.ownColours ? a.colour(v) != 0 : v != 0;
          if (!paints) continue;
          ++painted;
          if (mask.colour(mask.at(x, y)) == 0) ++uncovered;
        }
      }
      EXPECT_GT(painted, 0);
      EXPECT_EQ(uncovered, 0) << "pixels that would stay on the screen when the cursor moves";
    }
    const Asset& hand = asset("hand_v.pcx");
    bool tip = false;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) tip = tip || hand.colour(hand.at(x, y)) != 0;
    EXPECT_TRUE(tip) << "the hit point is the top-left corner; the hand must point there";
  }
}

TEST(Assets, GlassBallAreaCodesLieWhereTheHoverTestAndTheLitCopiesExpectThem) {
  const Asset& regions = asset("kula_fet.pcx");
  const Asset& ball = asset("glaskugel.pcx");
  int stray = 0, wrongPlace = 0, offBall = 0;
  bool reachable[3] = {false, false, false};
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 220; ++x) {
      const uint8_t code = regions.at(x, y);
      if (code == 0) continue;
      if (code > 2) {
        ++stray;
        continue;
      }
      // The lit copies cover columns 0..94 (area 1) and 138..189 (area 2), rows 0..89.
      const bool placed = y <= 89 && (code == 1 ? x <= 94 : (x >= 138 && x <= 189));
      if (!placed) ++wrongPlace;
      if (x >= 218 || ball.at(x, y) == 0) ++offBall;
      // The hover test looks at 10 < x < 200 and picture rows 4..92.
      if (x > 10 && x < 200 && y >= 4 && y <= 92) reachable[code] = true;
    }
  }
  EXPECT_EQ(stray, 0) << "codes other than 0, 1 and 2";
  EXPECT_EQ(wrongPlace, 0);
  EXPECT_EQ(offBall, 0) << "an area must lie on the ball";
  EXPECT_TRUE(reachable[1]) << "the rules area cannot be hovered";
  EXPECT_TRUE(reachable[2]) << "the info area cannot be hovered";
}

TEST(Assets, LitAreasAreTheBallBrightenedInsideTheAreasAndClearOutside) {
  const Asset& lit = asset("kula_leu.pcx");
  const Asset& regions = asset("kula_fet.pcx");
  const Asset& ball = asset("glaskugel.pcx");
  int outside = 0, unlit = 0, notBrighter = 0;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 190; ++x) {
      const uint8_t code = regions.at(x, y);
      const bool inCopy = (code == 1 && x <= 94) || (code == 2 && x >= 138);
      const uint8_t v = lit.at(x, y);
      if (!inCopy) {
        outside += v != 0 ? 1 : 0;
        continue;
      }
      if (v == 0) {
        ++unlit;
        continue;
      }
      const uint8_t* l = lit.rgb(v);
      const uint8_t* b = ball.rgb(ball.at(x, y));
      if (l[0] + l[1] + l[2] <= b[0] + b[1] + b[2]) ++notBrighter;
    }
  }
  EXPECT_EQ(outside, 0) << "lit pixels outside the areas would not be cleared by the ball";
  EXPECT_EQ(unlit, 0);
  EXPECT_EQ(notBrighter, 0);
}

TEST(Assets, BackgroundHoldsTheGlassBallUnchanged) {
  // A board reset redraws only the background where the ball is.
  const Asset& ball = asset("glaskugel.pcx");
  const Asset& bg = asset("H_grund_3.pcx");
  for (uint8_t depth : kLayouts) {
    const Layout layout(depth);
    int differ = 0;
    for (int y = 0; 337 + y < 768; ++y) {
      for (int x = 0; x < 218; ++x) {
        const Pixel16 c = ball.colour(ball.at(x, y));
        if (c != 0 && c != bg.colour(bg.at(x, 337 + y))) ++differ;
      }
    }
    EXPECT_EQ(differ, 0) << "in layout " << int(depth);
  }
}

TEST(Assets, BallTextWindowIsOpaqueAndDarkForTheBlendedLetters) {
  // The glass blend adds only a quarter of the red and a seventh of the green and blue of
  // a glyph to the ball; the window is cleared by copying the ball over it.
  const Asset& ball = asset("glaskugel.pcx");
  int clear = 0, bright = 0;
  for (int y = 93; y <= 362; ++y) {
    for (int x = 25; x <= 194; ++x) {
      const uint8_t v = ball.at(x, y);
      if (v == 0) {
        ++clear;
        continue;
      }
      const uint8_t* c = ball.rgb(v);
      if (c[0] > 48 || c[1] > 48 || c[2] > 64) ++bright;
    }
  }
  EXPECT_EQ(clear, 0);
  EXPECT_EQ(bright, 0);
}

TEST(Assets, EveryFontGlyphHasNearWhiteInkExceptTheBlank) {
  const Layout layout(16);
  const Asset& font = asset("pix.pcx");
  for (int c = 32; c <= 90; ++c) {
    SCOPED_TRACE(std::string("character ") + static_cast<char>(c));
    int ink = 0, white = 0;
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 8; ++x) {
        const uint8_t v = font.at((c - 32) * 8 + x, y);
        if (font.colour(v) == 0) continue;
        ++ink;
        const uint8_t* rgb = font.rgb(v);
        if (rgb[0] >= 224 && rgb[1] >= 224 && rgb[2] >= 224) ++white;
      }
    }
    if (c == 32) {
      EXPECT_EQ(ink, 0);
    } else {
      EXPECT_GT(white, 0);
    }
  }
}

TEST(Assets, PanelFieldsAreReadable) {
  // Fields where the font's near-white digits and words are drawn: plain and dark.
  struct Field {
    const char* what;
    int x, y, w, h;
  };
  const Field dark[] = {{"player 1's count", 58, 128, 24, 12},
                        {"player 2's count", 164, 128, 24, 12},
                        {"player 1's WINS", 57, 147, 32, 12},
                        {"player 2's WINS", 162, 147, 32, 12},
                        {"REMIS", 105, 147, 40, 12}};
  const Asset& bg = asset("H_grund_3.pcx");
  for (const Field& f : dark) {
    SCOPED_TRACE(f.what);
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int y = f.y; y < f.y + f.h; ++y) {
      for (int x = f.x; x < f.x + f.w; ++x) {
        const uint8_t* c = bg.rgb(bg.at(x, y));
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], static_cast<int>(c[k]));
          hi[k] = std::max(hi[k], static_cast<int>(c[k]));
        }
      }
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(hi[k] - lo[k], 12) << "not plain";
      EXPECT_LE(hi[k], 80) << "too light for white digits";
    }
  }
  // The tally strokes are the background at half its brightness: it must be light.
  double darkest = 255;
  for (int y = 247; y < 247 + 65; ++y)
    for (int x = 60; x < 60 + 170; ++x) darkest = std::min(darkest, bg.luminance(x, y));
  EXPECT_GE(darkest, 140.0) << "strokes at half the brightness would not stand out";
}

TEST(Assets, GlowItemsLightButtonsThatLookAlike) {
  // Source rectangles of the glow picture and the screen places they are drawn at; the
  // two minus buttons share one source, and so do the two plus buttons.
  struct Glow {
    int sx, sy, w, h, dx, dy;
  };
  const Glow items[7] = {{0, 38, 10, 3, 51, 169},  {0, 28, 11, 10, 103, 164}, {0, 38, 10, 3, 34, 182},
                         {0, 28, 11, 10, 33, 214}, {0, 0, 39, 10, 160, 164},  {0, 11, 23, 9, 167, 193},
                         {0, 20, 25, 8, 165, 222}};
  const Asset& glow = asset("leucht_1.pcx");
  const Asset& bg = asset("H_grund_3.pcx");
  for (int i = 0; i < 7; ++i) {
    int lit = 0;
    for (int y = 0; y < items[i].h; ++y)
      for (int x = 0; x < items[i].w; ++x) lit += glow.at(items[i].sx + x, items[i].sy + y) != 0 ? 1 : 0;
    EXPECT_GT(lit, 0) << "glow item " << i << " is empty";
  }
  for (auto [a, b] : {std::pair{0, 2}, std::pair{1, 3}}) {
    double diff = 0;
    for (int y = 0; y < items[a].h; ++y) {
      for (int x = 0; x < items[a].w; ++x) {
        const uint8_t* p = bg.rgb(bg.at(items[a].dx + x, items[a].dy + y));
        const uint8_t* q = bg.rgb(bg.at(items[b].dx + x, items[b].dy + y));
        for (int k = 0; k < 3; ++k) diff += std::abs(p[k] - q[k]);
      }
    }
    EXPECT_LE(diff / (items[a].w * items[a].h * 3), 12.0) << "buttons " << a << " and " << b << " share a glow";
  }
}

TEST(Assets, LineCapsJoinTheLinesAndRoundTheirEnds) {
  const Asset& caps = asset("linie.pcx");
  for (int i = 0; i < 10; ++i) {
    // The rows and columns next to the line end are full, or the cap would show a notch.
    EXPECT_NE(caps.at(i, 4), 0);
    EXPECT_NE(caps.at(i, 5), 0);
    EXPECT_NE(caps.at(4, i), 0);
    EXPECT_NE(caps.at(5, i), 0);
  }
  for (auto [x, y] : {std::pair{0, 0}, std::pair{9, 0}, std::pair{0, 9}, std::pair{9, 9}}) {
    EXPECT_EQ(caps.at(x, y), 0) << "corner " << x << "," << y << " is not rounded";
  }
}

TEST(Assets, TallyGroupIsFourUprightStrokesAndOneAcross) {
  const Layout layout(16);
  const Asset& t = asset("punkte.pcx");
  auto ink = [&](int x, int y) { return t.colour(t.at(x, y)) != 0; };
  for (int y = 0; y < 24; ++y)
    for (int x = 36; x < 46; ++x) EXPECT_FALSE(ink(x, y)) << "outside the 36 x 24 group at " << x << "," << y;
  // Columns that carry an upright stroke, grouped into runs.
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < 36; ++x) {
    int n = 0;
    for (int y = 0; y < 24; ++y) n += ink(x, y) ? 1 : 0;
    if (n < 16) continue;
    if (!runs.empty() && runs.back().second == x - 1) runs.back().second = x;
    else runs.emplace_back(x, x);
  }
  ASSERT_EQ(runs.size(), 4u);
  // The slanting stroke crosses every gap between the uprights.
  for (size_t i = 0; i + 1 < runs.size(); ++i) {
    bool crossed = false;
    for (int x = runs[i].second + 1; x < runs[i + 1].first; ++x)
      for (int y = 0; y < 24; ++y) crossed = crossed || ink(x, y);
    EXPECT_TRUE(crossed) << "gap " << i;
  }
}

TEST(Assets, ChosenFacesAreClearlyBrighterThanTheOthers) {
  const Asset& chosen = asset("kopfe_vo.pcx");
  const Asset& other = asset("kopfe.pcx");
  auto mean = [](const Asset& a, int y0, int y1) {
    double sum = 0;
    int n = 0;
    for (int y = y0; y <= y1; ++y) {
      for (int x = 0; x < 67; ++x) {  // columns 67..69 lie beyond the screen
        if (a.at(x, y) == 0) continue;
        sum += a.luminance(x, y);
        ++n;
      }
    }
    return n > 0 ? sum / n : 0.0;
  };
  for (auto [y0, y1] : {std::pair{0, 133}, std::pair{135, 264}}) {
    EXPECT_GT(mean(chosen, y0, y1), mean(other, y0, y1) * 1.4) << "rows " << y0 << ".." << y1;
  }
}

}  // namespace
