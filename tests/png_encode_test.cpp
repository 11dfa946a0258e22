// The replay tool's own PNG encoder (the web build's screenshots): what it writes is read back
// by libpng, checksums and all, to the same pixels, for pictures that exercise each part of the
// deflate stream: long runs, the row above, noise that allows no match, rows wider than the
// 32 KB window, a single pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "png_encode.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Decodes with libpng; false (with its message) when libpng refuses the file.
bool decode(const std::vector<uint8_t>& file, Picture& out, std::string& message) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    message = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    message = image.message;
    return false;
  }
  return true;
}

struct Case {
  const char* name;
  int width, height;
  uint8_t (*channel)(int x, int y, int c);
};

uint32_t noise(int x, int y, int c) {
  uint32_t z = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u ^
               static_cast<uint32_t>(c) * 83492791u;
  z ^= z >> 13;
  z *= 0x5bd1e995u;
  return z ^ (z >> 15);
}

const Case kPictures[] = {
    {"flat screen", 1024, 768, [](int, int, int c) { return static_cast<uint8_t>(40 * c + 8); }},
    {"stripes repeat the row above", 1024, 768,
     [](int x, int, int c) { return static_cast<uint8_t>((x * 7 + c) & 0xF8); }},
    {"noise allows no match", 300, 200,
     [](int x, int y, int c) { return static_cast<uint8_t>(noise(x, y, c)); }},
    {"flat blocks in noise", 640, 480,
     [](int x, int y, int c) {
       return (x / 64 + y / 48) % 2 == 0 ? static_cast<uint8_t>(c * 90) : static_cast<uint8_t>(noise(x, y, c));
     }},
    {"rows wider than the window", 12000, 6,
     [](int x, int y, int c) { return static_cast<uint8_t>(((x / 5) % 3 == 0 ? y * 30 : x) + c); }},
    {"one pixel", 1, 1, [](int, int, int c) { return static_cast<uint8_t>(200 + c); }},
    {"one column", 1, 300, [](int, int y, int c) { return static_cast<uint8_t>(y / 10 + c); }},
};

TEST(PngEncode, LibpngReadsBackTheSamePixels) {
  for (const Case& pic : kPictures) {
    SCOPED_TRACE(pic.name);
    std::vector<uint8_t> rgb(static_cast<size_t>(pic.width) * pic.height * 3);
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < pic.width; ++x) {
        for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * pic.width + x) * 3 + c] = pic.channel(x, y, c);
      }
    }
    const std::vector<uint8_t> file = pngenc::encodeRgb(rgb.data(), pic.width, pic.height);
    Picture back;
    std::string message;
    ASSERT_TRUE(decode(file, back, message)) << message;
    EXPECT_EQ(back.width, pic.width);
    EXPECT_EQ(back.height, pic.height);
    ASSERT_EQ(back.rgb.size(), rgb.size());
    size_t differ = 0;
    while (differ < rgb.size() && back.rgb[differ] == rgb[differ]) ++differ;
    EXPECT_EQ(differ, rgb.size()) << "first differing byte " << differ;
  }
}

TEST(PngEncode, AFlatScreenPacksToUnderOnePerCent) {
  // A screenshot is written hundreds of times in a test run: matches must find the runs.
  std::vector<uint8_t> rgb(1024 * 768 * 3, 0x50);
  EXPECT_LT(pngenc::encodeRgb(rgb.data(), 1024, 768).size(), rgb.size() / 100);
}

TEST(PngEncode, ChecksumsGiveTheirPublishedCheckValues) {
  const std::string digits = "123456789";
  const auto* d = reinterpret_cast<const uint8_t*>(digits.data());
  EXPECT_EQ(pngenc::crc32(d, digits.size()), 0xCBF43926u);
  // Continuing a CRC over a second piece gives the CRC of the whole.
  EXPECT_EQ(pngenc::crc32(d + 4, 5, pngenc::crc32(d, 4)), 0xCBF43926u);
  const std::string word = "Wikipedia";
  EXPECT_EQ(pngenc::adler32(reinterpret_cast<const uint8_t*>(word.data()), word.size()), 0x11E60398u);
  // Past the modulus: a megabyte of 0xFF (zlib's adler32 gives the same).
  const std::vector<uint8_t> ones(1 << 20, 0xFF);
  EXPECT_EQ(pngenc::adler32(ones.data(), ones.size()), 0x8E88EF11u);
}

TEST(PngEncode, RefusesSizesThatHoldNoPicture) {
  const uint8_t pixel[3] = {1, 2, 3};
  EXPECT_TRUE(pngenc::encodeRgb(pixel, 0, 1).empty());
  EXPECT_TRUE(pngenc::encodeRgb(pixel, 1, 0).empty());
  EXPECT_TRUE(pngenc::encodeRgb(pixel, -1, 5).empty());
  EXPECT_TRUE(pngenc::encodeRgb(pixel, 1 << 20, 1 << 20).empty());
}

}  // namespace
