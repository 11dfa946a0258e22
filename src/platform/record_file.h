// The file a session is recorded into. It is refused at once, before anything is written or
// waited for, when it is not a regular file (a directory, a device, a named pipe that would
// block until someone reads it) or when it is one of the game's own data files (recording over
// a picture would destroy it before it is loaded). It is written in whole lines: a write that
// fails (a full disk, a size limit) leaves the file ending with the last whole line written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile() { close(); }

  // Opens `path` for a new recording (emptying it) unless it is refused; `dataFolders` are the
  // folders whose files are the game's data. "" when it is open, else why not: "it is a
  // directory", "it is not a regular file", "it is the game's data file data/hand.pcx", or the
  // system's reason.
  std::string open(const std::string& path, const std::vector<std::string>& dataFolders);
  bool isOpen() const { return fd_ >= 0; }

  // Appends `text`, which holds whole lines. False once a write has failed: the file then ends
  // with the last whole line written before, and nothing more is written.
  bool append(const std::string& text);
  // The system's error number of the first failed write or close, 0 while all went well.
  int error() const { return error_; }

  // Closes the file. False when it or an earlier write failed.
  bool close();

 private:
  int fd_ = -1;
  long long written_ = 0;  // bytes of whole lines in the file
  int error_ = 0;
};

}  // namespace platform
