// The sixteen pictures: 8-bit indexed PCX files read once at start-up, each with its
// palette converted to the display's pixel layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/display.h"

// One palette index per pixel, rows top to bottom, `width` bytes each.
struct IndexedImage {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// Entry i is the display colour of palette index i.
using ColourTable = Pixel16*;

struct Picture {
  IndexedImage image;
  ColourTable colours = nullptr;
};

struct PictureSet {
  Picture fontImage, backgroundImage, lineCapImage, stoneImage, growImage, tallyDotImage,
      handImage, handMaskImage, handStoneImage, handIdleImage, glassBallImage, glassGlowImage,
      glassRegionImage, buttonGlowImage, facesChosenImage, facesOtherImage;
  ColourTable stoneColours[3] = {nullptr, nullptr, nullptr};  // indexed by player 1 and 2
  uint8_t* paletteScratch = nullptr;                          // 768 bytes: r, g, b per entry
};
extern thread_local PictureSet pictures;

struct AssetEntry {
  const char* file;
  Picture PictureSet::*picture;
  int32_t width;
  int32_t height;
};
constexpr int kAssetCount = 16;
// The stone pictures (the stone sheet and the growth strip) are rows of 70 x 70 frames.
constexpr int kStoneSize = 70;
// In load order.
extern const AssetEntry kAssetTable[kAssetCount];

// Allocates every picture buffer, colour table and the palette scratch once; later calls
// only clear them. A failed allocation ends the program with a message and status 1.
void allocateBuffers();

// Missing: not there or can't be opened; Refused: not a regular file, or larger than the
// picture can be; Unreadable: reading it failed.
enum class PcxFault { None, Missing, WrongSize, Truncated, Refused, Unreadable };
const char* pcxFaultText(PcxFault fault);

// The largest file a picture of `image`'s size can be: the header, every pixel as a run of one
// (the worst the encoding can do), the palette marker and the palette.
uint64_t pcxMaxFileBytes(const IndexedImage& image);

// Decodes a PCX picture held in memory into `dst` (whose width and height are the size the
// file must have) and its 768-byte palette into `palette`. Never reads or writes outside
// the given buffers.
PcxFault decodePcx(const uint8_t* data, size_t size, IndexedImage& dst, uint8_t* palette);
// Reads and decodes a file, relative to the current directory. The file is opened without
// blocking and read only when it is a regular file no larger than pcxMaxFileBytes. When
// `detail` is given and the file could not be opened or read, it gets what was wrong
// ("is a directory", "cannot be opened: No such file or directory", ...).
PcxFault readPcx(const char* name, IndexedImage& dst, uint8_t* palette,
                 const char** detail = nullptr);

// Loads a picture into `dst` and its palette into paletteScratch. A missing, refused, unreadable,
// wrongly sized or short file ends the program with status 1 and a line on standard error.
void loadPcx(const char* name, IndexedImage& dst);
// Converts paletteScratch into `table` in the display's layout.
void convertPalette(ColourTable table);
// Loads the whole asset table in order.
void loadPictures();
