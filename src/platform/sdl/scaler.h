// How the 1024 x 768 back buffer is scaled into a picture of another size on the processor.
// As large or larger, each picture pixel shows the back-buffer pixel under its centre, so the
// pixels stay sharp. Smaller, each picture pixel shows the average of the back-buffer pixels
// its area covers: a line one pixel wide or a letter's stroke never disappears, it is only
// lighter. Plain values and arithmetic, no window system: the SDL backend owns one per window
// surface size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sdlbackend {

class Scaler {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  // Prepares the maps for a picture of `width` x `height` pixels (at least 1 each). Runs when a
  // window surface changes size, never per tick.
  void resize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    averaging_ = width_ < kWidth || height_ < kHeight;
    mapAxis(kWidth, width_, columnStart_, columnEnd_, firstColumnTouching_, firstColumnFrom_);
    mapAxis(kHeight, height_, rowStart_, rowEnd_, firstRowTouching_, firstRowFrom_);
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool averaging() const { return averaging_; }

  // The picture columns [first, end) that show back-buffer columns [x, x + w).
  void columnsFor(int x, int w, int& first, int& end) const {
    first = firstColumnTouching_[x];
    end = firstColumnFrom_[x + w];
  }
  // The picture rows [first, end) that show back-buffer rows [y, y + h).
  void rowsFor(int y, int h, int& first, int& end) const {
    first = firstRowTouching_[y];
    end = firstRowFrom_[y + h];
  }

  // Fills picture pixels [x0, x1) x [y0, y1) into `out` (row r of the picture starts at
  // out + r * outPitch, in pixels). `back` is the back buffer (kWidth pixels a row), `toRgb`
  // turns a back-buffer pixel into 0xRRGGBB, and `pack(r, g, b)` makes an output pixel.
  template <typename Out, typename Pack>
  void paint(const uint16_t* back, const uint32_t* toRgb, Out* out, long outPitch, int x0, int x1,
             int y0, int y1, Pack pack) const {
    for (int y = y0; y < y1; ++y) {
      Out* dst = out + static_cast<long>(y) * outPitch;
      const int top = rowStart_[y], bottom = rowEnd_[y];
      for (int x = x0; x < x1; ++x) {
        const int left = columnStart_[x], right = columnEnd_[x];
        uint32_t r = 0, g = 0, b = 0;
        for (int sy = top; sy < bottom; ++sy) {
          const uint16_t* row = back + static_cast<long>(sy) * kWidth;
          for (int sx = left; sx < right; ++sx) {
            const uint32_t rgb = toRgb[row[sx]];
            r += (rgb >> 16) & 0xFF;
            g += (rgb >> 8) & 0xFF;
            b += rgb & 0xFF;
          }
        }
        const uint32_t n = static_cast<uint32_t>((bottom - top) * (right - left));
        // Rounded to the nearest level, so that a flat colour comes out exactly as it went in.
        dst[x] = pack((r + n / 2) / n, (g + n / 2) / n, (b + n / 2) / n);
      }
    }
  }

 private:
  // For each picture index its source span [start, end) on an axis of `source` pixels shown
  // in `size` pixels, and for each source index the first picture index whose span reaches it
  // (touching) and the first whose span starts at or after it (from).
  void mapAxis(int source, int size, std::vector<int32_t>& start, std::vector<int32_t>& end,
               std::vector<int32_t>& touching, std::vector<int32_t>& from) const {
    start.assign(static_cast<size_t>(size), 0);
    end.assign(static_cast<size_t>(size), 0);
    for (int i = 0; i < size; ++i) {
      if (averaging_) {
        // The source pixels whose area the picture pixel covers (at least one).
        const int first = static_cast<int>(static_cast<int64_t>(i) * source / size);
        const int last = static_cast<int>(static_cast<int64_t>(i + 1) * source / size);
        start[i] = first;
        end[i] = std::max(last, first + 1);
      } else {
        // The source pixel under the picture pixel's centre.
        const int centre = static_cast<int>((2 * static_cast<int64_t>(i) + 1) * source / (2 * size));
        start[i] = centre;
        end[i] = centre + 1;
      }
    }
    touching.assign(static_cast<size_t>(source) + 1, size);
    from.assign(static_cast<size_t>(source) + 1, size);
    int t = 0, f = 0;
    for (int s = 0; s <= source; ++s) {
      while (t < size && end[t] <= s) ++t;
      touching[s] = t;
      while (f < size && start[f] < s) ++f;
      from[s] = f;
    }
  }

  int width_ = kWidth, height_ = kHeight;
  bool averaging_ = false;
  std::vector<int32_t> columnStart_, columnEnd_, rowStart_, rowEnd_;
  std::vector<int32_t> firstColumnTouching_, firstColumnFrom_, firstRowTouching_, firstRowFrom_;
};

}  // namespace sdlbackend
