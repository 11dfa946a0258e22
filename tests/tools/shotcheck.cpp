// shotcheck: compares screenshots of the real window (xshot) with each other and with the
// pictures zolbax-replay writes, for the real-window tests.
//
//   shotcheck replay REAL.png REPLAY.png [X Y]
//       The 1024 x 768 area of REAL at X, Y (0, 0) shows REPLAY's picture pixel for pixel.
//       The replay writes each 5- or 6-bit field shifted to the top of its byte (c = r << 3,
//       g << 2); the window shows the field spread over all 8 bits (r << 3 | r >> 2,
//       g << 2 | g >> 4), which is c | c >> 5 for red and blue and c | c >> 6 for green.
//   shotcheck replay REAL REPLAY X Y RX RY RW RH
//       The same for the rectangle RX, RY, RW x RH of the picture only.
//   shotcheck bars SHOT X Y W H
//       Every pixel of SHOT outside the rectangle is black.
//   shotcheck scaled SHOT REPLAY X Y W H [PERCENT]
//       The rectangle of SHOT shows REPLAY's picture scaled to W x H: at least PERCENT (90) of
//       the points of a grid over the picture's flat areas match within a small tolerance.
//   shotcheck same A B X Y W H
//       The rectangle is the same in A and B.
//   shotcheck nearest SHOT REPLAY X Y W H [EXPECTED.png]
//       The window at X, Y of size W x H in SHOT shows REPLAY's picture as large as it fits
//       with its shape kept, centred, scaled as the game scales, pixel for pixel, and black bars
//       on the rest of the window: at the replay's size and above by nearest neighbour (each
//       pixel shows the replay's pixel under its centre); smaller, each pixel is the average,
//       rounded, of the replay's pixels its area covers (so no line one pixel wide is lost).
//       EXPECTED, when given, gets the screen as it should look (outside the window: SHOT).
// Exit status 0 when the check holds, 1 when it does not, 2 for wrong use or unreadable files.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

bool load(const char* path, Image& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) {
    std::fprintf(stderr, "shotcheck: cannot read %s: %s\n", path, image.message);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out.w = static_cast<int>(image.width);
  out.h = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    std::fprintf(stderr, "shotcheck: cannot decode %s: %s\n", path, image.message);
    return false;
  }
  return true;
}

// What the window shows for a pixel the replay wrote as (r, g, b).
void expand(const unsigned char* c, int out[3]) {
  out[0] = c[0] | (c[0] >> 5);
  out[1] = c[1] | (c[1] >> 6);
  out[2] = c[2] | (c[2] >> 5);
}

int usage() {
  std::fprintf(stderr,
               "usage: shotcheck replay REAL REPLAY [X Y [RX RY RW RH]] | bars SHOT X Y W H |\n"
               "       scaled SHOT REPLAY X Y W H [PERCENT] | same A B X Y W H |\n"
               "       nearest SHOT REPLAY X Y W H [EXPECTED]\n");
  return 2;
}

struct Rect {
  int x, y, w, h;
};

int replay(const Image& real, const Image& rep, int ox, int oy, Rect area) {
  if (rep.w != 1024 || rep.h != 768 || ox + 1024 > real.w || oy + 768 > real.h || area.x < 0 || area.y < 0 ||
      area.x + area.w > 1024 || area.y + area.h > 768) {
    std::fprintf(stderr, "shotcheck: sizes don't fit (%dx%d at %d,%d in %dx%d)\n", rep.w, rep.h, ox,
                 oy, real.w, real.h);
    return 2;
  }
  long differ = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    for (int x = area.x; x < area.x + area.w; ++x) {
      int want[3];
      expand(rep.at(x, y), want);
      const unsigned char* got = real.at(ox + x, oy + y);
      if (got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) continue;
      if (differ++ == 0) {
        std::printf("first difference at %d,%d: window %d,%d,%d, replay %d,%d,%d (shown as %d,%d,%d)\n",
                    x, y, got[0], got[1], got[2], rep.at(x, y)[0], rep.at(x, y)[1], rep.at(x, y)[2],
                    want[0], want[1], want[2]);
      }
    }
  }
  std::printf("%ld of %ld pixels differ\n", differ, static_cast<long>(area.w) * area.h);
  return differ == 0 ? 0 : 1;
}

int bars(const Image& shot, int rx, int ry, int rw, int rh) {
  long lit = 0;
  for (int y = 0; y < shot.h; ++y) {
    for (int x = 0; x < shot.w; ++x) {
      if (x >= rx && x < rx + rw && y >= ry && y < ry + rh) continue;
      const unsigned char* p = shot.at(x, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      if (lit++ == 0) std::printf("first lit pixel outside the picture at %d,%d\n", x, y);
    }
  }
  std::printf("%ld pixels outside the picture are not black\n", lit);
  return lit == 0 ? 0 : 1;
}

int scaled(const Image& shot, const Image& rep, int rx, int ry, int rw, int rh, int percent) {
  if (rep.w != 1024 || rep.h != 768 || rx < 0 || ry < 0 || rx + rw > shot.w || ry + rh > shot.h) {
    std::fprintf(stderr, "shotcheck: the rectangle does not fit the screenshot\n");
    return 2;
  }
  long points = 0, matches = 0;
  for (int gy = 6; gy < 768 - 6; gy += 8) {
    for (int gx = 6; gx < 1024 - 6; gx += 8) {
      // Only where the picture is flat around the point, so that scaling can't blur it.
      const unsigned char* c = rep.at(gx, gy);
      bool flat = true;
      for (int dy = -4; dy <= 4 && flat; ++dy) {
        for (int dx = -4; dx <= 4 && flat; ++dx) {
          const unsigned char* n = rep.at(gx + dx, gy + dy);
          flat = std::abs(n[0] - c[0]) + std::abs(n[1] - c[1]) + std::abs(n[2] - c[2]) <= 12;
        }
      }
      if (!flat) continue;
      int want[3];
      expand(c, want);
      const int sx = rx + static_cast<int>((gx + 0.5) * rw / 1024.0);
      const int sy = ry + static_cast<int>((gy + 0.5) * rh / 768.0);
      const unsigned char* got = shot.at(sx, sy);
      ++points;
      if (std::abs(got[0] - want[0]) <= 16 && std::abs(got[1] - want[1]) <= 16 &&
          std::abs(got[2] - want[2]) <= 16) {
        ++matches;
      }
    }
  }
  const double share = points > 0 ? 100.0 * matches / points : 0;
  std::printf("%ld of %ld flat points match (%.1f%%)\n", matches, points, share);
  return points >= 1000 && share >= percent ? 0 : 1;
}

int same(const Image& a, const Image& b, int rx, int ry, int rw, int rh) {
  if (a.w != b.w || a.h != b.h || rx < 0 || ry < 0 || rx + rw > a.w || ry + rh > a.h) {
    std::fprintf(stderr, "shotcheck: the rectangle does not fit both screenshots\n");
    return 2;
  }
  long differ = 0;
  for (int y = ry; y < ry + rh; ++y) {
    for (int x = rx; x < rx + rw; ++x) {
      if (std::memcmp(a.at(x, y), b.at(x, y), 3) != 0) ++differ;
    }
  }
  std::printf("%ld pixels differ\n", differ);
  return differ == 0 ? 0 : 1;
}

int nearest(const Image& shot, const Image& rep, int wx, int wy, int ww, int wh, const char* expectedPath) {
  if (rep.w != 1024 || rep.h != 768 || ww <= 0 || wh <= 0 || wx < 0 || wy < 0 || wx + ww > shot.w ||
      wy + wh > shot.h) {
    std::fprintf(stderr, "shotcheck: the window does not fit the screenshot\n");
    return 2;
  }
  // The largest 4:3 picture that fits, centred.
  long long pw = ww, ph = static_cast<long long>(ww) * 768 / 1024;
  if (ph > wh) {
    ph = wh;
    pw = static_cast<long long>(wh) * 1024 / 768;
  }
  const int rw = static_cast<int>(pw), rh = static_cast<int>(ph);
  const int rx = wx + (ww - rw) / 2, ry = wy + (wh - rh) / 2;
  std::printf("picture %d x %d at %d,%d\n", rw, rh, rx, ry);
  Image expected = shot;
  for (int y = wy; y < wy + wh; ++y) {
    std::memset(&expected.rgb[(static_cast<size_t>(y) * shot.w + wx) * 3], 0, static_cast<size_t>(ww) * 3);
  }
  const bool averaged = rw < 1024 || rh < 768;
  if (averaged) std::printf("smaller than the picture: averaged\n");
  // The replay's pixels [first, end) that picture pixel i of `size` shows on an axis of `full`.
  auto span = [averaged](int i, int size, int full, int& first, int& end) {
    if (averaged) {
      first = static_cast<int>(static_cast<long long>(i) * full / size);
      end = std::max(static_cast<int>(static_cast<long long>(i + 1) * full / size), first + 1);
    } else {
      first = static_cast<int>((2LL * i + 1) * full / (2LL * size));
      end = first + 1;
    }
  };
  for (int y = 0; y < rh; ++y) {
    int sy0, sy1;
    span(y, rh, 768, sy0, sy1);
    for (int x = 0; x < rw; ++x) {
      int sx0, sx1;
      span(x, rw, 1024, sx0, sx1);
      int want[3] = {0, 0, 0};
      for (int sy = sy0; sy < sy1; ++sy) {
        for (int sx = sx0; sx < sx1; ++sx) {
          int one[3];
          expand(rep.at(sx, sy), one);
          for (int k = 0; k < 3; ++k) want[k] += one[k];
        }
      }
      const int n = (sy1 - sy0) * (sx1 - sx0);
      for (int k = 0; k < 3; ++k) want[k] = (want[k] + n / 2) / n;
      unsigned char* e = &expected.rgb[(static_cast<size_t>(ry + y) * shot.w + rx + x) * 3];
      for (int k = 0; k < 3; ++k) e[k] = static_cast<unsigned char>(want[k]);
    }
  }
  long differ = 0;
  int minX = shot.w, minY = shot.h, maxX = -1, maxY = -1;
  for (int y = wy; y < wy + wh; ++y) {
    for (int x = wx; x < wx + ww; ++x) {
      if (std::memcmp(shot.at(x, y), expected.at(x, y), 3) == 0) continue;
      if (differ++ == 0) {
        const unsigned char* g = shot.at(x, y);
        const unsigned char* w = expected.at(x, y);
        std::printf("first difference at %d,%d: screen %d,%d,%d, expected %d,%d,%d\n", x, y, g[0], g[1],
                    g[2], w[0], w[1], w[2]);
      }
      if (x < minX) minX = x;
      if (y < minY) minY = y;
      if (x > maxX) maxX = x;
      if (y > maxY) maxY = y;
    }
  }
  if (differ > 0) std::printf("differences within %d,%d - %d,%d\n", minX, minY, maxX, maxY);
  std::printf("%ld of %d pixels of the window differ\n", differ, ww * wh);
  if (expectedPath != nullptr) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(expected.w);
    image.height = static_cast<png_uint_32>(expected.h);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, expectedPath, 0, expected.rgb.data(), 0, nullptr)) {
      std::fprintf(stderr, "shotcheck: cannot write %s: %s\n", expectedPath, image.message);
      return 2;
    }
  }
  return differ == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string what = argv[1];
  auto num = [&](int i) { return std::atoi(argv[i]); };
  Image a, b;
  if (what == "replay" && (argc == 4 || argc == 6 || argc == 10)) {
    if (!load(argv[2], a) || !load(argv[3], b)) return 2;
    const Rect area = argc == 10 ? Rect{num(6), num(7), num(8), num(9)} : Rect{0, 0, 1024, 768};
    return replay(a, b, argc >= 6 ? num(4) : 0, argc >= 6 ? num(5) : 0, area);
  }
  if (what == "bars" && argc == 7) {
    if (!load(argv[2], a)) return 2;
    return bars(a, num(3), num(4), num(5), num(6));
  }
  if (what == "scaled" && (argc == 8 || argc == 9)) {
    if (!load(argv[2], a) || !load(argv[3], b)) return 2;
    return scaled(a, b, num(4), num(5), num(6), num(7), argc == 9 ? num(8) : 90);
  }
  if (what == "same" && argc == 8) {
    if (!load(argv[2], a) || !load(argv[3], b)) return 2;
    return same(a, b, num(4), num(5), num(6), num(7));
  }
  if (what == "nearest" && (argc == 8 || argc == 9)) {
    if (!load(argv[2], a) || !load(argv[3], b)) return 2;
    return nearest(a, b, num(4), num(5), num(6), num(7), argc == 9 ? argv[8] : nullptr);
  }
  return usage();
}
