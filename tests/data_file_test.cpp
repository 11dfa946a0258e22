// Opening a data file: only a regular file no larger than the caller's cap is opened; anything
// else is refused at once (a named pipe with no writer must not block) with a text that says
// what the file is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/data_file.h"

namespace {

namespace fs = std::filesystem;

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zolbax-data-file-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A file of `size` bytes (sparse: nothing is written).
  std::string sized(const char* name, uint64_t size) {
    const std::string path = (dir_ / name).string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    EXPECT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(size)), 0);
    std::fclose(f);
    return path;
  }
  fs::path dir_;
};

TEST_F(DataFiles, OnlyRegularFilesWithinTheCapAreOpened) {
  const std::string pipe = (dir_ / "pipe").string();
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const std::string toZero = (dir_ / "zero").string();
  fs::create_symlink("/dev/zero", toZero);
  const std::string toFile = (dir_ / "link").string();
  fs::create_symlink(sized("exact", 1000), toFile);

  struct Case {
    const char* name;
    std::string path;
    platform::FileFault fault;
    const char* text;
  };
  const Case cases[] = {
      {"a file of exactly the cap", (dir_ / "exact").string(), platform::FileFault::None, ""},
      {"a link to such a file", toFile, platform::FileFault::None, ""},
      {"one byte more than the cap", sized("over", 1001), platform::FileFault::TooLarge,
       "is 1001 bytes, larger than a picture can be"},
      {"a sparse 4 GB file", sized("sparse", 4ull << 30), platform::FileFault::TooLarge,
       "is 4 GB, larger than a picture can be"},
      {"a file of one and a half megabytes", sized("mb", 3ull << 19), platform::FileFault::TooLarge,
       "is 1.5 MB, larger than a picture can be"},
      {"a missing file", (dir_ / "missing").string(), platform::FileFault::Missing,
       "cannot be opened: No such file or directory"},
      {"a directory", (dir_ / "folder").string(), platform::FileFault::Directory, "is a directory"},
      {"a named pipe without a writer", pipe, platform::FileFault::NotRegular, "is not a regular file"},
      {"a link to /dev/zero", toZero, platform::FileFault::NotRegular, "is not a regular file"},
  };
  for (const Case& c : cases) {
    const platform::DataFile file = platform::openDataFileAt(c.path.c_str(), 1000);
    EXPECT_EQ(file.fault, c.fault) << c.name;
    EXPECT_EQ(file.file != nullptr, c.fault == platform::FileFault::None) << c.name;
    EXPECT_STREQ(platform::dataFileFaultText(file, "a picture"), c.text) << c.name;
    if (file.file != nullptr) {
      // Reads block as usual once the file is known to be a regular one.
      char byte;
      EXPECT_EQ(std::fread(&byte, 1, 1, file.file), 1u) << c.name;
      std::fclose(file.file);
    }
  }
}

}  // namespace
