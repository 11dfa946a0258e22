#include "icon.h"

#include "forge.h"
#include "png_out.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

namespace forge {
namespace {

struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

// Paints `top` over `under` (both with straight alpha).
Rgba over(const Rgba& top, const Rgba& under) {
  const double a = top.a + under.a * (1 - top.a);
  if (a <= 0) return Rgba{};
  auto mix = [&](double t, double u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return Rgba{mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Distance from (x, y) to a rounded square of side 1 with corner radius `radius` (negative inside).
double roundedSquare(double x, double y, double radius) {
  const double qx = std::fabs(x - 0.5) - (0.5 - radius), qy = std::fabs(y - 0.5) - (0.5 - radius);
  const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

// A lit glass stone of colour (r, g, b) centred at (cx, cy): shaded by a light from the top
// left, with a highlight.
Rgba stone(double x, double y, double cx, double cy, double radius, double r, double g, double b) {
  const double dx = (x - cx) / radius, dy = (y - cy) / radius, d2 = dx * dx + dy * dy;
  if (d2 > 1) return Rgba{};
  const double nz = std::sqrt(1 - d2);
  const double lx = -0.45, ly = -0.6, lz = 0.66;  // the light's direction
  const double diffuse = std::max(0.0, dx * lx + dy * ly + nz * lz);
  const double shade = 0.25 + 0.85 * diffuse;
  const double hx = dx + 0.38, hy = dy + 0.42;
  const double spot = std::exp(-(hx * hx + hy * hy) * 28.0);
  auto channel = [&](double c) { return std::min(1.0, c * shade + spot * 0.9); };
  return Rgba{channel(r), channel(g), channel(b), 1};
}

// The colour of the icon at (x, y), both from 0 to 1.
Rgba sample(double x, double y) {
  Rgba colour{};
  // The board: a dark green rounded square, lighter towards its middle, with a dark rim.
  const double edge = roundedSquare(x, y, 0.16);
  if (edge < 0) {
    const double glow = 1 - std::min(1.0, std::hypot(x - 0.5, y - 0.45) * 1.4);
    colour = Rgba{0.05 + 0.06 * glow, 0.22 + 0.18 * glow, 0.14 + 0.10 * glow, 1};
    if (edge > -0.025) colour = Rgba{0.03, 0.10, 0.07, 1};
    // The grid lines between four squares.
    const bool inside = x > 0.1 && x < 0.9 && y > 0.1 && y < 0.9;
    if (inside && (std::fabs(x - 0.5) < 0.022 || std::fabs(y - 0.5) < 0.022)) {
      colour = Rgba{0.02, 0.09, 0.06, 1};
    }
  }
  // A red stone on the top-left square and a blue one on the bottom-right, each with a shadow.
  const double radius = 0.17;
  for (const auto& [cx, cy, r, g, b] :
       {std::tuple{0.29, 0.29, 0.92, 0.16, 0.12}, std::tuple{0.71, 0.71, 0.20, 0.30, 0.95}}) {
    const double shadow = std::hypot(x - cx - 0.03, y - cy - 0.04) / radius;
    if (shadow < 1.05 && colour.a > 0) colour = over(Rgba{0, 0, 0, 0.45 * (1.05 - shadow) / 1.05 + 0.1}, colour);
    const Rgba s = stone(x, y, cx, cy, radius, r, g, b);
    if (s.a > 0) colour = over(s, colour);
  }
  return colour;
}

}  // namespace

std::vector<uint8_t> renderIcon(int size) {
  constexpr int kSub = 4;  // samples per pixel in each direction, for smooth edges
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
  for (int py = 0; py < size; ++py) {
    for (int px = 0; px < size; ++px) {
      Rgba sum{};
      for (int sy = 0; sy < kSub; ++sy) {
        for (int sx = 0; sx < kSub; ++sx) {
          const Rgba c = sample((px + (sx + 0.5) / kSub) / size, (py + (sy + 0.5) / kSub) / size);
          sum.r += c.r * c.a;
          sum.g += c.g * c.a;
          sum.b += c.b * c.a;
          sum.a += c.a;
        }
      }
      uint8_t* out = &rgba[(static_cast<size_t>(py) * size + px) * 4];
      const double a = sum.a / (kSub * kSub);
      auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      out[0] = byte(sum.a > 0 ? sum.r / sum.a : 0);
      out[1] = byte(sum.a > 0 ? sum.g / sum.a : 0);
      out[2] = byte(sum.a > 0 ? sum.b / sum.a : 0);
      out[3] = byte(a);
    }
  }
  return rgba;
}

bool writeIcon(const std::string& pngPath, int size) {
  const std::vector<uint8_t> rgba = renderIcon(size);
  return writePngFile(pngPath, size, size, true, rgba.data());
}

bool writeIconSource(const std::string& headerPath, int size) {
  const std::vector<uint8_t> rgba = renderIcon(size);
  std::string text =
      "// Made by the asset forge: the game's icon, set on its window.\n"
      "#pragma once\n"
      "constexpr int kWindowIconSize = " + std::to_string(size) + ";\n"
      "// kWindowIconSize rows of kWindowIconSize pixels, bytes R, G, B, A.\n"
      "constexpr unsigned char kWindowIconRgba[] = {";
  for (size_t i = 0; i < rgba.size(); ++i) {
    text += i % 24 == 0 ? "\n  " : " ";
    text += std::to_string(rgba[i]) + ",";
  }
  text += "\n};\n";
  return writeFile(headerPath, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace forge
