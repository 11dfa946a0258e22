#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace platform {

DataFile openDataFileAt(const char* path, uint64_t maxBytes) {
  DataFile out;
  // O_NONBLOCK: opening a named pipe or a device must not wait for the other side. Nothing is
  // read from the file before it is known to be a regular one.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    out.error = errno;
    out.fault = (errno == ENOENT || errno == ENOTDIR) ? FileFault::Missing : FileFault::CannotOpen;
    return out;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    out.error = errno;
    out.fault = FileFault::CannotOpen;
  } else if (S_ISDIR(st.st_mode)) {
    out.fault = FileFault::Directory;
  } else if (!S_ISREG(st.st_mode)) {
    out.fault = FileFault::NotRegular;
  } else {
    out.size = static_cast<uint64_t>(st.st_size);
    if (out.size > maxBytes) out.fault = FileFault::TooLarge;
  }
  if (out.fault != FileFault::None) {
    ::close(fd);
    return out;
  }
  // A regular file: reads from here on are ordinary blocking reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  out.file = ::fdopen(fd, "rb");
  if (out.file == nullptr) {
    out.error = errno;
    out.fault = FileFault::CannotOpen;
    ::close(fd);
  }
  return out;
}

namespace {

thread_local char faultText[192];

// "4 GB", "1.5 MB", "900 bytes": the size a person reads, rounded down to a tenth.
void sizeText(uint64_t bytes, char* out, size_t n) {
  static const struct {
    uint64_t unit;
    const char* name;
  } kUnits[] = {{1ull << 30, "GB"}, {1ull << 20, "MB"}, {1ull << 10, "KB"}};
  for (const auto& u : kUnits) {
    if (bytes < u.unit) continue;
    const uint64_t tenths = bytes / (u.unit / 10);
    if (tenths % 10 == 0) {
      std::snprintf(out, n, "%" PRIu64 " %s", tenths / 10, u.name);
    } else {
      std::snprintf(out, n, "%" PRIu64 ".%" PRIu64 " %s", tenths / 10, tenths % 10, u.name);
    }
    return;
  }
  std::snprintf(out, n, "%" PRIu64 " bytes", bytes);
}

}  // namespace

const char* dataFileFaultText(const DataFile& file, const char* kind) {
  switch (file.fault) {
    case FileFault::None:
      return "";
    case FileFault::Missing:
    case FileFault::CannotOpen:
      std::snprintf(faultText, sizeof faultText, "cannot be opened: %s", std::strerror(file.error));
      return faultText;
    case FileFault::Directory:
      return "is a directory";
    case FileFault::NotRegular:
      return "is not a regular file";
    case FileFault::TooLarge: {
      char size[32];
      sizeText(file.size, size, sizeof size);
      std::snprintf(faultText, sizeof faultText, "is %s, larger than %s can be", size, kind);
      return faultText;
    }
  }
  return "cannot be opened";
}

const char* dataFileReadErrorText(int error) {
  std::snprintf(faultText, sizeof faultText, "cannot be read: %s", std::strerror(error));
  return faultText;
}

}  // namespace platform
