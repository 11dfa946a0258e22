// A PNG encoder of our own for the replay tool's screenshots where libpng is not at hand (the
// WebAssembly build): 8-bit RGB, no filter, one zlib stream of fixed-Huffman deflate with
// LZ77 matches. The screens are mostly flat colour, so repeating a pixel (3 bytes back) or
// the row above (one row back) packs them to a few per cent of their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pngenc {

// The PNG file of `width` x `height` pixels of 3 bytes (red, green, blue), rows top first.
// Empty when the size is zero, negative or larger than a PNG can hold in memory here
// (more than 2^28 bytes of pixels).
std::vector<uint8_t> encodeRgb(const uint8_t* rgb, int width, int height);

// The checksums the format asks for: CRC-32 of every chunk, Adler-32 of the zlib stream.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size);

}  // namespace pngenc
