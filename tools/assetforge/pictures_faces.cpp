// The opponent-choice faces: the upper card shows two human players, the lower one a
// human against the computer. "kopfe_vo.pcx" is the chosen look (full colour, a lit
// brass frame), "kopfe.pcx" the other (dimmed, a plain steel frame).
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace forge::pic {

namespace {

struct Style {
  bool chosen;
  // Turns a drawing colour into this look's colour.
  Rgb operator()(Rgb c) const {
    if (chosen) return c;
    const float l = 0.3f * c.r + 0.55f * c.g + 0.15f * c.b;
    const Rgb grey = rgb(l * 0.92f, l * 0.96f, l * 1.08f + 4.f);
    return scale(mix(c, grey, 0.72f), 0.62f);
  }
};

void disc(Canvas& cv, const Style& st, float cx, float cy, float r, Rgb c) {
  fillShape(cv, static_cast<int>(cx - r - 2), static_cast<int>(cy - r - 2), static_cast<int>(cx + r + 3),
            static_cast<int>(cy + r + 3), [&](float x, float y) { return sdCircle(x, y, cx, cy, r); },
            [&](float, float, float) { return st(c); });
}

void line(Canvas& cv, const Style& st, float ax, float ay, float bx, float by, float r, Rgb c) {
  const int x0 = static_cast<int>(std::min(ax, bx) - r - 2), x1 = static_cast<int>(std::max(ax, bx) + r + 3);
  const int y0 = static_cast<int>(std::min(ay, by) - r - 2), y1 = static_cast<int>(std::max(ay, by) + r + 3);
  fillShape(cv, x0, y0, x1, y1, [&](float x, float y) { return sdSegment(x, y, ax, ay, bx, by, r); },
            [&](float, float, float) { return st(c); });
}

// An arc of the circle (cx, cy, r) between the angles a0 and a1 (radians, y down).
void arc(Canvas& cv, const Style& st, float cx, float cy, float r, float a0, float a1, float w, Rgb c) {
  const int n = 24;
  for (int i = 0; i < n; ++i) {
    const float t0 = a0 + (a1 - a0) * static_cast<float>(i) / n;
    const float t1 = a0 + (a1 - a0) * static_cast<float>(i + 1) / n;
    line(cv, st, cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1), w, c);
  }
}

// Shaded round shape: a body colour lit from the upper left.
template <class Sdf>
void shaded(Canvas& cv, const Style& st, int x0, int y0, int x1, int y1, Sdf sd, Rgb base, float depth = 5.f) {
  fillShape(cv, x0, y0, x1, y1, sd, [&](float x, float y, float d) {
    float nx, ny;
    normalOf(sd, x, y, nx, ny);
    const float k = smoothstep(-depth, 0.f, d) * edgeLight(nx, ny);
    const Rgb c = k >= 0 ? mix(base, rgb(255, 250, 240), 0.45f * k) : mix(base, scale(base, 0.45f), -k);
    return st(c);
  });
}

struct Person {
  Rgb hair, shirt, eyes;
  bool longHair;
};

// A head and shoulders, centred on (cx, cy) = middle of the face.
void drawPerson(Canvas& cv, const Style& st, float cx, float cy, const Person& p) {
  const Rgb skin = rgb(236, 190, 152), ink = rgb(40, 28, 26);
  // Shoulders in the shirt colour.
  shaded(cv, st, static_cast<int>(cx - 30), static_cast<int>(cy + 8), static_cast<int>(cx + 30),
         static_cast<int>(cy + 34), [&](float x, float y) {
           return std::max(sdEllipse(x, y, cx, cy + 34, 24, 16), y - (cy + 31));
         }, p.shirt, 6.f);
  // Neck.
  shaded(cv, st, static_cast<int>(cx - 8), static_cast<int>(cy + 6), static_cast<int>(cx + 8),
         static_cast<int>(cy + 22), [&](float x, float y) { return sdBox(x, y, cx - 5, cy + 8, cx + 5, cy + 21, 2); },
         scale(skin, 0.86f), 3.f);
  // Long hair falls behind the head.
  if (p.longHair) {
    shaded(cv, st, static_cast<int>(cx - 20), static_cast<int>(cy - 24), static_cast<int>(cx + 20),
           static_cast<int>(cy + 18), [&](float x, float y) { return sdBox(x, y, cx - 17, cy - 14, cx + 17, cy + 16, 7); },
           p.hair, 4.f);
  }
  // Ears, face.
  disc(cv, st, cx - 14.5f, cy + 1, 3.5f, scale(skin, 0.9f));
  disc(cv, st, cx + 14.5f, cy + 1, 3.5f, scale(skin, 0.9f));
  shaded(cv, st, static_cast<int>(cx - 17), static_cast<int>(cy - 20), static_cast<int>(cx + 17),
         static_cast<int>(cy + 20), [&](float x, float y) { return sdEllipse(x, y, cx, cy, 14.f, 17.f); }, skin, 7.f);
  // Hair cap.
  shaded(cv, st, static_cast<int>(cx - 18), static_cast<int>(cy - 22), static_cast<int>(cx + 18),
         static_cast<int>(cy), [&](float x, float y) {
           const float capTop = sdEllipse(x, y, cx, cy - 6.f, 15.5f, 13.5f);
           const float cut = (cy - 7.f + 3.f * std::cos((x - cx) * 0.25f)) - y;  // fringe line
           return std::max(capTop, -cut);
         }, p.hair, 4.f);
  // Eyes with a spark, brows, nose, smile.
  for (int s = -1; s <= 1; s += 2) {
    const float ex = cx + 5.5f * static_cast<float>(s), ey = cy + 1.f;
    disc(cv, st, ex, ey, 2.6f, rgb(250, 250, 250));
    disc(cv, st, ex + 0.3f, ey + 0.3f, 1.6f, p.eyes);
    disc(cv, st, ex - 0.5f, ey - 0.6f, 0.6f, rgb(255, 255, 255));
    // Brows: the outer end a little higher, a friendly look.
    line(cv, st, ex - 2.8f, ey - 4.4f - (s < 0 ? 0.7f : 0.f), ex + 2.8f, ey - 4.4f - (s > 0 ? 0.7f : 0.f), 0.7f,
         scale(p.hair, 0.7f));
  }
  line(cv, st, cx + 0.5f, cy + 3.f, cx - 0.5f, cy + 6.5f, 0.8f, rgb(196, 140, 110));
  arc(cv, st, cx, cy + 6.f, 5.5f, 0.45f, 2.69f, 0.85f, ink);
}

// A computer: a monitor with a friendly screen face on a small stand.
void drawComputer(Canvas& cv, const Style& st, float cx, float cy) {
  const Rgb shell = rgb(196, 198, 206), screen = rgb(18, 46, 40), glow = rgb(110, 255, 170);
  // Stand and foot.
  shaded(cv, st, static_cast<int>(cx - 16), static_cast<int>(cy + 12), static_cast<int>(cx + 16),
         static_cast<int>(cy + 30), [&](float x, float y) {
           return std::min(sdBox(x, y, cx - 4, cy + 12, cx + 4, cy + 24, 1),
                           sdBox(x, y, cx - 14, cy + 23, cx + 14, cy + 28, 2.5f));
         }, scale(shell, 0.8f), 3.f);
  // Monitor shell and screen.
  shaded(cv, st, static_cast<int>(cx - 27), static_cast<int>(cy - 24), static_cast<int>(cx + 27),
         static_cast<int>(cy + 18), [&](float x, float y) { return sdBox(x, y, cx - 25, cy - 22, cx + 25, cy + 16, 5); },
         shell, 4.f);
  fillShape(cv, static_cast<int>(cx - 22), static_cast<int>(cy - 19), static_cast<int>(cx + 22),
            static_cast<int>(cy + 13), [&](float x, float y) { return sdBox(x, y, cx - 20, cy - 17, cx + 20, cy + 11, 3); },
            [&](float x, float y, float) {
              const float t = clamp01(1.f - std::hypot(x - cx, y - cy + 3) / 26.f);
              Rgb c = mix(screen, rgb(30, 86, 70), t);
              if ((static_cast<int>(y) & 1) == 0) c = scale(c, 0.86f);  // scan lines
              return st(c);
            });
  // Screen face: square eyes and a smile, all in glowing green.
  auto glowBox = [&](float x0, float y0, float x1, float y1) {
    fillShape(cv, static_cast<int>(x0 - 1), static_cast<int>(y0 - 1), static_cast<int>(x1 + 2),
              static_cast<int>(y1 + 2), [&](float x, float y) { return sdBox(x, y, x0, y0, x1, y1, 0.8f); },
              [&](float, float, float) { return st(glow); });
  };
  glowBox(cx - 11, cy - 10, cx - 5, cy - 3);
  glowBox(cx + 5, cy - 10, cx + 11, cy - 3);
  arc(cv, st, cx, cy - 3.f, 8.f, 0.5f, 2.64f, 1.0f, glow);
  // Power light on the shell.
  disc(cv, st, cx + 19.f, cy + 13.8f, 1.3f, rgb(255, 120, 60));
  // Antenna.
  line(cv, st, cx + 10, cy - 22, cx + 15, cy - 30, 0.8f, scale(shell, 0.75f));
  disc(cv, st, cx + 15.f, cy - 30.5f, 2.f, rgb(255, 90, 70));
}

// The card behind a pair: a framed, rounded panel of rows y0..y1 (visible width 67).
void drawCard(Canvas& cv, const Style& st, float y0, float y1) {
  const float x0 = 1.f, x1 = 66.f;
  auto outer = [&](float x, float y) { return sdBox(x, y, x0, y0, x1, y1, 8.f); };
  auto inner = [&](float x, float y) { return sdBox(x, y, x0 + 4, y0 + 4, x1 - 4, y1 - 4, 5.f); };
  const Rgb frame = st.chosen ? rgb(214, 168, 74) : rgb(104, 112, 128);
  shaded(cv, st, 0, static_cast<int>(y0) - 1, 70, static_cast<int>(y1) + 2, outer, frame, 4.f);
  const float cy = (y0 + y1) * 0.5f;
  fillShape(cv, 0, static_cast<int>(y0), 70, static_cast<int>(y1) + 1, inner, [&](float x, float y, float d) {
    const float t = clamp01(1.f - std::hypot((x - 33.5f) / 40.f, (y - cy) / 75.f));
    Rgb c = st.chosen ? mix(rgb(22, 42, 70), rgb(56, 104, 150), t) : mix(rgb(26, 30, 40), rgb(44, 50, 64), t);
    // Inner shadow under the frame.
    c = scale(c, 1.f - 0.45f * smoothstep(-5.f, 0.f, d));
    return c;  // already in the look's colours
  });
  if (st.chosen) {
    // A lit inner edge of the brass frame.
    fillShape(cv, 0, static_cast<int>(y0), 70, static_cast<int>(y1) + 1,
              [&](float x, float y) { return std::fabs(inner(x, y) + 0.2f) - 0.6f; },
              [&](float, float, float) { return rgb(255, 226, 140); });
  }
}

void drawVs(Canvas& cv, const Style& st, float cx, float cy) {
  const char* text = "VS";
  const int w = labelWidth(text);
  const int x0 = static_cast<int>(cx) - w / 2, y0 = static_cast<int>(cy) - 3;
  for (int i = 0; text[i]; ++i) {
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 5; ++x) {
        if (!labelInk(text[i], x, y)) continue;
        cv.over(x0 + i * 6 + x + 1, y0 + y + 1, rgb(10, 12, 20), 1.f);
        cv.over(x0 + i * 6 + x, y0 + y, st(st.chosen ? rgb(255, 222, 120) : rgb(200, 200, 200)), 1.f);
      }
    }
  }
}

Picture drawFaces(bool chosen, const char* name) {
  Canvas cv(70, 265);
  const Style st{chosen};
  const Person p1{rgb(92, 56, 30), rgb(200, 52, 48), rgb(60, 90, 140), false};
  const Person p2{rgb(222, 170, 70), rgb(48, 88, 200), rgb(70, 120, 60), true};
  // Upper card: two human players.
  drawCard(cv, st, 1.f, 133.f);
  drawPerson(cv, st, 33.5f, 34.f, p1);
  drawPerson(cv, st, 33.5f, 96.f, p2);
  // Lower card: a human player against the computer.
  drawCard(cv, st, 136.f, 264.f);
  drawPerson(cv, st, 33.5f, 167.f, p1);
  drawComputer(cv, st, 33.5f, 232.f);
  // "VS" in the gap between the two of each card.
  drawVs(cv, st, 33.5f, 69.5f);
  drawVs(cv, st, 33.5f, 202.f);
  Picture pic = quantize(cv, name, rgb(16, 18, 26));
  // Row 134 lies between the two cards and is never shown.
  for (int x = 0; x < 70; ++x) pic.at(x, 134) = 0;
  return pic;
}

}  // namespace

void buildFaces(Picture& chosen, Picture& other) {
  chosen = drawFaces(true, "kopfe_vo.pcx");
  other = drawFaces(false, "kopfe.pcx");
}

}  // namespace forge::pic
