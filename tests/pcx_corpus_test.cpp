// The picture fuzzer's kept corpus and its regression inputs, fed once to the decoder with
// the fuzzer's own checks: every input keeps the decoder's promises (nothing written outside
// the picture or the palette, sizes checked, short files refused, the same result twice).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "../fuzz/pcx_check.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzDir = fs::path(__FILE__).parent_path().parent_path() / "fuzz";

std::vector<uint8_t> readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every input of a folder through the checks; returns how many files it read.
size_t replayFolder(const fs::path& dir) {
  size_t files = 0;
  if (!fs::is_directory(dir)) return 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<uint8_t> bytes = readAll(entry.path());
    for (const pcxcheck::Outcome& outcome : pcxcheck::checkAll(bytes.data(), bytes.size())) {
      EXPECT_EQ(outcome.problem, "") << entry.path().filename();
    }
    ++files;
  }
  return files;
}

// fuzz/regressions holds the inputs of faults the fuzzer once found, if any.
TEST(PcxCorpus, EveryKeptInputKeepsTheDecodersPromises) {
  const size_t files = replayFolder(kFuzzDir / "corpus") + replayFolder(kFuzzDir / "regressions");
  EXPECT_GE(files, 20u) << "the kept corpus in " << kFuzzDir / "corpus" << " is missing";
}

}  // namespace
