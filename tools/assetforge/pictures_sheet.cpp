// The contact sheet: every picture drawn afresh (nothing is read back from disk),
// enlarged, on a neutral grey with its name; the stone pictures also in the two
// default player colours. For review only.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "forge.h"
#include "pictures.h"
#include "png_out.h"

namespace forge {

namespace {

using pic::Picture;

// RGB pixels, 3 bytes each, row by row from the top. rgb must be sized to w * h * 3 before put is
// called; put drops whatever falls outside the sheet.
struct Sheet {
  int w, h;
  std::vector<uint8_t> rgb;
  void put(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    p[0] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[2] = static_cast<uint8_t>(b);
  }
};

// One picture as it is shown, placed at x, y by the layout. pic points into the PictureSet, which
// has to outlive the tile; pal is a copy, so one picture can appear in several colourings.
struct Tile {
  std::string label;
  const Picture* pic;
  std::array<uint8_t, 768> pal;  // colours to show it in
  int scale;
  int x = 0, y = 0;
};

constexpr int kSheetW = 1480, kMargin = 16, kLabelH = 20;

// Small pictures 3-4x, the large ones 1x.
int scaleFor(const Picture& p) {
  const int side = std::max(p.w, p.h);
  if (side <= 80) return 4;
  if (side <= 280) return 3;
  if (side <= 480) return 2;
  return 1;
}

// A player's stone colours: entries 1..254 plus 8 x level per channel, capped.
std::array<uint8_t, 768> tinted(const Picture& p, int r, int g, int b) {
  // Starting from a copy leaves entries 0 and 255 alone, so the white glint stays untinted. Level
  // 13 adds 104: grey 8 becomes 112, while 250 stops at 255 instead of wrapping.
  std::array<uint8_t, 768> pal = p.pal;
  const int add[3] = {8 * r, 8 * g, 8 * b};
  for (int i = 1; i <= 254; ++i)
    for (int c = 0; c < 3; ++c)
      pal[static_cast<size_t>(i) * 3 + c] = static_cast<uint8_t>(std::min(255, p.pal[static_cast<size_t>(i) * 3 + c] + add[c]));
  return pal;
}

void drawLabel(Sheet& s, int x, int y, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    for (int gy = 0; gy < 7; ++gy) {
      for (int gx = 0; gx < 5; ++gx) {
        if (!pic::labelInk(text[i], gx, gy)) continue;
        // Each font dot becomes a 2 x 2 block, k's low bit giving the column and its high bit the
        // row. Five dots make 10 pixels, so the 12-pixel step leaves a gap of 2.
        for (int k = 0; k < 4; ++k) s.put(x + static_cast<int>(i) * 12 + gx * 2 + (k & 1), y + gy * 2 + (k >> 1), 240, 240, 240);
      }
    }
  }
}

bool writePng(const std::string& path, const Sheet& s) {
  return forge::writePngFile(path, s.w, s.h, false, s.rgb.data());
}

}  // namespace

bool writeContactSheet(const std::string& /*dir*/, const std::string& pngPath) {
  const pic::PictureSet set = pic::buildAllPictures();
  std::vector<Tile> tiles;
  for (const Picture& p : set.all) tiles.push_back(Tile{p.name, &p, p.pal, scaleFor(p)});
  for (const char* name : {"steinesw.pcx", "stzoom.pcx", "hand_e1.pcx"}) {
    const Picture& p = set.byName(name);
    tiles.push_back(Tile{std::string(name) + " - SPIELER 1 (13,2,2)", &p, tinted(p, 13, 2, 2), scaleFor(p)});
    tiles.push_back(Tile{std::string(name) + " - SPIELER 2 (0,0,6)", &p, tinted(p, 0, 0, 6), scaleFor(p)});
  }

  // Shelf layout.
  int x = kMargin, y = kMargin, shelf = 0;
  for (Tile& t : tiles) {
    // The label can be the wider part: hand_e1.pcx at 4x takes 280 pixels, its 32-character player
    // label 384.
    const int w = std::max(t.pic->w * t.scale, static_cast<int>(t.label.size()) * 12);
    const int h = t.pic->h * t.scale + kLabelH;
    // A tile too wide for the sheet still goes on an empty shelf, since wrapping there would only
    // add a blank one.
    if (x + w > kSheetW - kMargin && x > kMargin) {
      x = kMargin;
      y += shelf + kMargin;
      shelf = 0;
    }
    t.x = x;
    t.y = y;
    x += w + kMargin;
    shelf = std::max(shelf, h);
  }
  // y is still the top of the last shelf, so its height is added here.
  Sheet s{kSheetW, y + shelf + kMargin, {}};
  s.rgb.assign(static_cast<size_t>(s.w) * s.h * 3, 0);
  for (int yy = 0; yy < s.h; ++yy)
    for (int xx = 0; xx < s.w; ++xx) s.put(xx, yy, 118, 118, 118);

  for (const Tile& t : tiles) {
    drawLabel(s, t.x, t.y + 2, t.label);
    const int oy = t.y + kLabelH;
    for (int py = 0; py < t.pic->h * t.scale; ++py) {
      for (int px = 0; px < t.pic->w * t.scale; ++px) {
        // Integer division repeats each source pixel scale times both ways, without blending.
        const uint8_t idx = t.pic->at(px / t.scale, py / t.scale);
        if (idx == 0) {
          // Transparent: a faint checker on the neutral grey.
          const int v = (((px / 8) + (py / 8)) & 1) ? 110 : 126;
          s.put(t.x + px, oy + py, v, v, v);
        } else {
          const uint8_t* c = &t.pal[static_cast<size_t>(idx) * 3];
          s.put(t.x + px, oy + py, c[0], c[1], c[2]);
        }
      }
    }
  }
  return writePng(pngPath, s);
}

}  // namespace forge
