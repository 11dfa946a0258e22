// The file a session is recorded into: refused at once when it is no regular file or one of the
// game's data files, and written in whole lines even when the disk fills up.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/record_file.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zolbax-record-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    std::ofstream(dir_ / "data" / "hand.pcx") << "the picture";
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(RecordFileTest, ATargetThatIsNoPlainNewFileIsRefusedAtOnceAndKeptWhole) {
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fs::create_symlink(dir_ / "data" / "hand.pcx", dir_ / "link.pcx");
  fs::create_hard_link(dir_ / "data" / "hand.pcx", dir_ / "hard.pcx");
  const std::string data = (dir_ / "data").string();
  struct Case { const char* name; std::string path; std::string problem; };
  const Case cases[] = {
      // A named pipe with no reader would hold the game before its window for good.
      {"a named pipe", pipe.string(), "it is not a regular file"},
      {"a device", "/dev/null", "it is not a regular file"},
      {"a directory", dir_.string(), "it is a directory"},
      {"a data file", (dir_ / "data" / "hand.pcx").string(), "it is the game's data file " + data + "/hand.pcx"},
      {"a link to a data file", (dir_ / "link.pcx").string(), "it is the game's data file " + data + "/hand.pcx"},
      {"a second name of a data file", (dir_ / "hard.pcx").string(), "it is the game's data file " + data + "/hand.pcx"},
      {"a folder that is not there", (dir_ / "none" / "game.txt").string(), "No such file or directory"},
  };
  for (const Case& c : cases) {
    platform::RecordFile file;
    EXPECT_EQ(file.open(c.path, {data}), c.problem) << c.name;
    EXPECT_FALSE(file.isOpen()) << c.name;
  }
  EXPECT_EQ(contents(dir_ / "data" / "hand.pcx"), "the picture") << "the picture is untouched";
}

TEST_F(RecordFileTest, ANewOrOldPlainFileIsEmptiedAndWritten) {
  std::ofstream(dir_ / "old.txt") << "a recording from before, much longer than the new one\n";
  for (const char* name : {"new.txt", "old.txt"}) {
    platform::RecordFile file;
    ASSERT_EQ(file.open((dir_ / name).string(), {(dir_ / "data").string()}), "") << name;
    EXPECT_TRUE(file.append("step\n"));
    EXPECT_TRUE(file.append("tick\ndump\n"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(contents(dir_ / name), "step\ntick\ndump\n") << name;
  }
}

// A write that fails half-way (here the process may write only 4 kB) leaves the file ending
// with the last whole line, and nothing is written after it.
TEST_F(RecordFileTest, AFailedWriteLeavesWholeLines) {
  const fs::path target = dir_ / "cut.txt";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    platform::RecordFile file;
    if (!file.open(target.string(), {}).empty()) ::_exit(10);
    const std::string lines = "mouse 12 -3\nadvance 26\nstep\n";  // 28 bytes: 4096 is no multiple
    int appended = 0;
    while (file.append(lines)) ++appended;
    if (file.error() != EFBIG) ::_exit(11);
    if (file.append("step\n")) ::_exit(12);  // nothing after a failure
    if (file.close()) ::_exit(13);           // the failure stands
    ::_exit(appended == 4096 / 28 ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const std::string text = contents(target);
  EXPECT_EQ(text.size(), (4096 / 28) * 28u);
  EXPECT_EQ(text.back(), '\n');
}

}  // namespace
