// Reading PCX pictures: the run-length decoder, the palette, and files that are missing,
// of the wrong size or cut short.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "gfx/display.h"
#include "gfx/pcx.h"
#include "support/fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A header for a width x height picture with the given encoding.
Bytes header(int width, int height, uint8_t encoding = 1) {
  // Bytes 8 to 11 hold width - 1 and height - 1, low byte first, and the bytes before them stay
  // zero. A width of 472 is stored as 471 = 0x01D7, so h[8] is 0xD7 and h[9] is 0x01. The largest
  // size that fits is 65536, stored as 0xFFFF.
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = encoding;
  h[3] = 8;
  h[8] = static_cast<uint8_t>((width - 1) & 0xFF);
  h[9] = static_cast<uint8_t>((width - 1) >> 8);
  h[10] = static_cast<uint8_t>((height - 1) & 0xFF);
  h[11] = static_cast<uint8_t>((height - 1) >> 8);
  return h;
}

// Neighbouring bytes always differ (0, 7, 14, ...), so a palette read from one byte too early or
// too late cannot compare equal.
Bytes palette() {
  Bytes p(768);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 7);
  return p;
}

// A whole file: header, pixel data, the marker and the palette.
Bytes file(int width, int height, const Bytes& data, uint8_t encoding = 1) {
  // The data is not checked against the size, so a test can pair a header with too few or too many
  // pixels. The palette starts at 128 + data.size() + 1.
  Bytes f = header(width, height, encoding);
  f.insert(f.end(), data.begin(), data.end());
  f.push_back(12);
  const Bytes p = palette();
  f.insert(f.end(), p.begin(), p.end());
  return f;
}

struct Decoded {
  PcxFault fault;
  Bytes pixels;
  Bytes palette;
};

Decoded decode(const Bytes& f, int width, int height) {
  // The pixel buffer is exactly width * height bytes, filled with 0xEE so that a pixel the decoder
  // leaves out shows up in a comparison.
  Decoded d{PcxFault::None, Bytes(static_cast<size_t>(width) * height, 0xEE), Bytes(768, 0)};
  IndexedImage image{d.pixels.data(), width, height};
  d.fault = decodePcx(f.data(), f.size(), image, d.palette.data());
  return d;
}

TEST(PcxDecoder, RunsAndSingleBytes) {
  struct Case {
    const char* name;
    uint8_t encoding;
    Bytes data;
    Bytes pixels;
  };
  // The low six bits of a run byte are its length: 0xC3 is 0xC0 | 3 and repeats the next byte
  // three times. 0xC5 as a pixel has both top bits set, so it must be written as a run of one,
  // 0xC1 0xC5. A run of zero still consumes its value, here 0x09.
  const Case cases[] = {
      {"a run of three", 1, {0xC3, 0x07}, {7, 7, 7}},
      {"single bytes below the run marker", 1, {0x3F, 0x00, 0x80}, {63, 0, 128}},
      {"an index with both top bits needs a run", 1, {0xC1, 0xC5, 0xC2, 0xFF}, {0xC5, 0xFF, 0xFF}},
      {"a run of zero produces nothing", 1, {0xC0, 0x09, 0x01, 0x02, 0x03}, {1, 2, 3}},
      {"without encoding every byte is a pixel", 0, {0xC3, 0x07, 0xFF}, {0xC3, 0x07, 0xFF}},
  };
  for (const Case& c : cases) {
    const Decoded d = decode(file(3, 1, c.data, c.encoding), 3, 1);
    EXPECT_EQ(d.fault, PcxFault::None) << c.name;
    EXPECT_EQ(d.pixels, c.pixels) << c.name;
    EXPECT_EQ(d.palette, palette()) << c.name << ": the palette is the file's last 768 bytes";
  }
}

TEST(PcxDecoder, SizeComesFromTheHeader) {
  Bytes data;
  for (int i = 0; i < 12; ++i) {
    // A run holds at most 63 pixels, so each row of 472 is written as eight runs of 59, which end
    // exactly at the row's edge. Every pixel of row i has the value i.
    for (int run = 0; run < 472; run += 59) data.insert(data.end(), {0xC0 | 59, static_cast<uint8_t>(i)});
  }
  const Decoded d = decode(file(472, 12, data), 472, 12);
  ASSERT_EQ(d.fault, PcxFault::None);
  ASSERT_EQ(d.pixels.size(), 5664u);
  EXPECT_EQ(d.pixels[0], 0);
  EXPECT_EQ(d.pixels[5663], 11);
}

TEST(PcxDecoder, ARunPastTheLastPixelIsCutAndNothingIsWrittenBeyond) {
  // Four pixels, and a run of 60 that starts at the third: the buffer ends at four.
  const Bytes f = file(2, 2, {0x01, 0x02, 0xC0 | 60, 0x05});
  // Twice the size of the picture, so a write past the fourth pixel lands in the 0xEE bytes
  // checked below.
  Bytes buffer(8, 0xEE);
  IndexedImage image{buffer.data(), 2, 2};
  Bytes pal(768);
  // The step that passes the last pixel ends the decoding before the marker is read, so the
  // palette is taken from the marker on; it still lies inside the file.
  EXPECT_EQ(decodePcx(f.data(), f.size(), image, pal.data()), PcxFault::None);
  EXPECT_EQ(pal[0], 12);
  EXPECT_EQ(pal[1], palette()[0]);
  EXPECT_EQ((Bytes{buffer.begin(), buffer.begin() + 4}), (Bytes{1, 2, 5, 5}));
  EXPECT_EQ((Bytes{buffer.begin() + 4, buffer.end()}), Bytes(4, 0xEE)) << "nothing past the picture";
}

TEST(PcxDecoder, MalformedFilesAreRefused) {
  // The layout behind the cuts below: header 0 to 127, two runs at 128 to 131, marker at 132,
  // palette 133 to 900. Keeping 130 bytes leaves only the first run, 131 ends on the second run's
  // length byte, and 133 ends right after the marker.
  const Bytes good = file(4, 2, {0xC4, 0x01, 0xC4, 0x02});
  struct Case {
    const char* name;
    Bytes bytes;
    int width, height;
    PcxFault fault;
  };
  const Case cases[] = {
      {"header alone cut short", Bytes(good.begin(), good.begin() + 100), 4, 2, PcxFault::Truncated},
      {"wider than the table says", good, 2, 2, PcxFault::WrongSize},
      {"taller than the table says", good, 4, 1, PcxFault::WrongSize},
      {"a huge header size", file(65536, 65536, {}), 4, 2, PcxFault::WrongSize},
      {"pixels cut short", Bytes(good.begin(), good.begin() + 130), 4, 2, PcxFault::Truncated},
      {"run without its value", Bytes(good.begin(), good.begin() + 131), 4, 2, PcxFault::Truncated},
      {"palette cut short", Bytes(good.begin(), good.end() - 1), 4, 2, PcxFault::Truncated},
      {"no palette at all", Bytes(good.begin(), good.begin() + 133), 4, 2, PcxFault::Truncated},
      {"well formed", good, 4, 2, PcxFault::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes, c.width, c.height).fault, c.fault) << c.name;
  }
}

TEST(PcxPalette, ConvertsToTheDisplayLayout) {
  std::vector<uint8_t> scratch(768, 0);
  scratch[3] = scratch[4] = scratch[5] = 255;  // entry 1 white, entry 0 black
  // The scratch pointer is shared state and the vector dies with this test, so the old pointer is
  // put back at the end.
  uint8_t* saved = pictures.paletteScratch;
  pictures.paletteScratch = scratch.data();
  Pixel16 table[256];
  for (uint8_t depth : {uint8_t{16}, uint8_t{15}}) {
    display.colourDepth = depth;
    convertPalette(table);
    EXPECT_EQ(table[0], 0);
    // White sets every colour bit: all 16 at depth 16, but only the lower 15 at depth 15.
    EXPECT_EQ(table[1], depth == 16 ? 0xFFFF : 0x7FFF);
  }
  pictures.paletteScratch = saved;
}

class PictureFiles : public testsupport::ProgramTest {};

// Start-up with one picture of the set replaced by `bytes` (or removed when empty).
std::pair<std::optional<int>, std::string> startWith(const std::string& name, const Bytes& bytes) {
  const auto dir = std::filesystem::temp_directory_path() / ("zolbax-pcx-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The copy creates the data directory itself; only its parent has to exist.
  std::filesystem::copy(std::filesystem::path(testsupport::makeFixtureData()) / "data", dir / "data");
  const auto path = dir / "data" / name;
  std::filesystem::remove(path);
  if (!bytes.empty()) {
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::ostringstream err;
  headless::machine.baseDirectory = dir.string();
  headless::machine.standardError = &err;
  const auto status = testsupport::startUp();
  // err is local, so the shared pointer to it must be cleared before returning.
  headless::machine.standardError = nullptr;
  return {status, err.str()};
}

TEST_F(PictureFiles, ABadPictureEndsStartUpWithStatusOneAndOneLineNamingIt) {
  struct Case {
    const char* file;
    Bytes bytes;
    const char* fault;
  };
  // The second file is complete apart from its pixels, yet its size is what gets reported. The
  // third has an accepted size but stops after the header.
  const Case cases[] = {
      {"linie.pcx", {}, "cannot be opened"},
      {"punkte.pcx", file(10, 10, {}), "wrong picture size"},
      {"hand.pcx", header(70, 44), "ends before"},
  };
  for (const Case& c : cases) {
    // The fixture is set up once for the whole loop, so each case has to clear what the previous
    // start-up left behind.
    testsupport::resetAll();
    const auto [status, err] = startWith(c.file, c.bytes);
    EXPECT_EQ(status, 1) << c.file;
    EXPECT_NE(err.find(c.file), std::string::npos) << err;
    EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_FALSE(headless::machine.soundRunning) << "nothing after the pictures ran";
  }
}

TEST_F(PictureFiles, AMissingDataDirectoryIsLookedForInTheStartingDirectory) {
  // The pictures of the fixture set lie in the starting directory itself.
  headless::machine.baseDirectory = (std::filesystem::path(testsupport::makeFixtureData()) / "data").string();
  // An empty status means start-up did not end the program; even an exit status of 0 would fail
  // here, since the optional would hold a value.
  EXPECT_FALSE(testsupport::startUp()) << "the program runs";
}

}  // namespace
