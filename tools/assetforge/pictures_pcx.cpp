// 256-colour PCX files: a 128-byte header (version 5, RLE, 8 bits per pixel, one
// plane, bytes per line = width), run-length encoded lines, the marker 12 and the
// 768-byte palette.
#include <cstdio>

#include "forge.h"
#include "pictures.h"

namespace forge::pic {

namespace {

void put16(std::vector<uint8_t>& out, size_t at, int v) {
  out[at] = static_cast<uint8_t>(v & 0xFF);
  out[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

std::vector<uint8_t> encodePcx(const Picture& pic) {
  std::vector<uint8_t> out(128, 0);
  out[0] = 10;  // maker
  out[1] = 5;   // version
  out[2] = 1;   // run-length encoding
  out[3] = 8;   // bits per pixel
  put16(out, 4, 0);
  put16(out, 6, 0);
  put16(out, 8, pic.w - 1);
  put16(out, 10, pic.h - 1);
  put16(out, 12, 72);
  put16(out, 14, 72);
  out[65] = 1;  // planes
  put16(out, 66, pic.w);
  put16(out, 68, 1);  // colour palette
  out.reserve(128 + pic.px.size() + 769);
  for (int y = 0; y < pic.h; ++y) {
    const uint8_t* row = &pic.px[static_cast<size_t>(y) * pic.w];
    int x = 0;
    while (x < pic.w) {
      const uint8_t v = row[x];
      int run = 1;
      while (x + run < pic.w && run < 63 && row[x + run] == v) ++run;
      if (run > 1 || (v & 0xC0) == 0xC0) {
        out.push_back(static_cast<uint8_t>(0xC0 | run));
      }
      out.push_back(v);
      x += run;
    }
  }
  out.push_back(12);
  out.insert(out.end(), pic.pal.begin(), pic.pal.end());
  return out;
}

bool writePcx(const std::string& dir, const Picture& pic) {
  const std::string path = dir + "/" + pic.name;
  return forge::writeFile(path, encodePcx(pic));
}

}  // namespace forge::pic
