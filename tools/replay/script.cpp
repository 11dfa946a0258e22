/*
 * Takes a script's lines one at a time straight from the stream's buffer and cuts them into words.
 * The constructor and rewind both step over a byte-order mark, so next starts at the first line's
 * own text. The number and the two flags describe the line next last returned, so they must be
 * read before the following call.
 */
#include "script.h"

#include <cstdio>

namespace replay {

ScriptLines::ScriptLines(std::istream& in) : in_(in) { skipByteOrderMark(); }

void ScriptLines::skipByteOrderMark() {
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  std::streambuf* buf = in_.rdbuf();
  if (buf == nullptr) return;
  for (int i = 0; i < 3; ++i) {
    const int c = buf->sgetc();
    if (c == std::char_traits<char>::eof() || static_cast<char>(c) != kMark[i]) {
      // Not a mark: put back what was taken (at most two bytes, which every buffer keeps).
      for (int k = 0; k < i; ++k) buf->sungetc();
      return;
    }
    buf->sbumpc();
  }
}

bool ScriptLines::next(std::string& line) {
  line.clear();
  tooLong_ = false;
  std::streambuf* buf = in_.rdbuf();
  if (buf == nullptr) return false;
  constexpr int kEnd = std::char_traits<char>::eof();
  int c = buf->sbumpc();
  // Text that ends in a newline gives no extra empty line: "a\n" is one line, and the second call
  // stops here with the number unchanged.
  if (c == kEnd) return false;
  ++number_;
  while (c != kEnd && c != '\n') {
    if (line.size() < kMaxLine) {
      line.push_back(static_cast<char>(c));
    } else {
      // The rest of the line is still consumed, so the following call starts at a true line start.
      tooLong_ = true;
    }
    c = buf->sbumpc();
  }
  terminated_ = c == '\n';
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool ScriptLines::rewind() {
  // The error state goes first, because seekg does nothing on a stream marked as failed.
  in_.clear();
  in_.seekg(0);
  if (!in_) return false;
  number_ = 0;
  terminated_ = true;
  tooLong_ = false;
  skipByteOrderMark();
  return true;
}

void splitWords(const std::string& line, std::vector<std::string>& words) {
  // The same separators as reading words from a stream in the "C" locale.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
  size_t count = 0;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i == line.size()) break;
    const size_t start = i;
    while (i < line.size() && !blank(line[i])) ++i;
    if (count == words.size()) words.emplace_back();
    words[count++].assign(line, start, i - start);
  }
  // Drops words left over from a longer line before: three old words and a line "a b" leave two.
  words.resize(count);
}

std::string visible(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so bytes from 0x80 up, as in UTF-8 text, aren't taken for control characters.
  for (unsigned char c : text) {
    if (c == '\0') {
      out += "\\0";
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace replay
