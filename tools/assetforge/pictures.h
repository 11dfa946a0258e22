// Picture toolkit of the asset forge: a float RGBA canvas with anti-aliased shapes,
// a palette quantizer, the PCX writer and the two bitmap fonts. Every picture of the
// game is drawn with these and nothing else, so the whole set shares one look.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace forge::pic {

struct Rgb {
  float r = 0, g = 0, b = 0;
};
inline Rgb rgb(float r, float g, float b) { return Rgb{r, g, b}; }
inline Rgb mix(Rgb a, Rgb b, float t) {
  return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Rgb scale(Rgb a, float k) { return Rgb{a.r * k, a.g * k, a.b * k}; }
inline Rgb add(Rgb a, Rgb b) { return Rgb{a.r + b.r, a.g + b.g, a.b + b.b}; }
float clamp01(float v);
float smoothstep(float e0, float e1, float x);

// Straight (not premultiplied) colour plus coverage per pixel. Pixel (x, y) spans the
// square [x, x+1) x [y, y+1); shapes are described in these continuous coordinates.
struct Canvas {
  int w = 0, h = 0;
  std::vector<Rgb> c;
  std::vector<float> a;
  Canvas() = default;
  Canvas(int width, int height);                       // fully transparent
  Canvas(int width, int height, Rgb fill);             // fully opaque
  Rgb& at(int x, int y) { return c[static_cast<size_t>(y) * w + x]; }
  const Rgb& at(int x, int y) const { return c[static_cast<size_t>(y) * w + x]; }
  float& alpha(int x, int y) { return a[static_cast<size_t>(y) * w + x]; }
  float alpha(int x, int y) const { return a[static_cast<size_t>(y) * w + x]; }
  // Composites colour `col` with coverage `cov` over the pixel.
  void over(int x, int y, Rgb col, float cov);
};

// Signed distances (negative inside), in pixels.
float sdCircle(float px, float py, float cx, float cy, float r);
float sdBox(float px, float py, float x0, float y0, float x1, float y1, float radius);
float sdSegment(float px, float py, float ax, float ay, float bx, float by, float r);
float sdEllipse(float px, float py, float cx, float cy, float rx, float ry);
float sdSuperEllipse(float px, float py, float cx, float cy, float rx, float ry, float n);
inline float coverage(float d) { return clamp01(0.5f - d); }

// Fills every pixel of [x0, x1) x [y0, y1) whose shape coverage is above zero.
// sdf(px, py) gives the distance at the pixel centre; colour(px, py, d) the colour.
template <class Sdf, class Colour>
void fillShape(Canvas& cv, int x0, int y0, int x1, int y1, Sdf sdf, Colour colour) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > cv.w) x1 = cv.w;
  if (y1 > cv.h) y1 = cv.h;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      const float d = sdf(px, py);
      const float cov = coverage(d);
      if (cov <= 0.f) continue;
      cv.over(x, y, colour(px, py, d), cov);
    }
  }
}

// Bevel light of a shape edge: with the outward normal (nx, ny) of the edge, +1 for an
// edge that faces the light from the upper left, -1 for one that faces away.
float edgeLight(float nx, float ny);
// Outward normal of a distance field by central differences.
template <class Sdf>
void normalOf(Sdf sdf, float px, float py, float& nx, float& ny) {
  const float e = 0.5f;
  nx = sdf(px + e, py) - sdf(px - e, py);
  ny = sdf(px, py + e) - sdf(px, py - e);
  const float len = nx * nx + ny * ny;
  if (len < 1e-12f) {
    nx = 0;
    ny = 0;
    return;
  }
  const float inv = 1.0f / std::sqrt(len);
  nx *= inv;
  ny *= inv;
}

// Deterministic value noise in [0, 1).
float hashNoise(int x, int y, uint32_t seed);
float valueNoise(float x, float y, uint32_t seed);

// 8-bit indexed picture with its 256-entry palette, as written to a PCX file.
struct Picture {
  std::string name;
  int w = 0, h = 0;
  std::vector<uint8_t> px;
  std::array<uint8_t, 768> pal{};
  uint8_t& at(int x, int y) { return px[static_cast<size_t>(y) * w + x]; }
  uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
  void setColour(int index, int r, int g, int b);
};

// Reduces a canvas to at most 255 colours at indices 1..255. Pixels with coverage
// below `alphaCut` get index 0, which is (0, 0, 0) and therefore transparent; the
// colour of every other pixel is its own blended over `matte` by its coverage.
// Every palette colour that pixels use has a channel of at least 8, so none of them
// packs to the transparent 0 in a 16-bit layout.
Picture quantize(const Canvas& cv, const std::string& name, Rgb matte, float alphaCut = 0.5f);

// Reduces `cv` to the palette of `base`, which was reduced from `baseCanvas` (same size):
// a pixel equal in both canvases keeps base's index, any other takes the nearest colour among
// the palette entries 1..255 (or 0 below `alphaCut`). The palette is base's.
Picture quantizeLike(const Canvas& cv, const std::string& name, const Canvas& baseCanvas, const Picture& base,
                     Rgb matte = Rgb{0, 0, 0}, float alphaCut = 0.5f);

// True when the palette colour would pack to 0 in the 5-6-5 or the 5-5-5 layout.
bool packsToZero(int r, int g, int b);

// PCX: version 5, RLE, 8 bits per pixel, one plane, palette marker 12 + 768 bytes.
std::vector<uint8_t> encodePcx(const Picture& pic);
bool writePcx(const std::string& dir, const Picture& pic);

// The game's font: 59 cells of 8 x 12 for the characters 32..90. The design is
// 7 columns by 10 rows (cell rows 1..10); fontInk tells whether a design pixel is set.
bool fontInk(int ch, int x, int y);
// The small label font: 5 x 7 glyphs, 6 pixels per character.
bool labelInk(int ch, int x, int y);
int labelWidth(const char* text);

struct Panel;
// The sixteen pictures in load order, plus builders used by the contact sheet.
struct PictureSet {
  std::vector<Picture> all;
  const Picture& byName(const std::string& name) const;
};
// `panel`, when given, receives the panel as well (for the English pictures).
PictureSet buildAllPictures(Panel* panel = nullptr);

// Builders (one per artwork group).
Picture buildFont();
Picture buildLineCaps();
Picture buildTallyStrokes();
void buildStones(Picture& sheet, Picture& zoom);
void buildHand(Picture& hand, Picture& mask, Picture& stoneOverlay, Picture& idleOverlay);
void buildFaces(Picture& chosen, Picture& other);

// The words in the pictures: engraved on the panel and on the faces' name plate, and on the
// glass ball's two plates. Every other picture has none.
struct PanelWords {
  const char* player1;
  const char* player2;
  const char* start;
  const char* stop;
  const char* quit;
  const char* opponent;  // the name plate above the faces
  const char* rules;     // the ball's left plate
  const char* info;      // the ball's right plate
};
extern const PanelWords kGermanWords;
extern const PanelWords kEnglishWords;

// The background, the glass ball, its lit areas and area codes, and the button glows, with
// the canvases they were reduced from.
struct Panel {
  Picture background, ball, ballGlow, ballRegions, buttonGlow;
  Canvas backgroundCanvas, ballCanvas, litCanvas, glowCanvas;
};
// Drawing the panel takes two steps: the canvases of the background and the ball (the slow
// part, which depends on the words only), then the pictures reduced from them.
struct PanelCanvases {
  Canvas background, ball;
};
PanelCanvases drawPanelCanvases(const PanelWords& words);
// Without `base` every picture gets its own palette. With `base` (the same panel with other
// words) each picture takes the base picture's palette: a pixel that the words leave as it is
// in the base keeps the base's index, so the two differ only where their words do.
Panel finishPanel(const PanelWords& words, PanelCanvases canvases, const Panel* base);

// The grey palette shared by the stone sheet, the zoom strip and the hand's stone
// overlay: 0 black, 1..254 greys, 255 white.
void setStonePalette(Picture& pic);
int stoneGreyIndex(float grey);  // nearest of the entries 1..254

}  // namespace forge::pic
