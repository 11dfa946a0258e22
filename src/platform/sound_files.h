// What a sound file must look like before the mixer is asked to play it: the music module
// starts with the module signature, a sample is a RIFF/WAVE file with a whole header. Shared by
// the backends that don't decode sound themselves (the headless one, and silent play), so that
// a damaged file fails there exactly as it fails in the mixer: not found, unreadable, or of an
// unknown format. Every backend opens a sound file the same way, through openDataFileAt: a
// directory, a device, a pipe or a file larger than kSoundFileMaxBytes never reaches a loader.
// Header only: each backend compiles it in.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/data_file.h"

namespace platform {

// The library's error codes for a file that can't be loaded.
constexpr int kSoundFileOk = 0;
constexpr int kSoundFileNotFound = 9;
constexpr int kSoundFileUnknownFormat = 10;
constexpr int kSoundFileUnreadable = 11;

// Far beyond any module or sample of the game, far below what would hurt to load.
constexpr uint64_t kSoundFileMaxBytes = 64ull << 20;

// The error code for a file that openDataFileAt refused, and in `detail` what was wrong with it
// ("" for a missing file: the code says it all).
inline int soundFileRefusal(const DataFile& file, const char** detail) {
  *detail = "";
  if (file.fault == FileFault::Missing) return kSoundFileNotFound;
  *detail = dataFileFaultText(file, "a sound file");
  return kSoundFileUnreadable;
}

// A little-endian field of the module header.
inline uint32_t moduleField(const unsigned char* head, int at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | head[at + i];
  return v;
}

// Whether an open sound file of `size` bytes looks like what the mixer takes. A module is
// refused where the mixer's module decoder refuses it: shorter than 512 bytes, without the
// signature, with no header or one that runs past the end, with no pattern order or more than
// 256 orders, with no channel or more than 64. Anything after the header the decoder takes as
// far as it goes (a module cut among its patterns plays what is there).
inline int checkSoundHead(std::FILE* f, uint64_t size, bool module, const char** detail) {
  *detail = "";
  unsigned char head[80] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  if (std::ferror(f) != 0) {
    *detail = dataFileReadErrorText(errno);
    return kSoundFileUnreadable;
  }
  if (module) {
    // The signature, the name and the tracker name come before the header proper at 60.
    static const char kSignature[] = "Extended Module: ";
    if (size < 512 || got < sizeof head || std::memcmp(head, kSignature, sizeof kSignature - 1) != 0) {
      return kSoundFileUnknownFormat;
    }
    const uint32_t headerSize = moduleField(head, 60, 4);
    const uint32_t orders = moduleField(head, 64, 2);
    const uint32_t channels = moduleField(head, 68, 2);
    if (headerSize == 0 || 60 + static_cast<uint64_t>(headerSize) > size || orders == 0 || orders > 256 ||
        channels == 0 || channels > 64) {
      return kSoundFileUnknownFormat;
    }
    return kSoundFileOk;
  }
  // RIFF, its length, WAVE, then at least the format chunk's header and the data chunk's.
  if (got < 44 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) {
    return kSoundFileUnknownFormat;
  }
  return kSoundFileOk;
}

// `path` as it is to be opened; `module` chooses the module check, otherwise a sample's.
// `detail` gets what was wrong when the code alone does not say it.
inline int checkSoundFile(const char* path, bool module, const char** detail) {
  const DataFile file = openDataFileAt(path, kSoundFileMaxBytes);
  if (file.fault != FileFault::None) return soundFileRefusal(file, detail);
  const int code = checkSoundHead(file.file, file.size, module, detail);
  std::fclose(file.file);
  return code;
}

}  // namespace platform
