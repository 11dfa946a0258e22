// zolbax-replay SCRIPT   (SCRIPT is a file path, or - for standard input)
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/data_file.h"
#include "replay.h"

namespace {

constexpr const char* kUsage =
    "Usage: zolbax-replay SCRIPT   (a file, or - for standard input)\n"
    "       zolbax-replay --help\n"
    "Runs the game without a window, driven by SCRIPT, from a directory that holds data/.\n"
    "Prints one JSON object per line. Status: 0 when the script ran to its end, the game's\n"
    "own status when it ended, 2 for an unreadable or malformed script.\n"
    "\n"
    "One command per line; blank lines and lines starting with # are ignored.\n"
    "\n"
    "Set-up, before the first step:\n"
    "  layout 565|555|other      the display's pixel layout\n"
    "  pitch N                   the back buffer's row pitch in bytes (even, 2048 or more)\n"
    "  clock N                   the clock's starting value\n"
    "  sound-version X           the version the sound layer reports\n"
    "  fail window | display-create | display-cooperative | display-mode |\n"
    "       display-primary | display-backbuffer | input-create | input-device |\n"
    "       input-format | input-cooperative | input-acquire\n"
    "                            that start-up step fails\n"
    "  fail sound-init CODE      starting the sound fails with error CODE\n"
    "  option WORD...            as if the words were on the game's command line\n"
    "                            (e.g. option --level 3, option --lang en)\n"
    "\n"
    "At any time:\n"
    "  advance MS                move the clock on; nothing runs\n"
    "  step                      one pass of the main loop (the first runs start-up)\n"
    "  tick | ticks N            advance 26, then step (N times)\n"
    "  mouse DX DY               add to the movement the next mouse read returns\n"
    "  moveto X Y                move the hand to X, Y with the next read\n"
    "  left down|up, right down|up   the buttons as the reads return them\n"
    "  click X Y                 moveto X Y, left down, tick, left up, tick\n"
    "  escape                    press Escape\n"
    "  key NAME                  press a key: escape, return, backspace, space, f1..f12,\n"
    "                            a..z, 0..9, alt+NAME\n"
    "  arrow N                   hold the Right-arrow key for N polls of the next pause\n"
    "  fail lock | heal lock     locking the back buffer fails / works again\n"
    "  readfail lost|other       the next mouse read fails\n"
    "  fail acquire | heal acquire   taking the mouse fails / works again\n"
    "  dump                      print the game's state\n"
    "  pages                     print the rules and information pages\n"
    "  screenshot PATH           write the screen as a PNG\n";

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
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << kUsage;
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
