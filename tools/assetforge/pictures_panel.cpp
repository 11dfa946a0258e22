// The screen's background ("H_grund_3.pcx") with the control panel, the board's felt,
// the faces' niche and the glass ball; the ball on its own ("glaskugel.pcx"), its lit
// areas ("kula_leu.pcx") and area codes ("kula_fet.pcx"), and the button glows
// ("leucht_1.pcx").
//
// Look: a dark slate surface; a brushed gunmetal panel with brass accents; a deep
// green felt board; a smoky glass capsule on a brass foot whose text window is near
// black, so that the faint blended letters stand out (the ball: pictures_ball.cpp).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/layout.h"
#include "pictures.h"
#include "pictures_ball.h"

namespace forge::pic {

namespace {

constexpr int kW = 1024, kH = 768;

// Places the game's code relies on (screen pixels, inclusive bounds), from the screen's layout.
struct Rect {
  int l, t, r, b;
};
constexpr Rect buttonRect(layout::ButtonId id) {
  const layout::ButtonRect& b = layout::kButtons[id];
  return Rect{b.left, b.top, b.right, b.bottom};
}
constexpr Rect kColsDown = buttonRect(layout::ColsDown), kColsUp = buttonRect(layout::ColsUp);
constexpr Rect kRowsDown = buttonRect(layout::RowsDown), kRowsUp = buttonRect(layout::RowsUp);
constexpr Rect kStart = buttonRect(layout::Start), kStop = buttonRect(layout::Stop),
               kQuit = buttonRect(layout::Quit);
constexpr Rect kGems[6] = {buttonRect(layout::Red1), buttonRect(layout::Green1),
                           buttonRect(layout::Blue1), buttonRect(layout::Red2),
                           buttonRect(layout::Green2), buttonRect(layout::Blue2)};
constexpr Rect kTally{layout::kTallyLeft, layout::kTallyTop, layout::kTallyLeft + layout::kTallyWidth - 1,
                     layout::kTallyTop + layout::kTallyHeight - 1};
constexpr int kBallX = 0, kBallY = layout::kBallTop;
using ball::brass;
using ball::drawBall;
using ball::kBallH;
using ball::kBallW;

// The glow items: source place in "leucht_1.pcx", size, and the screen place of the
// button whose symbol it lights.
struct GlowItem {
  int sx, sy, w, h, dx, dy;
};
constexpr GlowItem glowItem(int item) {
  const layout::GlowRect& g = layout::kGlows[item];
  return GlowItem{g.srcX, g.srcY, g.width, g.height, g.screenX, g.screenY};
}
constexpr GlowItem kGlow[layout::kGlowItems] = {glowItem(0), glowItem(1), glowItem(2), glowItem(3),
                                                glowItem(4), glowItem(5), glowItem(6)};
// The word of a glow item (4 START, 5 STOP, 6 the quit button); the size buttons have none.
const char* glowText(const PanelWords& words, int item) {
  return item == 4 ? words.start : item == 5 ? words.stop : item == 6 ? words.quit : nullptr;
}

// Ink of a line of label text at (x, y) from its top-left corner.
bool labelTextInk(const char* text, int x, int y) {
  if (x < 0 || y < 0 || y >= 7) return false;
  const int ch = x / 6, cx = x % 6;
  if (ch >= static_cast<int>(std::strlen(text)) || cx == 5) return false;
  return labelInk(text[ch], cx, y);
}

// Ink of a glow item's symbol at (i, j) inside its rectangle.
bool glowInk(const PanelWords& words, int item, int i, int j) {
  const GlowItem& g = kGlow[item];
  if (i < 0 || j < 0 || i >= g.w || j >= g.h) return false;
  if (item == 0 || item == 2) return true;                                     // minus: the whole bar
  if (item == 1 || item == 3) return (j >= 4 && j <= 6) || (i >= 4 && i <= 6);  // plus
  const char* text = glowText(words, item);
  return labelTextInk(text, i - (g.w - labelWidth(text)) / 2, j - (g.h - 7) / 2);
}

// ---------------------------------------------------------------------------------
// Materials.

Rgb slate(float x, float y) {
  const float t = y / kH;
  Rgb c = mix(rgb(34, 39, 52), rgb(22, 25, 34), t);
  // A fine grain: texture, and no flat bands once the display drops the low bits.
  const float n = hashNoise(static_cast<int>(x), static_cast<int>(y), 12) - 0.5f;
  return add(c, rgb(n * 5.f, n * 5.f, n * 6.f));
}

Rgb gunmetal(float x, float y, float y0, float y1) {
  const float t = clamp01((y - y0) / (y1 - y0));
  Rgb c = mix(rgb(86, 94, 110), rgb(60, 66, 80), t);
  // Brushed: fine horizontal streaks.
  const float s = valueNoise(x * 0.02f, y * 0.9f, 21) - 0.5f;
  return add(c, rgb(s * 7.f, s * 7.f, s * 8.f));
}

// ---------------------------------------------------------------------------------
// Drawing helpers on the opaque background canvas.

// A raised plate with a bevel lit from the upper left.
void raisedPlate(Canvas& cv, float x0, float y0, float x1, float y1, float r, Rgb top, Rgb bottom,
                 float bevel = 2.5f) {
  auto sd = [=](float x, float y) { return sdBox(x, y, x0, y0, x1, y1, r); };
  // Soft shadow below and right.
  fillShape(cv, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1) + 4, static_cast<int>(y1) + 4,
            [&](float x, float y) { return sd(x - 1.2f, y - 1.8f) - 0.8f; },
            [&](float x, float y, float d) {
              const Rgb under = cv.at(std::min(cv.w - 1, static_cast<int>(x)), std::min(cv.h - 1, static_cast<int>(y)));
              return scale(under, 0.55f + 0.3f * clamp01(d + 1.f));
            });
  fillShape(cv, static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 2,
            static_cast<int>(y1) + 2, sd, [&](float x, float y, float d) {
              const float t = clamp01((y - y0) / std::max(1.f, y1 - y0));
              Rgb c = mix(top, bottom, t);
              float nx, ny;
              normalOf(sd, x, y, nx, ny);
              const float k = smoothstep(-bevel, 0.f, d) * edgeLight(nx, ny);
              return k >= 0 ? mix(c, rgb(236, 240, 248), 0.55f * k) : mix(c, scale(c, 0.35f), -0.8f * k);
            });
}

// A recess: the fill darkens under its upper-left rim (inner shadow) and catches a
// little light on its lower-right rim.
template <class Sdf, class Fill>
void recess(Canvas& cv, int x0, int y0, int x1, int y1, Sdf sd, Fill fill, float depth) {
  fillShape(cv, x0, y0, x1, y1, sd, [&](float x, float y, float d) {
    float nx, ny;
    normalOf(sd, x, y, nx, ny);
    const float near = smoothstep(-depth, 0.f, d);
    const float k = edgeLight(nx, ny);
    Rgb c = fill(x, y);
    if (k > 0) c = scale(c, 1.f - 0.55f * near * k);            // upper left: in shadow
    else c = mix(c, rgb(200, 210, 226), 0.22f * near * -k);      // lower right: lit lip
    return c;
  });
}

// A symbol engraved at (x, y): dark ink and a light lip below right.
template <class Ink>
void engraveMask(Canvas& cv, int x, int y, int w, int h, Ink ink, Rgb dark, Rgb lip) {
  for (int j = 0; j < h + 1; ++j) {
    for (int i = 0; i < w + 1; ++i) {
      if (!ink(i, j) && ink(i - 1, j - 1)) cv.over(x + i, y + j, lip, 0.8f);
    }
  }
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      if (ink(i, j)) cv.over(x + i, y + j, dark, 1.f);
    }
  }
}

// Small 5 x 7 label text, engraved.
void engrave(Canvas& cv, int x, int y, const char* text, Rgb ink, Rgb lip) {
  engraveMask(cv, x, y, labelWidth(text), 7, [text](int i, int j) { return labelTextInk(text, i, j); }, ink, lip);
}

// The game's 8 x 12 design, enlarged by `s`, filled by colour(y fraction).
template <class Colour>
void bigText(Canvas& cv, int x, int y, const char* text, int s, Colour colour, Rgb outline) {
  const int n = static_cast<int>(std::strlen(text));
  auto ink = [&](int px, int py) {
    if (px < 0 || py < 0) return false;
    const int ch = (px / s) / 8, gx = (px / s) % 8, gy = py / s;
    if (ch >= n) return false;
    return fontInk(text[ch], gx, gy);
  };
  const int W = n * 8 * s, H = 10 * s;
  // Outline and shadow.
  for (int py = -1; py <= H + 1; ++py) {
    for (int px = -1; px <= W + 1; ++px) {
      if (ink(px, py)) continue;
      bool nearInk = false;
      for (int dy = -1; dy <= 1 && !nearInk; ++dy)
        for (int dx = -1; dx <= 1 && !nearInk; ++dx) nearInk = ink(px + dx, py + dy);
      const bool shadow = ink(px - 1, py - 2) || ink(px - 2, py - 2);
      if (nearInk) cv.over(x + px, y + py, outline, 1.f);
      else if (shadow) cv.over(x + px, y + py, rgb(10, 12, 18), 0.6f);
    }
  }
  for (int py = 0; py < H; ++py) {
    for (int px = 0; px < W; ++px) {
      if (!ink(px, py)) continue;
      // A bevel inside each stroke: light where the pixel above-left is empty.
      Rgb c = colour(static_cast<float>(py) / static_cast<float>(H));
      if (!ink(px - 1, py - 1) || !ink(px, py - 1)) c = mix(c, rgb(255, 250, 226), 0.5f);
      else if (!ink(px + 1, py + 1) || !ink(px, py + 1)) c = scale(c, 0.7f);
      cv.over(x + px, y + py, c, 1.f);
    }
  }
}

void gem(Canvas& cv, float cx, float cy, float r, Rgb base) {
  // Setting: a dark ring.
  fillShape(cv, static_cast<int>(cx - r - 3), static_cast<int>(cy - r - 3), static_cast<int>(cx + r + 4),
            static_cast<int>(cy + r + 4), [&](float x, float y) { return sdCircle(x, y, cx, cy, r + 1.2f); },
            [&](float x, float y, float) {
              const float k = edgeLight((x - cx) / (r + 1.2f), (y - cy) / (r + 1.2f));
              return k > 0 ? rgb(200, 206, 220) : rgb(18, 20, 28);
            });
  fillShape(cv, static_cast<int>(cx - r - 2), static_cast<int>(cy - r - 2), static_cast<int>(cx + r + 3),
            static_cast<int>(cy + r + 3), [&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
            [&](float x, float y, float d) {
              const float u = (x - cx) / r, v = (y - cy) / r;
              const float body = clamp01(0.55f + 0.6f * (u * 0.4f + v * 0.55f));  // light falls through to the lower right
              Rgb c = mix(scale(base, 0.35f), base, body);
              const float spot = clamp01(1.f - std::hypot(u + 0.35f, v + 0.4f) / 0.42f);
              c = mix(c, rgb(255, 255, 255), spot * spot * 0.95f);
              c = scale(c, 1.f - 0.45f * smoothstep(-1.6f, 0.f, d));
              return c;
            });
}

void screw(Canvas& cv, float cx, float cy) {
  fillShape(cv, static_cast<int>(cx - 6), static_cast<int>(cy - 6), static_cast<int>(cx + 7), static_cast<int>(cy + 7),
            [&](float x, float y) { return sdCircle(x, y, cx, cy, 4.f); }, [&](float x, float y, float d) {
              const float k = edgeLight((x - cx) / 4.f, (y - cy) / 4.f);
              Rgb c = mix(rgb(96, 102, 116), rgb(150, 156, 170), 0.5f + 0.5f * k);
              return scale(c, 1.f - 0.4f * smoothstep(-1.2f, 0.f, d));
            });
  fillShape(cv, static_cast<int>(cx - 5), static_cast<int>(cy - 5), static_cast<int>(cx + 6), static_cast<int>(cy + 6),
            [&](float x, float y) { return sdSegment(x, y, cx - 2.6f, cy + 2.6f, cx + 2.6f, cy - 2.6f, 0.6f); },
            [&](float, float, float) { return rgb(36, 38, 46); });
}


// ---------------------------------------------------------------------------------

void drawPanel(Canvas& cv, const PanelWords& words) {
  const Rgb ink = rgb(24, 27, 36), lip = rgb(150, 158, 174);

  // Panel plate.
  raisedPlate(cv, 3.f, 3.f, 234.f, 331.f, 10.f, rgb(88, 96, 112), rgb(62, 68, 82), 3.f);
  fillShape(cv, 5, 5, 233, 330, [](float x, float y) { return sdBox(x, y, 6.f, 6.f, 231.f, 328.f, 8.f); },
            [](float x, float y, float) { return gunmetal(x, y, 6.f, 328.f); });
  for (float sx : {13.f, 224.f})
    for (float sy : {13.f, 321.f}) screw(cv, sx, sy);

  // Title.
  bigText(cv, 70, 12, "ZOLBAX", 2, [](float t) { return brass(0.95f - 0.55f * t); }, rgb(34, 24, 10));

  // Player labels and the stone sockets.
  engrave(cv, 72 - labelWidth(words.player1) / 2, 41, words.player1, ink, lip);
  engrave(cv, 177 - labelWidth(words.player2) / 2, 41, words.player2, ink, lip);
  for (float cx : {72.f, 177.f}) {
    const float cy = 86.f;
    auto ring = [=](float x, float y) { return sdCircle(x, y, cx, cy, 30.f); };
    fillShape(cv, static_cast<int>(cx) - 33, static_cast<int>(cy) - 33, static_cast<int>(cx) + 34,
              static_cast<int>(cy) + 34, ring, [&](float x, float y, float d) {
                float nx, ny;
                normalOf(ring, x, y, nx, ny);
                const float k = edgeLight(nx, ny);
                const float rr = std::hypot(x - cx, y - cy);
                // Raised brass ring 26.5..30: lit on its outer upper-left and inner lower-right.
                const float across = clamp01((rr - 26.5f) / 3.5f);
                const float lit = 0.55f + 0.4f * k * (across * 2.f - 1.f);
                return scale(brass(clamp01(lit)), 1.f - 0.3f * smoothstep(-1.f, 0.5f, d));
              });
    auto well = [=](float x, float y) { return sdCircle(x, y, cx, cy, 26.5f); };
    recess(cv, static_cast<int>(cx) - 28, static_cast<int>(cy) - 28, static_cast<int>(cx) + 29,
           static_cast<int>(cy) + 29, well, [=](float x, float y) {
             const float t = clamp01(std::hypot(x - cx, y - cy) / 26.5f);
             return mix(rgb(34, 38, 48), rgb(20, 22, 30), t);
           }, 7.f);
  }

  // Colour gems (left click raises, right click lowers a level).
  const Rgb gemColour[3] = {rgb(232, 44, 40), rgb(48, 200, 72), rgb(56, 100, 240)};
  for (int i = 0; i < 6; ++i) {
    const Rect& r = kGems[i];
    gem(cv, (static_cast<float>(r.l) + static_cast<float>(r.r) + 1.f) * 0.5f,
        (static_cast<float>(r.t) + static_cast<float>(r.b) + 1.f) * 0.5f, 6.3f, gemColour[i % 3]);
  }

  // The display: piece counts and the result words.
  auto display = [](float x, float y) { return sdBox(x, y, 50.f, 123.f, 201.f, 159.f, 3.f); };
  fillShape(cv, 46, 119, 206, 163, [](float x, float y) { return sdBox(x, y, 48.f, 121.f, 203.f, 161.f, 4.f); },
            [](float x, float y, float) {
              float nx, ny;
              normalOf([](float px, float py) { return sdBox(px, py, 48.f, 121.f, 203.f, 161.f, 4.f); }, x, y, nx, ny);
              // The rim of a recess: dark where it faces the light, lit where it faces away.
              return mix(rgb(84, 92, 108), edgeLight(nx, ny) > 0 ? rgb(24, 27, 36) : rgb(150, 158, 174),
                         std::fabs(edgeLight(nx, ny)));
            });
  fillShape(cv, 49, 122, 202, 160, display, [](float, float y, float d) {
    Rgb c = rgb(14, 20, 28);
    if (y < 125.f) c = rgb(10, 14, 20);  // shadow under the upper lip
    return scale(c, 1.f - 0.2f * smoothstep(-1.f, 0.f, d));
  });
  fillShape(cv, 124, 126, 128, 142, [](float x, float y) { return sdBox(x, y, 125.f, 127.f, 126.f, 141.f, 0.f); },
            [](float, float, float) { return rgb(34, 44, 56); });

  // Size buttons and their symbols; an engraved board between them.
  const Rgb plateTop = rgb(112, 120, 136), plateBottom = rgb(80, 86, 100);
  for (int item = 0; item < 4; ++item) {
    const Rect& r = item == 0 ? kColsDown : item == 1 ? kColsUp : item == 2 ? kRowsDown : kRowsUp;
    raisedPlate(cv, static_cast<float>(r.l), static_cast<float>(r.t), static_cast<float>(r.r + 1),
                static_cast<float>(r.b + 1), 3.f, plateTop, plateBottom, 2.f);
    const GlowItem& g = kGlow[item];
    engraveMask(cv, g.dx, g.dy, g.w, g.h, [&words, item](int i, int j) { return glowInk(words, item, i, j); }, ink, rgb(170, 178, 194));
  }
  auto arrowH = [](float x, float y) {
    const float shaft = sdSegment(x, y, 70.f, 169.f, 94.f, 169.f, 0.7f);
    const float a1 = std::min(sdSegment(x, y, 69.5f, 169.f, 73.5f, 165.5f, 0.7f), sdSegment(x, y, 69.5f, 169.f, 73.5f, 172.5f, 0.7f));
    const float a2 = std::min(sdSegment(x, y, 94.5f, 169.f, 90.5f, 165.5f, 0.7f), sdSegment(x, y, 94.5f, 169.f, 90.5f, 172.5f, 0.7f));
    return std::min(shaft, std::min(a1, a2));
  };
  auto arrowV = [](float x, float y) {
    const float shaft = sdSegment(x, y, 38.5f, 193.f, 38.5f, 207.f, 0.7f);
    const float a1 = std::min(sdSegment(x, y, 38.5f, 192.5f, 35.f, 196.5f, 0.7f), sdSegment(x, y, 38.5f, 192.5f, 42.f, 196.5f, 0.7f));
    const float a2 = std::min(sdSegment(x, y, 38.5f, 207.5f, 35.f, 203.5f, 0.7f), sdSegment(x, y, 38.5f, 207.5f, 42.f, 203.5f, 0.7f));
    return std::min(shaft, std::min(a1, a2));
  };
  for (int pass = 0; pass < 2; ++pass) {
    const float o = pass == 0 ? 1.f : 0.f;
    const Rgb c = pass == 0 ? rgb(150, 158, 174) : ink;
    fillShape(cv, 66, 162, 100, 177, [&](float x, float y) { return arrowH(x - o, y - o); }, [&](float, float, float) { return c; });
    fillShape(cv, 31, 189, 47, 212, [&](float x, float y) { return arrowV(x - o, y - o); }, [&](float, float, float) { return c; });
  }
  // The little board: a 5 x 4 field with one stone of each side.
  auto board = [](float x, float y) { return sdBox(x, y, 58.f, 185.f, 109.f, 227.f, 2.f); };
  recess(cv, 56, 183, 111, 229, board, [](float x, float y) {
    const float t = clamp01(1.f - std::hypot(x - 83.5f, y - 206.f) / 40.f);
    return mix(rgb(20, 50, 40), rgb(32, 80, 62), t);
  }, 3.f);
  for (int i = 0; i <= 5; ++i) {
    const float gx = 59.f + 10.f * static_cast<float>(i);
    fillShape(cv, 56, 183, 111, 229, [&](float x, float y) { return sdBox(x, y, gx, 186.f, gx + 1.f, 226.f, 0.f); },
              [](float, float, float) { return rgb(14, 34, 28); });
  }
  for (int j = 0; j <= 4; ++j) {
    const float gy = 186.f + 10.f * static_cast<float>(j);
    fillShape(cv, 56, 183, 111, 229, [&](float x, float y) { return sdBox(x, y, 59.f, gy, 110.f, gy + 1.f, 0.f); },
              [](float, float, float) { return rgb(14, 34, 28); });
  }
  gem(cv, 65.f, 192.f, 3.4f, rgb(220, 50, 44));
  gem(cv, 105.f, 222.f, 3.4f, rgb(60, 100, 236));

  // Start, Stop, Quit.
  for (int item = 4; item < 7; ++item) {
    const Rect& r = item == 4 ? kStart : item == 5 ? kStop : kQuit;
    raisedPlate(cv, static_cast<float>(r.l), static_cast<float>(r.t), static_cast<float>(r.r + 1),
                static_cast<float>(r.b + 1), 4.f, plateTop, plateBottom, 2.5f);
    const GlowItem& g = kGlow[item];
    engraveMask(cv, g.dx, g.dy, g.w, g.h, [&words, item](int i, int j) { return glowInk(words, item, i, j); }, ink, rgb(170, 178, 194));
  }

  // The tally plaque: light ivory, so that strokes at half its brightness stand out.
  auto frame = [](float x, float y) { return sdBox(x, y, 54.f, 242.f, 234.f, 316.f, 4.f); };
  fillShape(cv, 52, 240, 236, 318, frame, [&](float x, float y, float d) {
    float nx, ny;
    normalOf(frame, x, y, nx, ny);
    const float k = smoothstep(-3.f, 0.f, d) * edgeLight(nx, ny);
    return brass(clamp01(0.5f + 0.45f * k));
  });
  auto plaque = [](float x, float y) { return sdBox(x, y, 57.f, 245.f, 231.f, 313.f, 2.f); };
  recess(cv, 56, 244, 232, 314, plaque, [](float x, float y) {
    const float n = hashNoise(static_cast<int>(x), static_cast<int>(y), 31) - 0.5f;
    return add(mix(rgb(226, 216, 188), rgb(212, 200, 170), clamp01((y - 245.f) / 68.f)), rgb(n * 4.f, n * 4.f, n * 4.f));
  }, 2.5f);
  fillShape(cv, 60, 274, 230, 279, [](float x, float y) { return sdBox(x, y, 64.f, 275.5f, 226.f, 276.5f, 0.5f); },
            [](float, float, float) { return rgb(184, 170, 138); });
  engrave(cv, 41, 255, "1", ink, lip);
  engrave(cv, 41, 289, "2", ink, lip);
}

void drawBoardFelt(Canvas& cv) {
  // The felt recess holds every grid from 5 x 5 to 10 x 10 (10 x 10: columns 240..949,
  // rows 30..739), centred on (599.5, 389.5).
  auto felt = [](float x, float y) { return sdBox(x, y, 237.f, 21.f, 953.f, 749.f, 10.f); };
  // A dark groove around it.
  auto groove = [](float x, float y) { return sdBox(x, y, 235.f, 19.f, 955.f, 751.f, 12.f); };
  fillShape(cv, 233, 17, 957, 753, groove, [&](float x, float y, float) {
    float nx, ny;
    normalOf(groove, x, y, nx, ny);
    const float k = edgeLight(nx, ny);
    return mix(rgb(34, 38, 50), k > 0 ? rgb(12, 14, 20) : rgb(82, 90, 108), std::fabs(k));
  });
  recess(cv, 236, 20, 955, 750, felt, [](float x, float y) {
    const float r = std::hypot((x - 599.5f) / 470.f, (y - 389.5f) / 420.f);
    Rgb c = mix(rgb(40, 96, 72), rgb(22, 60, 46), smoothstep(0.1f, 1.05f, r));
    // Felt grain.
    const float n = hashNoise(static_cast<int>(x), static_cast<int>(y), 41) - 0.5f;
    return add(c, rgb(n * 6.f, n * 8.f, n * 6.f));
  }, 10.f);
}

void drawFaceNiche(Canvas& cv, const PanelWords& words) {
  // A brass name plate above the niche.
  auto plate = [](float x, float y) { return sdBox(x, y, 961.f, 299.f, 1019.f, 314.f, 3.f); };
  fillShape(cv, 958, 296, 1022, 318, plate, [&](float x, float y, float d) {
    float nx, ny;
    normalOf(plate, x, y, nx, ny);
    const float k = smoothstep(-2.f, 0.f, d) * edgeLight(nx, ny);
    return brass(clamp01(0.62f - 0.18f * (y - 299.f) / 15.f + 0.35f * k));
  });
  engrave(cv, 990 - labelWidth(words.opponent) / 2, 303, words.opponent, rgb(52, 34, 12), rgb(240, 208, 140));
  auto niche = [](float x, float y) { return sdBox(x, y, 956.f, 319.f, 1030.f, 591.f, 6.f); };
  recess(cv, 955, 318, 1024, 592, niche, [](float x, float y) { return scale(slate(x, y), 0.55f); }, 5.f);
}

}  // namespace

const PanelWords kGermanWords = {"SPIELER 1", "SPIELER 2", "START", "STOP", "ENDE", "GEGNER", "REGELN", "INFO"};
const PanelWords kEnglishWords = {"PLAYER 1", "PLAYER 2", "START", "STOP", "QUIT", "OPPONENT", "RULES", "INFO"};

PanelCanvases drawPanelCanvases(const PanelWords& words) {
  PanelCanvases out;
  out.background = Canvas(kW, kH, rgb(0, 0, 0));
  Canvas& cv = out.background;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) cv.at(x, y) = slate(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);

  drawPanel(cv, words);
  drawBoardFelt(cv);
  drawFaceNiche(cv, words);

  // The ball over the background; its transparent surround shows the background.
  out.ball = drawBall(words);
  const Canvas& ballCv = out.ball;
  for (int y = 0; y < kBallH && kBallY + y < kH; ++y)
    for (int x = 0; x < kBallW; ++x) cv.over(kBallX + x, kBallY + y, ballCv.at(x, y), ballCv.alpha(x, y));
  return out;
}

Panel finishPanel(const PanelWords& words, PanelCanvases canvases, const Panel* base) {
  Panel out;
  out.backgroundCanvas = std::move(canvases.background);
  out.ballCanvas = std::move(canvases.ball);
  const Canvas& cv = out.backgroundCanvas;
  const Canvas& ballCv = out.ballCanvas;
  Picture& background = out.background;
  Picture& ball = out.ball;
  Picture& ballRegions = out.ballRegions;
  // Reduces a canvas to a picture: on its own, or in the colours of the base's picture.
  auto reduce = [base](const Canvas& canvas, const char* name, Canvas Panel::*canvasOf, Picture Panel::*pictureOf) {
    if (base == nullptr) return quantize(canvas, name, rgb(0, 0, 0));
    return quantizeLike(canvas, name, base->*canvasOf, base->*pictureOf);
  };

  background = reduce(cv, "H_grund_3.pcx", &Panel::backgroundCanvas, &Panel::background);
  // Index 0 and any spare entries stay unused by the background; give them a visible
  // colour as well, so that no entry of the background's palette is black.
  for (int i = 0; i < 256; ++i) {
    const uint8_t* c = &background.pal[static_cast<size_t>(i) * 3];
    if (packsToZero(c[0], c[1], c[2])) background.setColour(i, background.pal[3], background.pal[4], background.pal[5]);
  }

  // The ball picture: the background's own indices where the ball is opaque, in the
  // background's palette with 0 as the transparent black.
  ball.name = "glaskugel.pcx";
  ball.w = kBallW;
  ball.h = kBallH;
  ball.px.assign(static_cast<size_t>(kBallW) * kBallH, 0);
  ball.pal = background.pal;
  ball.setColour(0, 0, 0, 0);
  for (int y = 0; y < kBallH; ++y) {
    const int sy = std::min(kBallY + y, kH - 1);  // the last row lies below the screen
    for (int x = 0; x < kBallW; ++x) {
      if (ballCv.alpha(x, y) >= 0.5f) ball.at(x, y) = background.at(kBallX + x, sy);
    }
  }

  // Area codes and the lit areas.
  Canvas& lit = out.litCanvas;
  ball::drawBallAreas(ball, ballRegions, lit);
  out.ballGlow = reduce(lit, "kula_leu.pcx", &Panel::litCanvas, &Panel::ballGlow);

  // Button glows: the symbol lit amber, with a soft halo inside the rectangle, over
  // the button's own background.
  Canvas& glow = out.glowCanvas;
  glow = Canvas(40, 41);
  for (int item : {0, 1, 4, 5, 6}) {
    const GlowItem& g = kGlow[item];
    for (int j = 0; j < g.h; ++j) {
      for (int i = 0; i < g.w; ++i) {
        const Rgb bg = cv.at(g.dx + i, g.dy + j);
        const float t = static_cast<float>(j) / static_cast<float>(std::max(1, g.h - 1));
        if (glowInk(words, item, i, j)) {
          glow.over(g.sx + i, g.sy + j, mix(rgb(255, 236, 150), rgb(255, 170, 40), t), 1.f);
        } else {
          int nearCount = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) nearCount += glowInk(words, item, i + dx, j + dy) ? 1 : 0;
          if (nearCount > 0) glow.over(g.sx + i, g.sy + j, mix(bg, rgb(255, 160, 40), 0.25f + 0.06f * nearCount), 1.f);
        }
      }
    }
  }
  out.buttonGlow = reduce(glow, "leucht_1.pcx", &Panel::glowCanvas, &Panel::buttonGlow);
  return out;
}

}  // namespace forge::pic
