// assetforge DATA_DIR [--contact-sheet PNG]
// Writes the sixteen pictures, the music module and the five samples into DATA_DIR.
// assetforge --icon PNG [SIZE]
// Writes the game's icon for desktop menus (128 x 128 unless SIZE says otherwise).
// assetforge --icon-source HEADER [SIZE]
// Writes the icon as a C++ header for the game's window (64 x 64 unless SIZE says otherwise).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "forge.h"
#include "icon.h"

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
  const bool png = argc >= 2 && std::strcmp(argv[1], "--icon") == 0;
  const bool source = argc >= 2 && std::strcmp(argv[1], "--icon-source") == 0;
  if ((png || source) && argc >= 3 && argc <= 4) {
    const int size = argc == 4 ? std::atoi(argv[3]) : png ? 128 : 64;
    if (size < 16 || size > 1024) {
      std::fprintf(stderr, "assetforge: an icon is 16 to 1024 pixels wide\n");
      return 2;
    }
    return (png ? forge::writeIcon(argv[2], size) : forge::writeIconSource(argv[2], size)) ? 0 : 1;
  }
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
