// What a sound file must look like before the mixer is asked to play it: the music module
// starts with the module signature, a sample is a RIFF/WAVE file with a whole header. Shared by
// the backends that don't decode sound themselves (the headless one, and silent play), so that
// a damaged file fails there exactly as it fails in the mixer: not found, unreadable, or of an
// unknown format. Header only: each backend compiles it in.
#pragma once

#include <cstdio>
#include <cstring>

namespace platform {

// The library's error codes for a file that can't be loaded.
constexpr int kSoundFileOk = 0;
constexpr int kSoundFileNotFound = 9;
constexpr int kSoundFileUnknownFormat = 10;
constexpr int kSoundFileUnreadable = 11;

// `path` as it is to be opened; `module` chooses the module check, otherwise a sample's.
inline int checkSoundFile(const char* path, bool module) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return kSoundFileNotFound;
  unsigned char head[64] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  const bool readError = std::ferror(f) != 0;
  std::fclose(f);
  if (readError) return kSoundFileUnreadable;
  if (module) {
    // The signature, the name and the tracker name come before the header proper at 60.
    static const char kSignature[] = "Extended Module: ";
    if (got < 64 || std::memcmp(head, kSignature, sizeof kSignature - 1) != 0) {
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

}  // namespace platform
