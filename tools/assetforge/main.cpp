// assetforge DATA_DIR [--contact-sheet PNG]
// Writes the sixteen pictures, the music module and the five samples into DATA_DIR.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "forge.h"

bool forge::writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f != nullptr) {
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) == 0 && written) return true;
  }
  std::fprintf(stderr, "assetforge: cannot write %s\n", path.c_str());
  return false;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: assetforge DATA_DIR [--contact-sheet PNG]\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "assetforge: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  if (argc >= 4 && std::strcmp(argv[2], "--contact-sheet") == 0) {
    return forge::writeContactSheet(dir, argv[3]) ? 0 : 1;
  }
  if (!forge::writePictures(dir)) return 1;
  if (!forge::writeAudio(dir)) return 1;
  return 0;
}
