// Writing a screenshot's pixels to a PNG file: through libpng in the native build, through our
// own encoder (png_encode.h) in the WebAssembly build, where libpng is not at hand. The two
// files differ in their bytes, never in their pixels.
#pragma once

#include <cstdint>
#include <string>

namespace replay {

// Writes `width` x `height` pixels of 3 bytes (red, green, blue), rows top first, to `path`.
// False, with a line on what went wrong in `error`, when the file can't be written.
bool writePngFile(const std::string& path, const uint8_t* rgb, int width, int height,
                  std::string& error);

}  // namespace replay
