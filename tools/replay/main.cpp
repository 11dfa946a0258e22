// zolbax-replay SCRIPT   (SCRIPT is a file path, or - for standard input)
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "replay.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zolbax-replay SCRIPT   (a file, or - for standard input)\n";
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
