// The WebAssembly build's screenshots: our own encoder, written out with stdio.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "png_encode.h"
#include "screenshot_file.h"

namespace replay {

bool writePngFile(const std::string& path, const uint8_t* rgb, int width, int height,
                  std::string& error) {
  const std::vector<uint8_t> png = pngenc::encodeRgb(rgb, width, height);
  // Encoding comes before the file is opened, so an empty result returns here without truncating a
  // picture already at `path`.
  if (png.empty()) {
    error = "cannot write " + path + ": no picture of " + std::to_string(width) + " x " +
            std::to_string(height) + " pixels";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  // Cleared so that a value left by an earlier call can't be reported as the reason this write
  // failed.
  errno = 0;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size() &&
                       std::fflush(file) == 0 && std::ferror(file) == 0;
  // Saved before fclose, which may set errno itself. The close stands first in the condition
  // below, so the stream is closed whether or not the write succeeded.
  const int writeError = errno;
  if (std::fclose(file) != 0 || !written) {
    error = "cannot write " + path + ": " + std::strerror(writeError != 0 ? writeError : errno);
    return false;
  }
  return true;
}

}  // namespace replay
