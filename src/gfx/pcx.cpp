/*
 * Allocates the picture buffers, reads PCX files into them and turns their palettes into display
 * colours. allocateBuffers has to run first, since it sets the sizes that each file is checked
 * against and the memory the decoder writes to. loadPictures then takes each entry of kAssetTable
 * through loadPcx, readPcx and decodePcx. All palettes pass through the one paletteScratch, so
 * convertPalette must run before the next load overwrites it. The colours are packed for the
 * current display.colourDepth, so the pixel layout must be known before the pictures are loaded.
 */
#include "gfx/pcx.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "gfx/language.h"
#include "platform/platform.h"

thread_local PictureSet pictures;

const AssetEntry kAssetTable[kAssetCount] = {
    {"pix.pcx", &PictureSet::fontImage, 472, 12},
    {"H_grund_3.pcx", &PictureSet::backgroundImage, 1024, 768},
    {"linie.pcx", &PictureSet::lineCapImage, 10, 10},
    {"steinesw.pcx", &PictureSet::stoneImage, 700, 140},
    {"stzoom.pcx", &PictureSet::growImage, 350, 70},
    {"punkte.pcx", &PictureSet::tallyDotImage, 46, 24},
    {"hand_v.pcx", &PictureSet::handImage, 70, 44},
    {"hand.pcx", &PictureSet::handMaskImage, 70, 44},
    {"hand_e1.pcx", &PictureSet::handStoneImage, 70, 44},
    {"hand_e2.pcx", &PictureSet::handIdleImage, 70, 44},
    {"glaskugel.pcx", &PictureSet::glassBallImage, 218, 432},
    {"kula_leu.pcx", &PictureSet::glassGlowImage, 190, 90},
    {"kula_fet.pcx", &PictureSet::glassRegionImage, 220, 100},
    {"leucht_1.pcx", &PictureSet::buttonGlowImage, 40, 41},
    {"kopfe_vo.pcx", &PictureSet::facesChosenImage, 70, 265},
    {"kopfe.pcx", &PictureSet::facesOtherImage, 70, 265},
};

namespace {

template <typename T>
T* allocateOrDie(size_t count) {
  // The nothrow form returns null instead of throwing, which is what lets the check below report
  // the failure.
  T* p = new (std::nothrow) T[count];
  if (p == nullptr) {
    platform::writeStderr("zolbax: out of memory while allocating the picture buffers\n");
    platform::exitProcess(1);
  }
  return p;
}

// The buffers of a game go with the thread that runs it (a game that a test runs on a thread of
// its own; on the main thread, at the program's end).
struct BufferRelease {
  // Stays false on a thread that never allocated. Setting it in allocateBuffers also uses the
  // thread_local object, which makes sure that it is constructed and its destructor runs when the
  // thread ends.
  bool armed = false;
  ~BufferRelease() {
    if (!armed) return;
    delete[] pictures.paletteScratch;
    pictures.paletteScratch = nullptr;
    for (const AssetEntry& entry : kAssetTable) {
      Picture& picture = pictures.*entry.picture;
      delete[] picture.image.pixels;
      picture.image.pixels = nullptr;
      delete[] picture.colours;
      picture.colours = nullptr;
    }
    // Starts at 1 because slot 0 of stoneColours is never allocated.
    for (int player = 1; player <= 2; ++player) {
      delete[] pictures.stoneColours[player];
      pictures.stoneColours[player] = nullptr;
    }
  }
};
thread_local BufferRelease bufferRelease;

}  // namespace

// paletteScratch stands for the whole set: when it is not null, every other buffer is taken to
// exist and is only cleared. A new buffer therefore belongs in the same block, and in
// BufferRelease.
void allocateBuffers() {
  // The buffers live as long as the game's thread; a second start-up (tests) reuses them.
  if (pictures.paletteScratch == nullptr) {
    bufferRelease.armed = true;
    pictures.paletteScratch = allocateOrDie<uint8_t>(768);
    for (const AssetEntry& entry : kAssetTable) {
      Picture& picture = pictures.*entry.picture;
      picture.image.width = entry.width;
      picture.image.height = entry.height;
      picture.image.pixels = allocateOrDie<uint8_t>(static_cast<size_t>(entry.width) * entry.height);
      picture.colours = allocateOrDie<Pixel16>(256);
    }
    pictures.stoneColours[1] = allocateOrDie<Pixel16>(256);
    pictures.stoneColours[2] = allocateOrDie<Pixel16>(256);
  }
  std::memset(pictures.paletteScratch, 0, 768);
  for (const AssetEntry& entry : kAssetTable) {
    Picture& picture = pictures.*entry.picture;
    std::memset(picture.image.pixels, 0, static_cast<size_t>(entry.width) * entry.height);
    std::memset(picture.colours, 0, 256 * sizeof(Pixel16));
  }
  std::memset(pictures.stoneColours[1], 0, 256 * sizeof(Pixel16));
  std::memset(pictures.stoneColours[2], 0, 256 * sizeof(Pixel16));
}

const char* pcxFaultText(PcxFault fault) {
  switch (fault) {
    case PcxFault::None: return "no fault";
    case PcxFault::Missing: return "cannot be opened";
    case PcxFault::WrongSize: return "has the wrong picture size";
    case PcxFault::Truncated: return "ends before its pixels and palette are complete";
    case PcxFault::Refused: return "is not a picture file";
    case PcxFault::Unreadable: return "cannot be read";
  }
  return "unknown fault";
}

// For a 10 x 10 picture n is 100, so the limit is 128 + 2 * 101 + 768 = 1098 bytes. Both factors
// are widened first, so the product is taken in 64 bits.
uint64_t pcxMaxFileBytes(const IndexedImage& image) {
  const uint64_t n = static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height);
  // The decoder reads one value past the n-th (the palette marker), which may be a run too.
  return 128 + 2 * (n + 1) + 768;
}

// On Truncated the pixels may already be partly overwritten, while the palette is written only
// when everything else has succeeded.
PcxFault decodePcx(const uint8_t* data, size_t size, IndexedImage& dst, uint8_t* palette) {
  if (size < 128) return PcxFault::Truncated;
  const bool runLength = data[2] == 1;
  // The header stores the last column and row, low byte first. For a width of 1024 the bytes are
  // 255 and 3: 255 + 3 * 256 = 1023, plus 1.
  const int32_t width = (data[8] | (data[9] << 8)) + 1;
  const int32_t height = (data[10] | (data[11] << 8)) + 1;
  if (width != dst.width || height != dst.height) return PcxFault::WrongSize;

  const size_t n = static_cast<size_t>(width) * height;
  size_t pos = 128;
  size_t produced = 0;
  // Values beyond the n-th are not stored; the step that passes n ends the decoding, so a
  // file whose pixels end exactly at n reads the palette marker as its last value.
  while (produced <= n) {
    if (pos >= size) return PcxFault::Truncated;
    const uint8_t b = data[pos++];
    // The two top bits mark a run and the low six give its length: 0xC5 followed by 7 stores five
    // pixels of 7. A single pixel of 0xC0 or more must therefore be written as a run of one.
    if (runLength && (b & 0xC0) == 0xC0) {
      if (pos >= size) return PcxFault::Truncated;
      const uint8_t v = data[pos++];
      const size_t run = b & 0x3F;
      // Runs are counted over the whole picture, not row by row, so one may continue into the next
      // row.
      for (size_t i = 0; i < run; ++i, ++produced) {
        if (produced < n) dst.pixels[produced] = v;
      }
    } else {
      if (produced < n) dst.pixels[produced] = b;
      ++produced;
    }
  }
  // pos is never beyond size here, because each read was checked first, so the unsigned
  // subtraction can't wrap.
  if (size - pos < 768) return PcxFault::Truncated;
  std::memcpy(palette, data + pos, 768);
  return PcxFault::None;
}

PcxFault readPcx(const char* name, IndexedImage& dst, uint8_t* palette, const char** detail) {
  const uint64_t cap = pcxMaxFileBytes(dst);
  const platform::DataFile file = platform::openDataFile(name, cap);
  if (file.fault != platform::FileFault::None) {
    if (detail != nullptr) *detail = platform::dataFileFaultText(file, "a picture");
    const bool missing =
        file.fault == platform::FileFault::Missing || file.fault == platform::FileFault::CannotOpen;
    return missing ? PcxFault::Missing : PcxFault::Refused;
  }
  // One byte more than a picture can be: a file that grew since it was opened shows as too large.
  std::vector<uint8_t> bytes(static_cast<size_t>(cap) + 1);
  size_t total = 0;
  while (total < bytes.size()) {
    const size_t got = std::fread(bytes.data() + total, 1, bytes.size() - total, file.file);
    if (got == 0) break;
    total += got;
  }
  const bool readError = std::ferror(file.file) != 0;
  // Copied before fclose, which may change errno.
  const int error = errno;
  std::fclose(file.file);
  if (readError) {
    if (detail != nullptr) *detail = platform::dataFileReadErrorText(error);
    return PcxFault::Unreadable;
  }
  if (total > cap) {
    platform::DataFile grown;
    grown.fault = platform::FileFault::TooLarge;
    grown.size = total;
    if (detail != nullptr) *detail = platform::dataFileFaultText(grown, "a picture");
    return PcxFault::Refused;
  }
  return decodePcx(bytes.data(), total, dst, palette);
}

void loadPcx(const char* name, IndexedImage& dst) {
  const char* detail = nullptr;
  const PcxFault fault = readPcx(name, dst, pictures.paletteScratch, &detail);
  if (fault == PcxFault::None) return;
  // Only faults in opening or reading set detail; a wrong size or a short file leaves it null and
  // takes the fixed text.
  const char* what = detail != nullptr ? detail : pcxFaultText(fault);
  const std::string line = std::string("zolbax: picture \"") + name + "\" " + what + "\n";
  platform::writeStderr(line.c_str());
  platform::exitProcess(1);
}

void convertPalette(ColourTable table) {
  const uint8_t* p = pictures.paletteScratch;
  for (int k = 0; k < 256; ++k) {
    // Entry k lies at bytes 3k to 3k + 2. In 5-6-5, the colour 255, 128, 0 becomes 31 * 2048 + 32
    // * 32 + 0 = 64512.
    table[k] = packRgb(p[3 * k], p[3 * k + 1], p[3 * k + 2]);
  }
}

void loadPictures() {
  for (const AssetEntry& entry : kAssetTable) {
    Picture& picture = pictures.*entry.picture;
    loadPcx(pictureFileFor(entry.file, words.language), picture.image);
    convertPalette(picture.colours);
  }
}
