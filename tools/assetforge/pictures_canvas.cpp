// Canvas, distance fields, noise and the palette quantizer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "pictures.h"

namespace forge::pic {

float clamp01(float v) { return v < 0.f ? 0.f : (v > 1.f ? 1.f : v); }

// Runs from 0 at e0 to 1 at e1 with zero slope at both ends. The edges must differ, because their
// gap is the divisor. Halfway between them t is 0.5 and the result 0.25 * 2 = 0.5.
float smoothstep(float e0, float e1, float x) {
  const float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.f - 2.f * t);
}

// The alpha plane takes its length from c, which works because c is declared before a in the
// struct and so is built first.
Canvas::Canvas(int width, int height)
    : w(width), h(height), c(static_cast<size_t>(width) * height), a(c.size(), 0.f) {}

Canvas::Canvas(int width, int height, Rgb fill)
    : w(width), h(height), c(static_cast<size_t>(width) * height, fill), a(c.size(), 1.f) {}

// Pixels outside the canvas are ignored, so callers may draw past its edges. Coverage should not
// exceed 1, or the weight of the old colour turns negative.
void Canvas::over(int x, int y, Rgb col, float cov) {
  if (x < 0 || y < 0 || x >= w || y >= h || cov <= 0.f) return;
  const size_t i = static_cast<size_t>(y) * w + x;
  const float a0 = a[i];
  const float outA = cov + a0 * (1.f - cov);
  if (outA <= 0.f) return;
  // Colours are stored unpremultiplied, so each one is weighted by its share of the new alpha, and
  // the two weights sum to 1. Coverage 0.5 over alpha 0.5 gives outA 0.75, k0 1/3 and k1 2/3.
  const float k0 = a0 * (1.f - cov) / outA, k1 = cov / outA;
  c[i] = Rgb{c[i].r * k0 + col.r * k1, c[i].g * k0 + col.g * k1, c[i].b * k0 + col.b * k1};
  a[i] = outA;
}

float sdCircle(float px, float py, float cx, float cy, float r) {
  return std::hypot(px - cx, py - cy) - r;
}

// Measures to a box shrunk by the radius, then subtracts the radius to round the corners. For a
// box 0..10 square with radius 2, hx is 3; at (10, 5) qx is 2 and qy is -3, so the result is 2 + 0
// - 2 = 0, on the edge.
float sdBox(float px, float py, float x0, float y0, float x1, float y1, float radius) {
  const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
  const float hx = (x1 - x0) * 0.5f - radius, hy = (y1 - y0) * 0.5f - radius;
  const float qx = std::fabs(px - cx) - hx, qy = std::fabs(py - cy) - hy;
  const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
  return std::hypot(ox, oy) + std::min(std::max(qx, qy), 0.f) - radius;
}

float sdSegment(float px, float py, float ax, float ay, float bx, float by, float r) {
  const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  const float len2 = bax * bax + bay * bay;
  // The clamp holds the nearest point between the two ends, which gives round caps. A segment of
  // zero length becomes a circle around a.
  const float t = len2 > 0.f ? clamp01((pax * bax + pay * bay) / len2) : 0.f;
  return std::hypot(pax - bax * t, pay - bay * t) - r;
}

float sdEllipse(float px, float py, float cx, float cy, float rx, float ry) {
  // First-order distance estimate: f / |grad f|, exact enough for anti-aliasing.
  const float x = (px - cx) / rx, y = (py - cy) / ry;
  const float f = std::sqrt(x * x + y * y);
  // The gradient below divides by f, so the centre needs its own answer: the shorter radius.
  if (f < 1e-6f) return -std::min(rx, ry);
  const float gx = x / (f * rx), gy = y / (f * ry);
  return (f - 1.f) / std::sqrt(gx * gx + gy * gy);
}

// n = 2 gives an ordinary ellipse, and larger exponents push the outline towards a rectangle. The
// absolute values fold the plane into one quadrant, which is enough since the gradient is used for
// its length alone.
float sdSuperEllipse(float px, float py, float cx, float cy, float rx, float ry, float n) {
  const float x = std::fabs(px - cx) / rx, y = std::fabs(py - cy) / ry;
  const float sx = std::pow(x, n), sy = std::pow(y, n);
  const float s = sx + sy;
  // Keeps a zero sum away from the negative exponent in k.
  if (s < 1e-9f) return -std::min(rx, ry);
  const float f = std::pow(s, 1.f / n);
  // d f / d px = (s^(1/n - 1)) * x^(n-1) / rx
  const float k = std::pow(s, 1.f / n - 1.f);
  const float gx = k * (x > 0 ? std::pow(x, n - 1.f) : 0.f) / rx;
  const float gy = k * (y > 0 ? std::pow(y, n - 1.f) : 0.f) / ry;
  const float g = std::sqrt(gx * gx + gy * gy);
  return g > 1e-9f ? (f - 1.f) / g : (f - 1.f) * std::min(rx, ry);
}

// y grows downwards, so an edge facing up has the normal (0, -1) and gets 0.707. A zero normal, as
// normalOf returns for a flat field, gives 0.
float edgeLight(float nx, float ny) {
  // Light comes from the upper left.
  return (-nx - ny) * 0.70710678f;
}

// Each step can be undone modulo 2^32 (the multipliers are odd), so different inputs give
// different outputs.
static uint32_t mixBits(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

float hashNoise(int x, int y, uint32_t seed) {
  const uint32_t h = mixBits(static_cast<uint32_t>(x) * 0x9E3779B1U ^ mixBits(static_cast<uint32_t>(y) + seed * 0x85EBCA77U));
  // The upper 24 bits fit a float exactly, so the largest result is 16777215 / 16777216, still
  // below 1.
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

// Blends the hashes of the four surrounding lattice points. Using floor instead of truncation
// keeps the cells even below zero: x = -0.25 lies in cell -1 with tx = 0.75. The eased weights
// avoid creases along the cell borders.
float valueNoise(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  float tx = x - fx, ty = y - fy;
  tx = tx * tx * (3.f - 2.f * tx);
  ty = ty * ty * (3.f - 2.f * ty);
  const float a = hashNoise(ix, iy, seed), b = hashNoise(ix + 1, iy, seed);
  const float c = hashNoise(ix, iy + 1, seed), d = hashNoise(ix + 1, iy + 1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

void Picture::setColour(int index, int r, int g, int b) {
  pal[static_cast<size_t>(index) * 3 + 0] = static_cast<uint8_t>(r);
  pal[static_cast<size_t>(index) * 3 + 1] = static_cast<uint8_t>(g);
  pal[static_cast<size_t>(index) * 3 + 2] = static_cast<uint8_t>(b);
}

// The 5-5-5 test is the stricter one for green: (7, 7, 7) keeps a green bit in 5-6-5 but packs to
// 0 in 5-5-5.
bool packsToZero(int r, int g, int b) {
  const bool zero565 = (r >> 3) == 0 && (g >> 2) == 0 && (b >> 3) == 0;
  const bool zero555 = (r >> 3) == 0 && (g >> 3) == 0 && (b >> 3) == 0;
  return zero565 || zero555;
}

// ---------------------------------------------------------------------------------
// Quantizer: median cut over a 6-bit-per-channel histogram, then a few rounds of
// k-means on the occupied cells. Fully deterministic: ties break by cell order.
namespace {

// r, g and b are sums over the n pixels of the cell; divide by n for its mean colour.
struct Cell {
  double n = 0, r = 0, g = 0, b = 0;
  uint32_t key = 0;
};

constexpr float kWr = 1.0f, kWg = 1.3f, kWb = 0.8f;

inline float dist2(float r0, float g0, float b0, float r1, float g1, float b1) {
  const float dr = r0 - r1, dg = g0 - g1, db = b0 - b1;
  return kWr * dr * dr + kWg * dg * dg + kWb * db * db;
}

struct Box {
  size_t begin, end;  // range in the cell list
  double score;
  int axis;
};

// Scores a box by its weighted squared deviation, q - s * s / n, not divided by the pixel count,
// so populous boxes rank higher. Two single-pixel cells with red 10 and 20 give 500 - 900 / 2 =
// 50. The axis with the largest share is the one to cut.
void measure(const std::vector<Cell>& cells, Box& box) {
  double n = 0, s[3] = {0, 0, 0}, q[3] = {0, 0, 0};
  for (size_t i = box.begin; i < box.end; ++i) {
    const Cell& c = cells[i];
    const double v[3] = {c.r / c.n, c.g / c.n, c.b / c.n};
    n += c.n;
    for (int k = 0; k < 3; ++k) {
      s[k] += v[k] * c.n;
      q[k] += v[k] * v[k] * c.n;
    }
  }
  const double w[3] = {kWr, kWg, kWb};
  double best = -1, total = 0;
  box.axis = 0;
  for (int k = 0; k < 3; ++k) {
    const double var = n > 0 ? (q[k] - s[k] * s[k] / n) * w[k] : 0;
    total += var;
    if (var > best) {
      best = var;
      box.axis = k;
    }
  }
  // A single cell cannot be split; -1 keeps it from being picked.
  box.score = (box.end - box.begin) > 1 ? total : -1;
}

}  // namespace

// Three numberings meet here: cellOf holds cells in order of first appearance, remap turns those
// into positions in the sorted list, and assign turns positions into palette colours.
Picture quantize(const Canvas& cv, const std::string& name, Rgb matte, float alphaCut) {
  Picture pic;
  pic.name = name;
  pic.w = cv.w;
  pic.h = cv.h;
  pic.px.assign(static_cast<size_t>(cv.w) * cv.h, 0);

  // Each opaque pixel's final colour (0..255) goes into a cell of 6 bits per channel;
  // transparent pixels keep the cell -1.
  const size_t n = pic.px.size();
  std::vector<int32_t> cellOf(n, -1);
  std::unordered_map<uint32_t, int32_t> index;
  std::vector<Cell> cells;
  for (size_t i = 0; i < n; ++i) {
    const float al = cv.a[i];
    if (al < alphaCut) continue;
    const Rgb c = mix(matte, cv.c[i], clamp01(al));
    const float r = std::min(255.f, std::max(0.f, c.r));
    const float g = std::min(255.f, std::max(0.f, c.g));
    const float b = std::min(255.f, std::max(0.f, c.b));
    // Each channel is rounded and cut to 0..63, so the fields do not overlap. (200, 100, 50)
    // becomes 50, 25, 12 and the key 206412.
    const uint32_t key = (static_cast<uint32_t>(r + 0.5f) >> 2) << 12 |
                         (static_cast<uint32_t>(g + 0.5f) >> 2) << 6 |
                         (static_cast<uint32_t>(b + 0.5f) >> 2);
    auto it = index.find(key);
    int32_t ci;
    if (it == index.end()) {
      ci = static_cast<int32_t>(cells.size());
      index.emplace(key, ci);
      cells.push_back(Cell{0, 0, 0, 0, key});
    } else {
      ci = it->second;
    }
    Cell& cell = cells[static_cast<size_t>(ci)];
    cell.n += 1;
    // The sums take the full colour, so a cell's mean is not snapped to the coarse grid.
    cell.r += r;
    cell.g += g;
    cell.b += b;
    cellOf[i] = ci;
  }
  if (cells.empty()) return pic;

  // Stable order of the cells, independent of hashing.
  std::vector<Cell> sorted = cells;
  std::sort(sorted.begin(), sorted.end(), [](const Cell& x, const Cell& y) { return x.key < y.key; });
  // Median cut.
  std::vector<Box> boxes;
  boxes.push_back(Box{0, sorted.size(), 0, 0});
  measure(sorted, boxes[0]);
  // At most 255 boxes, because index 0 is reserved for transparent pixels. The cutting ends
  // earlier when no box has any spread left.
  while (boxes.size() < 255) {
    size_t pick = boxes.size();
    double best = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (boxes[i].score > best) {
        best = boxes[i].score;
        pick = i;
      }
    }
    if (pick == boxes.size()) break;
    // A copy, since the slot is overwritten and push_back may move the vector.
    Box box = boxes[pick];
    const int ax = box.axis;
    auto val = [ax](const Cell& c) { return (ax == 0 ? c.r : ax == 1 ? c.g : c.b) / c.n; };
    // Sorting stays inside the box's own range, so the ranges of the other boxes remain valid.
    std::sort(sorted.begin() + static_cast<long>(box.begin), sorted.begin() + static_cast<long>(box.end),
              [&](const Cell& x, const Cell& y) {
                const double vx = val(x), vy = val(y);
                return vx != vy ? vx < vy : x.key < y.key;
              });
    double total = 0;
    for (size_t i = box.begin; i < box.end; ++i) total += sorted[i].n;
    double acc = 0;
    // The cut falls where half the pixels are reached, yet leaves a cell on each side. Counts 5,
    // 1, 2 cut after the first cell; counts 1, 1, 6 cut before the last.
    size_t cut = box.begin + 1;
    for (size_t i = box.begin; i < box.end - 1; ++i) {
      acc += sorted[i].n;
      cut = i + 1;
      if (acc >= total * 0.5) break;
    }
    Box lo{box.begin, cut, 0, 0}, hi{cut, box.end, 0, 0};
    measure(sorted, lo);
    measure(sorted, hi);
    boxes[pick] = lo;
    boxes.push_back(hi);
  }
  // Where each cell ended up after the cuts reordered the list.
  std::vector<int32_t> remap(cells.size());
  {
    std::unordered_map<uint32_t, int32_t> pos;
    for (size_t i = 0; i < sorted.size(); ++i) pos.emplace(sorted[i].key, static_cast<int32_t>(i));
    // Must follow the last cut, as the list is not reordered after this.
    for (size_t i = 0; i < cells.size(); ++i) remap[i] = pos[cells[i].key];
  }

  std::vector<float> pr, pg, pb;
  for (const Box& b : boxes) {
    double nn = 0, r = 0, g = 0, bl = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
      nn += sorted[i].n;
      r += sorted[i].r;
      g += sorted[i].g;
      bl += sorted[i].b;
    }
    pr.push_back(static_cast<float>(r / nn));
    pg.push_back(static_cast<float>(g / nn));
    pb.push_back(static_cast<float>(bl / nn));
  }
  const size_t k = pr.size();

  // k-means refinement on the cells.
  std::vector<int32_t> assign(sorted.size(), 0);
  for (int round = 0; round < 4; ++round) {
    for (size_t i = 0; i < sorted.size(); ++i) {
      const Cell& c = sorted[i];
      const float r = static_cast<float>(c.r / c.n), g = static_cast<float>(c.g / c.n),
                  b = static_cast<float>(c.b / c.n);
      float best = 1e30f;
      int32_t bi = 0;
      for (size_t j = 0; j < k; ++j) {
        const float d = dist2(r, g, b, pr[j], pg[j], pb[j]);
        if (d < best) {
          best = d;
          bi = static_cast<int32_t>(j);
        }
      }
      assign[i] = bi;
    }
    // The last round assigns without moving the colours, so assign matches the final palette.
    if (round == 3) break;
    std::vector<double> sn(k, 0), sr(k, 0), sg(k, 0), sb(k, 0);
    for (size_t i = 0; i < sorted.size(); ++i) {
      const size_t j = static_cast<size_t>(assign[i]);
      sn[j] += sorted[i].n;
      sr[j] += sorted[i].r;
      sg[j] += sorted[i].g;
      sb[j] += sorted[i].b;
    }
    for (size_t j = 0; j < k; ++j) {
      // A colour that attracted no cell keeps its value, which also avoids dividing by zero.
      if (sn[j] <= 0) continue;
      pr[j] = static_cast<float>(sr[j] / sn[j]);
      pg[j] = static_cast<float>(sg[j] / sn[j]);
      pb[j] = static_cast<float>(sb[j] / sn[j]);
    }
  }

  // Palette: entry 0 transparent black, entries 1..k the colours.
  pic.setColour(0, 0, 0, 0);
  for (size_t j = 0; j < k; ++j) {
    int r = static_cast<int>(std::lround(pr[j])), g = static_cast<int>(std::lround(pg[j])),
        b = static_cast<int>(std::lround(pb[j]));
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    if (packsToZero(r, g, b)) {
      // Raise the brightest channel just enough to stay visible.
      if (b >= r && b >= g) b = 8;
      else if (g >= r) g = 8;
      else r = 8;
    }
    pic.setColour(static_cast<int>(j) + 1, r, g, b);
  }
  for (size_t i = 0; i < n; ++i) {
    if (cellOf[i] < 0) continue;
    const size_t cell = static_cast<size_t>(remap[static_cast<size_t>(cellOf[i])]);
    pic.px[i] = static_cast<uint8_t>(assign[cell] + 1);
  }
  return pic;
}

// Pixels are matched by their position in the arrays, so both canvases and base need the same
// width and height. Matte and alphaCut should be those base was made with, because equal pixels
// take its index without consulting them.
Picture quantizeLike(const Canvas& cv, const std::string& name, const Canvas& baseCanvas, const Picture& base,
                     Rgb matte, float alphaCut) {
  Picture pic;
  pic.name = name;
  pic.w = cv.w;
  pic.h = cv.h;
  pic.pal = base.pal;
  pic.px.assign(static_cast<size_t>(cv.w) * cv.h, 0);
  for (size_t i = 0; i < pic.px.size(); ++i) {
    // Exact comparison, so the slightest difference in colour or coverage sends the pixel to the
    // search below.
    const bool same = cv.a[i] == baseCanvas.a[i] && cv.c[i].r == baseCanvas.c[i].r &&
                      cv.c[i].g == baseCanvas.c[i].g && cv.c[i].b == baseCanvas.c[i].b;
    if (same) {
      pic.px[i] = base.px[i];
      continue;
    }
    const float al = cv.a[i];
    if (al < alphaCut) continue;
    const Rgb c = mix(matte, cv.c[i], clamp01(al));
    int best = 1;
    float bestDistance = 1e30f;
    for (int k = 1; k < 256; ++k) {
      const uint8_t* p = &base.pal[static_cast<size_t>(k) * 3];
      // This also passes over entries that quantize left at (0, 0, 0) when it needed fewer than
      // 255 colours.
      if (packsToZero(p[0], p[1], p[2])) continue;  // would show as transparent
      const float dr = c.r - p[0], dg = c.g - p[1], db = c.b - p[2];
      const float distance = dr * dr + dg * dg + db * db;
      // On equal distances the lower index wins, which keeps the result repeatable.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = k;
      }
    }
    pic.px[i] = static_cast<uint8_t>(best);
  }
  return pic;
}

}  // namespace forge::pic
