// Shared by both backends: the check behind platform::openDataFile, on a path as it is given.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Opens `path` without blocking (a named pipe with no writer, a device), looks at what it is
// and opens it for reading only when it is a regular file of at most `maxBytes` bytes.
DataFile openDataFileAt(const char* path, uint64_t maxBytes);

}  // namespace platform
