// Reading a replay script line by line, so that a script of any length (a recording of hours of
// play) is checked and run without being held in memory.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace replay {

// The first line of every recording the game writes with --record.
inline constexpr const char* kRecordingHeader =
    "# A session of the game, recorded with --record.";

// The lines of a script from a stream. A UTF-8 byte-order mark before the first line is skipped;
// a line ends at "\n" (a "\r" before it is dropped).
class ScriptLines {
 public:
  // No line is longer than this: a longer one is a fault of the script, not read into memory.
  static constexpr std::size_t kMaxLine = 65536;

  explicit ScriptLines(std::istream& in);

  // Reads the next line into `line`. False at the end of the script.
  bool next(std::string& line);
  // The number of the line last read, from 1.
  int number() const { return number_; }
  // Whether the line last read ended with a newline (only the last line of a script can lack one).
  bool terminated() const { return terminated_; }
  // Whether the line last read was longer than kMaxLine (`line` then holds its start only).
  bool tooLong() const { return tooLong_; }
  // Back to the first line; the stream must be seekable. False when it can't be rewound.
  bool rewind();

 private:
  void skipByteOrderMark();

  std::istream& in_;
  int number_ = 0;
  bool terminated_ = true;
  bool tooLong_ = false;
};

// Splits `line` into its words (separated by blanks, tabs and the other white space), reusing
// the strings in `words`.
void splitWords(const std::string& line, std::vector<std::string>& words);

// `text` with every control character made visible: a NUL as \0, another as \xNN (a tab stays).
std::string visible(const std::string& text);

}  // namespace replay
