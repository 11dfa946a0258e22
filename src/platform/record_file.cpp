#include "platform/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace platform {
namespace {

// The data file among `folders` that is the same file as `st`, "" when none is.
std::string sameDataFile(const struct stat& st, const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      struct stat other;
      if (::stat(it->path().c_str(), &other) == 0 && other.st_dev == st.st_dev &&
          other.st_ino == st.st_ino) {
        return it->path().string();
      }
    }
  }
  return "";
}

}  // namespace

std::string RecordFile::open(const std::string& path, const std::vector<std::string>& dataFolders) {
  close();
  error_ = 0;
  written_ = 0;
  // Looked at before it is opened: opening a named pipe for writing waits for a reader.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (!S_ISREG(st.st_mode)) return "it is not a regular file";
    const std::string data = sameDataFile(st, dataFolders);
    if (!data.empty()) return "it is the game's data file " + data;
  }
  // Not emptied before it is known to be the file looked at (it may have been swapped since).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return "it is not a regular file";
  }
  const std::string data = sameDataFile(st, dataFolders);
  if (!data.empty()) {
    ::close(fd);
    return "it is the game's data file " + data;
  }
  if (::ftruncate(fd, 0) != 0) {
    const int e = errno;
    ::close(fd);
    return std::strerror(e);
  }
  fd_ = fd;
  return "";
}

bool RecordFile::append(const std::string& text) {
  if (fd_ < 0 || error_ != 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : ENOSPC;
      // Whatever part of a line reached the file goes again: the recording ends in a whole line.
      if (::ftruncate(fd_, written_) != 0) {
        // The file can't be cut back either; the replay tool leaves out a last line cut short.
      }
      return false;
    }
    done += static_cast<size_t>(n);
  }
  written_ += static_cast<long long>(text.size());
  return true;
}

bool RecordFile::close() {
  if (fd_ < 0) return error_ == 0;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return error_ == 0;
}

}  // namespace platform
