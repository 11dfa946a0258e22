// zolbax-replay SCRIPT   (SCRIPT is a file path, or - for standard input)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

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
    "  arrow N                   hold the Right-arrow key for N polls of the next pause\n"
    "  fail lock | heal lock     locking the back buffer fails / works again\n"
    "  readfail lost|other       the next mouse read fails\n"
    "  fail acquire | heal acquire   taking the mouse fails / works again\n"
    "  dump                      print the game's state\n"
    "  pages                     print the rules and information pages\n"
    "  screenshot PATH           write the screen as a PNG\n";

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
  std::ostringstream text;
  if (std::string(argv[1]) == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::cerr << "zolbax-replay: cannot read script " << argv[1] << "\n";
      return 2;
    }
    text << file.rdbuf();
  }
  return replay::run(text.str(), std::filesystem::current_path().string(), std::cout, std::cerr);
}
