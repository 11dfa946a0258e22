// Writes 8-bit RGB or RGBA pictures as PNG files (the contact sheet, the desktop icon).
#pragma once

#include <cstdint>
#include <string>

namespace forge {

// `pixels` holds `height` rows of `width` pixels, 3 bytes each (4 with `alpha`). False, after
// a line on standard error, when the file can't be written.
bool writePngFile(const std::string& path, int width, int height, bool alpha, const uint8_t* pixels);

}  // namespace forge
