// The glass ball of the background, in its own coordinates (218 x 432): a smoky glass
// capsule on a brass foot, with two plates in the glass labelled with what a click shows.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/layout.h"
#include "pictures_ball.h"

namespace forge::pic::ball {

Rgb brass(float k) {  // k: 0 dark .. 1 bright
  if (k < 0.5f) return mix(rgb(66, 44, 18), rgb(164, 122, 56), k * 2.f);
  return mix(rgb(164, 122, 56), rgb(246, 214, 140), (k - 0.5f) * 2.f);
}

namespace {

// ---------------------------------------------------------------------------------
// The glass ball, in its own coordinates (218 x 432). Its two upper areas are plates
// in the glass labelled with what a click shows.

constexpr float kGlassCx = 109.f, kGlassCy = 206.f, kGlassRx = 106.f, kGlassRy = 202.f, kGlassN = 5.f;
struct BallPlate {
  float x0, y0, x1, y1;
};
constexpr BallPlate kPlates[2] = {{21.f, 37.f, 93.f, 66.f}, {140.f, 37.f, 189.f, 66.f}};

float glassDist(float x, float y) { return sdSuperEllipse(x, y, kGlassCx, kGlassCy, kGlassRx, kGlassRy, kGlassN); }

// Foot of the stand: a trapezoid from row 393 down past the bottom, 24..194 wide at
// its top and widening by 22 pixels on each side over 40 rows.
float footDist(float x, float y) {
  const float top = 393.f, bottom = 440.f;
  const float t = clamp01((y - top) / 40.f);
  const float l = 24.f - 22.f * t, r = 194.f + 22.f * t;
  const float dTop = top - y, dL = (l - x) * 0.88f, dR = (x - r) * 0.88f, dB = y - bottom;
  return std::max(std::max(dTop, dB), std::max(dL, dR));
}

}  // namespace

float plateDist(int p, float x, float y) {
  const BallPlate& b = kPlates[p];
  return sdBox(x, y, b.x0, b.y0, b.x1, b.y1, 6.f);
}

Canvas drawBall(const PanelWords& words) {
  Canvas cv(kBallW, kBallH);
  // Glass body.
  fillShape(cv, 0, 0, kBallW, kBallH, glassDist, [&](float x, float y, float d) {
    const float xs = std::fabs(x - kGlassCx) / kGlassRx, ys = std::fabs(y - kGlassCy) / kGlassRy;
    const float s = std::pow(std::pow(xs, kGlassN) + std::pow(ys, kGlassN), 1.f / kGlassN);  // 0 centre .. 1 rim
    Rgb c = rgb(9, 10, 22);
    // Fresnel: the glass grows brighter and bluer towards its rim.
    const float f = smoothstep(0.80f, 1.0f, s);
    c = mix(c, rgb(34, 62, 112), f * f * 0.85f);
    // Reflection band down the left side, outside the text window.
    const float band = smoothstep(5.f, 9.f, x) * (1.f - smoothstep(14.f, 21.f, x)) *
                       smoothstep(95.f, 150.f, y) * (1.f - smoothstep(280.f, 350.f, y));
    c = add(c, scale(rgb(40, 62, 92), band));
    // Crescent highlight around the upper left of the dome.
    const float ang = std::atan2(y - kGlassCy, x - kGlassCx);  // -pi..pi, up is negative
    const float arcW = smoothstep(-2.75f, -2.2f, ang) * (1.f - smoothstep(-1.45f, -1.0f, ang));
    const float ring = smoothstep(0.905f, 0.94f, s) * (1.f - smoothstep(0.965f, 0.985f, s));
    c = mix(c, rgb(196, 226, 255), 0.75f * arcW * ring);
    // Thin bright rim.
    const float rim = smoothstep(-2.2f, -0.8f, d);
    c = mix(c, rgb(150, 190, 235), 0.8f * rim);
    return c;
  });
  // A small window reflection on the upper right.
  fillShape(cv, 170, 18, 206, 44, [](float x, float y) { return sdEllipse(x, y, 186.f, 28.f, 8.f, 4.f); },
            [](float x, float y, float) {
              const float t = clamp01(1.f - std::hypot((x - 186.f) / 8.f, (y - 28.f) / 4.f));
              return mix(rgb(120, 150, 200), rgb(235, 245, 255), t);
            });
  // The two plates: frosted glass with a bright edge and their label.
  for (int p = 0; p < 2; ++p) {
    const BallPlate& b = kPlates[p];
    const char* label = p == 0 ? words.rules : words.info;
    auto sd = [p](float x, float y) { return plateDist(p, x, y); };
    fillShape(cv, static_cast<int>(b.x0) - 1, static_cast<int>(b.y0) - 1, static_cast<int>(b.x1) + 2,
              static_cast<int>(b.y1) + 2, sd, [&](float x, float y, float d) {
                const float t = clamp01((y - b.y0) / (b.y1 - b.y0));
                Rgb c = mix(rgb(40, 56, 96), rgb(22, 30, 58), t);
                float nx, ny;
                normalOf(sd, x, y, nx, ny);
                const float edge = smoothstep(-1.8f, -0.3f, d);
                const float k = edgeLight(nx, ny);
                c = mix(c, k > 0 ? rgb(170, 200, 240) : rgb(70, 96, 150), edge * (0.55f + 0.4f * std::fabs(k)));
                return c;
              });
    const int n = static_cast<int>(std::strlen(label));
    const int tw = n * 8 - 1;
    const int tx = static_cast<int>(b.x0 + (b.x1 - b.x0 - static_cast<float>(tw)) * 0.5f + 0.5f);
    const int ty = static_cast<int>(b.y0 + (b.y1 - b.y0 - 9.f) * 0.5f + 0.5f);
    for (int i = 0; i < n; ++i) {
      for (int gy = 0; gy < 10; ++gy) {
        for (int gx = 0; gx < 7; ++gx) {
          if (!fontInk(label[i], gx, gy)) continue;
          cv.over(tx + i * 8 + gx + 1, ty + gy + 1, rgb(8, 10, 22), 0.7f);
        }
      }
      for (int gy = 0; gy < 10; ++gy) {
        for (int gx = 0; gx < 7; ++gx) {
          if (fontInk(label[i], gx, gy))
            cv.over(tx + i * 8 + gx, ty + gy, mix(rgb(226, 236, 255), rgb(160, 186, 226), gy / 9.f), 1.f);
        }
      }
    }
  }
  // A four-pointed sparkle between the plates: two thin crossed diamonds.
  auto diamond = [](float u, float v, float a, float b) { return (u / a + v / b - 1.f) * (a * b / std::hypot(a, b)); };
  fillShape(cv, 104, 40, 130, 64, [&](float x, float y) {
    const float u = std::fabs(x - 116.5f), v = std::fabs(y - 51.5f);
    return std::min(diamond(u, v, 9.f, 2.2f), diamond(u, v, 2.2f, 9.f));
  }, [](float x, float y, float) {
    const float t = clamp01(1.f - std::hypot(x - 116.5f, y - 51.5f) / 9.f);
    return mix(rgb(70, 110, 170), rgb(230, 244, 255), t);
  });
  // Brass collar and foot.
  auto collar = [](float x, float y) { return sdBox(x, y, 12.f, 375.f, 206.f, 395.f, 7.f); };
  fillShape(cv, 0, 368, kBallW, kBallH, footDist, [](float x, float y, float d) {
    const float u = (x - 109.f) / 112.f;
    float k = 0.55f + 0.35f * std::cos((u + 0.35f) * 2.4f) - 0.15f * clamp01((y - 393.f) / 40.f);
    if (std::fabs(y - 412.5f) < 1.2f) k *= 0.55f;       // engraved ring
    if (std::fabs(y - 414.5f) < 0.7f) k = k * 0.8f + 0.2f;  // its lit lip
    Rgb c = brass(clamp01(k));
    return scale(c, 1.f - 0.35f * smoothstep(-1.5f, 0.f, d));
  });
  fillShape(cv, 0, 366, kBallW, 400, collar, [&](float x, float y, float d) {
    const float u = (x - 109.f) / 97.f;
    float k = 0.6f + 0.4f * std::cos((u + 0.35f) * 2.6f);
    const float v = (y - 375.f) / 20.f;
    k *= 0.75f + 0.35f * std::sin(v * 3.14159f);
    float nx, ny;
    normalOf(collar, x, y, nx, ny);
    k += 0.3f * smoothstep(-2.f, 0.f, d) * edgeLight(nx, ny);
    return brass(clamp01(k));
  });
  return cv;
}

// The area codes of the plates ("kula_fet.pcx": 1 the left, 2 the right, where the ball is
// opaque) and the plates lit (`lit`, 190 x 90), from the ball's picture.
void drawBallAreas(const Picture& ball, Picture& regions, Canvas& lit) {
  regions.name = "kula_fet.pcx";
  regions.w = 220;
  regions.h = 100;
  regions.px.assign(220 * 100, 0);
  regions.setColour(0, 0, 0, 0);
  regions.setColour(1, 255, 96, 64);
  regions.setColour(2, 64, 160, 255);
  lit = Canvas(layout::kBallWidth, layout::kBallHeight);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 220; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      for (int p = 0; p < 2; ++p) {
        if (coverage(plateDist(p, px, py)) < 0.5f || x >= kBallW || ball.at(x, y) == 0) continue;
        regions.at(x, y) = static_cast<uint8_t>(p + 1);
        if (x < layout::kBallWidth && y < layout::kBallHeight) {
          const uint8_t* c = &ball.pal[static_cast<size_t>(ball.at(x, y)) * 3];
          const Rgb base = rgb(c[0], c[1], c[2]);
          // Lit: brighter and warmer, as if a lamp behind the glass came on.
          Rgb l = add(scale(base, 1.35f), rgb(52, 40, 8));
          l = rgb(std::min(255.f, l.r), std::min(255.f, l.g), std::min(255.f, l.b));
          lit.over(x, y, l, 1.f);
        }
      }
    }
  }
}

}  // namespace forge::pic::ball
