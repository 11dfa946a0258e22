// zolbax-replay SCRIPT   (SCRIPT is a file path, or - for standard input)
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/data_file.h"
#include "replay.h"

namespace {

// Far longer than any script a person writes or a recording of hours of play holds; a script
// is checked whole before it runs, so it must fit in memory with room to spare.
constexpr uint64_t kScriptMaxBytes = 16ull << 20;

// Reads a whole script, at most kScriptMaxBytes. False, with what was wrong, otherwise.
bool readScript(std::FILE* in, std::string& text, std::string& problem) {
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
    text.append(chunk, got);
    if (text.size() > kScriptMaxBytes) {
      problem = "is over " + std::to_string(kScriptMaxBytes >> 20) + " MB, larger than a script can be";
      return false;
    }
  }
  if (std::ferror(in) != 0) {
    problem = platform::dataFileReadErrorText(errno);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zolbax-replay SCRIPT   (a file, or - for standard input)\n";
    return 2;
  }
  const std::string name = argv[1];
  std::string text, problem;
  bool ok;
  if (name == "-") {
    ok = readScript(stdin, text, problem);
  } else {
    // A directory, a device, a pipe or a giant file is refused before anything is read.
    const platform::DataFile file = platform::openDataFileAt(name.c_str(), kScriptMaxBytes);
    if (file.fault != platform::FileFault::None) {
      problem = platform::dataFileFaultText(file, "a script");
      ok = false;
    } else {
      ok = readScript(file.file, text, problem);
      std::fclose(file.file);
    }
  }
  if (!ok) {
    std::cerr << "zolbax-replay: cannot read script " << (name == "-" ? "from standard input" : name)
              << " (" << problem << ")\n";
    return 2;
  }
  return replay::run(text, std::filesystem::current_path().string(), std::cout, std::cerr);
}
