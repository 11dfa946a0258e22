// Stones (sheet and zoom strip), the hand cursor, the grid-line caps and the tally
// strokes.
#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace forge::pic {

namespace {

constexpr float kPi = 3.14159265358979f;

// Grey value of stone entry i (1..254): an even ramp from 8 to 250.
float stoneGrey(int i) { return 8.f + static_cast<float>(i - 1) * (242.f / 253.f); }

// The stones are dark glossy pebbles: a dark body (greys ~14..80) so that a blue
// level of 6 reads clearly blue and a red level of 13 clearly red, a soft rim light
// on the lower right, and a bright glint whose core is the untinted white
// entry 255.
struct StoneLook {
  float radius = 23.f;   // disc radius in pixels
  float spin = 0.f;      // azimuth turn of the light, radians
  float lift = 0.f;      // 0 at rest, 1 at the top of a jump
};

// Draws one 70 x 70 frame with its top-left corner at (ox, oy) of `pic`.
void drawStone(Picture& pic, int ox, int oy, const StoneLook& look) {
  const float cx = 35.f, cy = 35.f, R = look.radius;
  // Light direction (towards the light), turned by `spin` around the view axis.
  const float baseAz = std::atan2(-0.62f, -0.55f);
  const float az = baseAz + look.spin;
  const float lxy = 0.62f;
  float lx = std::cos(az) * lxy, ly = std::sin(az) * lxy, lz = 0.78f;
  const float ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  lx /= ll;
  ly /= ll;
  lz /= ll;
  // Half vector with the viewer (0, 0, 1).
  float hx = lx, hy = ly, hz = lz + 1.f;
  const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl;
  hy /= hl;
  hz /= hl;
  const float gain = 1.f + 0.22f * look.lift;
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 70; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float d = sdCircle(px, py, cx, cy, R);
      const float cov = coverage(d);
      if (cov < 0.5f) continue;
      // A flattened dome: height 0.6 * sqrt(1 - r^2).
      const float u = (px - cx) / R, v = (py - cy) / R;
      const float r2 = std::min(0.999f, u * u + v * v);
      const float zh = std::sqrt(1.f - r2);
      float nx = u * 0.6f / std::max(zh, 0.08f), ny = v * 0.6f / std::max(zh, 0.08f), nz = 1.f;
      const float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
      nx /= nl;
      ny /= nl;
      nz /= nl;
      const float diff = std::max(0.f, nx * lx + ny * ly + nz * lz);
      const float glint = std::pow(std::max(0.f, nx * hx + ny * hy + nz * hz), 60.f);
      const float sheen = std::pow(std::max(0.f, nx * hx + ny * hy + nz * hz), 9.f);
      // Rim light opposite the key light, and a dark outline ring.
      const float rim = smoothstep(0.72f, 0.97f, std::sqrt(r2)) *
                        std::max(0.f, -(u * std::cos(az) + v * std::sin(az)));
      float g = (11.f + 44.f * std::pow(diff, 1.8f)) * gain + 22.f * rim + 46.f * sheen;
      const float edge = smoothstep(-2.2f, 0.f, d);
      g = g * (1.f - 0.55f * edge);
      g += 190.f * glint;
      // Partly covered edge pixels fade towards a dark outline.
      g = g * cov + 10.f * (1.f - cov);
      uint8_t idx;
      if (glint > 0.82f) {
        idx = 255;
      } else {
        idx = static_cast<uint8_t>(stoneGreyIndex(g));
      }
      pic.at(ox + x, oy + y) = idx;
    }
  }
}

Picture blankPicture(const char* name, int w, int h) {
  Picture pic;
  pic.name = name;
  pic.w = w;
  pic.h = h;
  pic.px.assign(static_cast<size_t>(w) * h, 0);
  return pic;
}

}  // namespace

void setStonePalette(Picture& pic) {
  pic.setColour(0, 0, 0, 0);
  for (int i = 1; i <= 254; ++i) {
    const int v = static_cast<int>(std::lround(stoneGrey(i)));
    pic.setColour(i, v, v, v);
  }
  pic.setColour(255, 255, 255, 255);
}

int stoneGreyIndex(float grey) {
  const float t = (grey - 8.f) * (253.f / 242.f);
  const int i = 1 + static_cast<int>(std::lround(t));
  return std::clamp(i, 1, 254);
}

void buildStones(Picture& sheet, Picture& zoom) {
  sheet = blankPicture("steinesw.pcx", 700, 140);
  zoom = blankPicture("stzoom.pcx", 350, 70);
  setStonePalette(sheet);
  setStonePalette(zoom);
  // The jump: frame k (0..19, row 0 then row 1) is a stone that rises, grows and
  // turns once under the light; frames 0 and 19 are the resting stone.
  for (int k = 0; k < 20; ++k) {
    const float t = static_cast<float>(k) / 19.f;
    StoneLook look;
    look.lift = std::sin(kPi * t);
    look.radius = 23.f + 2.f * look.lift;
    look.spin = 2.f * kPi * t;
    if (k == 19) look.spin = 0.f;
    drawStone(sheet, (k % 10) * 70, (k / 10) * 70, look);
  }
  // The growth: five concentric sizes, the last one the resting stone.
  for (int f = 0; f < 5; ++f) {
    StoneLook look;
    look.radius = 23.f * static_cast<float>(f + 1) / 5.f;
    drawStone(zoom, f * 70, 0, look);
  }
}

// "linie.pcx": a disc of 10 pixels; each half rounds one end of a 10-pixel line.
Picture buildLineCaps() {
  Picture pic = blankPicture("linie.pcx", 10, 10);
  pic.setColour(0, 0, 0, 0);
  pic.setColour(1, 96, 96, 96);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      if (sdCircle(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 5.f, 5.f, 5.1f) <= 0.f) {
        pic.at(x, y) = 1;
      }
    }
  }
  return pic;
}

// "punkte.pcx": five strokes in the top-left 36 x 24, four upright ones like the
// single strokes (4 x 20, rows 2..21) and one slanting across them.
Picture buildTallyStrokes() {
  Picture pic = blankPicture("punkte.pcx", 46, 24);
  pic.setColour(0, 0, 0, 0);
  pic.setColour(1, 92, 78, 56);
  for (int s = 0; s < 4; ++s) {
    const int x0 = 5 + s * 7;
    for (int y = 2; y <= 21; ++y) {
      for (int x = x0; x < x0 + 4; ++x) pic.at(x, y) = 1;
    }
  }
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 36; ++x) {
      const float d = sdSegment(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 1.5f, 20.5f,
                                34.5f, 3.5f, 1.6f);
      if (d <= 0.f) pic.at(x, y) = 1;
    }
  }
  return pic;
}

// ----------------------------------------------------------------------------------
// The hand: a white cartoon glove whose index finger points at the top-left corner,
// the hit point. The overlays put a small stone into the hand: through the player's
// tinted stone colours while a game runs (hand_e1), a pale pearl when none runs
// (hand_e2). "hand.pcx" is the union of all three.

namespace {

struct Part {
  float ax, ay, bx, by, r;
};

// Back to front: curled fingers, palm, cuff, thumb, index finger.
const Part kHandParts[] = {
    {20.5f, 21.5f, 25.5f, 24.5f, 4.2f},  // middle finger, curled
    {22.5f, 27.0f, 27.5f, 29.5f, 4.0f},  // ring finger
    {25.5f, 32.0f, 29.5f, 33.5f, 3.6f},  // little finger
    {27.0f, 19.0f, 33.0f, 24.5f, 9.0f},  // palm
    {36.5f, 26.5f, 42.5f, 31.5f, 7.6f},  // cuff
    {29.5f, 13.5f, 22.5f, 9.5f, 3.7f},   // thumb
    {3.6f, 3.4f, 21.0f, 14.0f, 3.7f},    // index finger
};
constexpr int kCuff = 4;

float partDist(const Part& p, float x, float y) { return sdSegment(x, y, p.ax, p.ay, p.bx, p.by, p.r); }

constexpr float kStoneX = 33.5f, kStoneY = 32.0f, kStoneR = 8.6f;

}  // namespace

void buildHand(Picture& hand, Picture& mask, Picture& stoneOverlay, Picture& idleOverlay) {
  Canvas cv(70, 44);
  const Rgb outline = rgb(22, 24, 34);
  for (size_t i = 0; i < sizeof(kHandParts) / sizeof(kHandParts[0]); ++i) {
    const Part p = kHandParts[i];
    const bool cuff = static_cast<int>(i) == kCuff;
    auto sd = [&](float x, float y) { return partDist(p, x, y); };
    // Outline ring first, then the body on top of it.
    fillShape(cv, 0, 0, 70, 44, [&](float x, float y) { return sd(x, y) - 1.5f; },
              [&](float, float, float) { return outline; });
    fillShape(cv, 0, 0, 70, 44, sd, [&](float x, float y, float d) {
      float nx, ny;
      normalOf(sd, x, y, nx, ny);
      const float bevel = smoothstep(-3.5f, 0.f, d);
      const float light = edgeLight(nx, ny) * bevel;
      Rgb base = cuff ? rgb(206, 210, 222) : rgb(236, 237, 242);
      if (cuff) {
        // Two stitched rings across the cuff.
        const float along = ((x - p.ax) * (p.bx - p.ax) + (y - p.ay) * (p.by - p.ay)) /
                            ((p.bx - p.ax) * (p.bx - p.ax) + (p.by - p.ay) * (p.by - p.ay));
        if (std::fabs(along - 0.05f) < 0.09f || std::fabs(along - 0.85f) < 0.09f) base = rgb(170, 176, 194);
      }
      Rgb c = light >= 0 ? mix(base, rgb(255, 255, 255), 0.8f * light) : mix(base, rgb(128, 134, 156), -light);
      return c;
    });
  }
  const Rgb matte = rgb(22, 24, 34);
  hand = quantize(cv, "hand_v.pcx", matte);

  // The stone in the hand, drawn in stone greys.
  stoneOverlay.name = "hand_e1.pcx";
  stoneOverlay.w = 70;
  stoneOverlay.h = 44;
  stoneOverlay.px.assign(70 * 44, 0);
  setStonePalette(stoneOverlay);
  Canvas pearl(70, 44);
  for (int y = 0; y < 44; ++y) {
    for (int x = 0; x < 70; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float d = sdCircle(px, py, kStoneX, kStoneY, kStoneR);
      const float cov = coverage(d);
      if (cov < 0.5f) continue;
      const float u = (px - kStoneX) / kStoneR, v = (py - kStoneY) / kStoneR;
      const float r2 = std::min(0.999f, u * u + v * v);
      const float zh = std::sqrt(1.f - r2);
      const float diff = std::max(0.f, (-0.5f * u - 0.55f * v + 0.67f * zh));
      const float hs = std::max(0.f, 1.f - (std::hypot(u + 0.38f, v + 0.42f) / 0.30f));
      float g = 14.f + 62.f * diff + 180.f * hs * hs;
      const float edge = smoothstep(-1.8f, 0.f, d);
      g = g * (1.f - 0.5f * edge);
      g = g * cov + 10.f * (1.f - cov);
      stoneOverlay.at(x, y) = hs > 0.75f ? 255 : static_cast<uint8_t>(stoneGreyIndex(g));
      // The pearl of the idle overlay: the same shape in a pale silver.
      const float pv = std::min(255.f, 120.f + 1.1f * (g - 14.f));
      pearl.over(x, y, rgb(pv * 0.96f, pv * 0.98f, std::min(255.f, pv * 1.04f + 6.f)), 1.f);
    }
  }
  idleOverlay = quantize(pearl, "hand_e2.pcx", matte);

  mask = blankPicture("hand.pcx", 70, 44);
  mask.setColour(0, 0, 0, 0);
  mask.setColour(1, 255, 255, 255);
  for (size_t i = 0; i < mask.px.size(); ++i) {
    if (hand.px[i] != 0 || stoneOverlay.px[i] != 0 || idleOverlay.px[i] != 0) mask.px[i] = 1;
  }
}

}  // namespace forge::pic
