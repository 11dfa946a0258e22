// What must hold when any bytes at all are decoded as a picture: shared by the fuzzer and by
// the test that replays its corpus. The destination and the palette lie between guard bytes,
// so a write outside them is seen even without a sanitizer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/pcx.h"

namespace pcxcheck {

constexpr size_t kGuard = 32;
constexpr uint8_t kGuardByte = 0xA5;
constexpr uint8_t kFreshPixel = 0x5A;
constexpr uint8_t kFreshPalette = 0x3C;
constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;

// The picture size a file's header gives (0 x 0 for a file shorter than the header).
inline void headerSize(const uint8_t* data, size_t size, int32_t& width, int32_t& height) {
  width = height = 0;
  if (size < kHeaderSize) return;
  width = (data[8] | (data[9] << 8)) + 1;
  height = (data[10] | (data[11] << 8)) + 1;
}

struct Outcome {
  PcxFault fault = PcxFault::None;
  std::string problem;  // empty when everything held
};

namespace detail {

struct Buffers {
  std::vector<uint8_t> pixels, palette;
  size_t count;
  Buffers(size_t pixelCount) : pixels(pixelCount + 2 * kGuard, kGuardByte),
                               palette(kPaletteSize + 2 * kGuard, kGuardByte), count(pixelCount) {
    std::memset(pixels.data() + kGuard, kFreshPixel, pixelCount);
    std::memset(palette.data() + kGuard, kFreshPalette, kPaletteSize);
  }
  PcxFault decode(const uint8_t* data, size_t size, int32_t width, int32_t height) {
    IndexedImage image{pixels.data() + kGuard, width, height};
    return decodePcx(data, size, image, palette.data() + kGuard);
  }
  bool guardsIntact(const std::vector<uint8_t>& v, size_t inner) const {
    for (size_t i = 0; i < kGuard; ++i) {
      if (v[i] != kGuardByte || v[kGuard + inner + i] != kGuardByte) return false;
    }
    return true;
  }
  bool untouched(const std::vector<uint8_t>& v, size_t inner, uint8_t fresh) const {
    for (size_t i = 0; i < inner; ++i) {
      if (v[kGuard + i] != fresh) return false;
    }
    return true;
  }
};

inline bool contains(const uint8_t* data, size_t size, size_t from, const uint8_t* block, size_t length) {
  for (size_t at = from; at + length <= size; ++at) {
    if (std::memcmp(data + at, block, length) == 0) return true;
  }
  return false;
}

}  // namespace detail

// Decodes `data` for a destination of width x height (the size the asset table expects) and
// checks the result against what the decoder promises.
inline Outcome decodeAndCheck(const uint8_t* data, size_t size, int32_t width, int32_t height) {
  Outcome out;
  int32_t fileWidth = 0, fileHeight = 0;
  headerSize(data, size, fileWidth, fileHeight);
  const bool sizesAgree = size >= kHeaderSize && fileWidth == width && fileHeight == height;
  // A destination of the wrong size gets no room at all: the decoder must not touch it.
  const size_t room = sizesAgree ? static_cast<size_t>(width) * static_cast<size_t>(height) : 0;

  detail::Buffers first(room), second(room);
  out.fault = first.decode(data, size, width, height);
  const PcxFault again = second.decode(data, size, width, height);

  auto fail = [&](const char* what) {
    out.problem = std::string(what) + " (fault: " + pcxFaultText(out.fault) + ")";
    return out;
  };
  if (!first.guardsIntact(first.pixels, room)) return fail("wrote outside the picture");
  if (!first.guardsIntact(first.palette, kPaletteSize)) return fail("wrote outside the palette");
  if (again != out.fault || first.pixels != second.pixels || first.palette != second.palette) {
    return fail("two decodings of the same bytes differ");
  }
  if (size < kHeaderSize && out.fault != PcxFault::Truncated) {
    return fail("a file shorter than its header was not called truncated");
  }
  if (size >= kHeaderSize && !sizesAgree && out.fault != PcxFault::WrongSize) {
    return fail("a picture of another size was not refused");
  }
  if (out.fault == PcxFault::WrongSize && sizesAgree) return fail("a picture of the right size was refused");
  if (out.fault != PcxFault::None &&
      !first.untouched(first.palette, kPaletteSize, kFreshPalette)) {
    return fail("a refused file changed the palette");
  }
  if (out.fault == PcxFault::None) {
    // At least one byte of pixel data, then the palette, which is 768 bytes of the file
    // that follow the pixel data.
    if (size < kHeaderSize + 1 + kPaletteSize) return fail("a file too short for a palette was accepted");
    if (!detail::contains(data, size, kHeaderSize + 1, first.palette.data() + kGuard, kPaletteSize)) {
      return fail("the palette is not bytes of the file after the header");
    }
  }
  return out;
}

// The checks for one input, the way the fuzzer and the corpus test run them: with the
// header's own size (when it has at most `maxPixels` pixels) and with a size that disagrees
// with the header.
inline std::vector<Outcome> checkAll(const uint8_t* data, size_t size, int64_t maxPixels = int64_t{1} << 22) {
  std::vector<Outcome> outcomes;
  int32_t width = 0, height = 0;
  headerSize(data, size, width, height);
  if (size >= kHeaderSize && static_cast<int64_t>(width) * height <= maxPixels) {
    outcomes.push_back(decodeAndCheck(data, size, width, height));
  }
  const bool background = width == 1024 && height == 768;
  outcomes.push_back(decodeAndCheck(data, size, background ? 472 : 1024, background ? 12 : 768));
  return outcomes;
}

}  // namespace pcxcheck
