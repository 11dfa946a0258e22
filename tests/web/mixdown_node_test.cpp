// The mixer of our own built for WebAssembly, with the music decoder built from Debian's source
// (build-web/zolbax-mixdown.js under node), against the native one over Debian's libmodplug:
// the same music and samples give the same frames, byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing output shows up later as a
// wrong size or message.
std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ToolRun {
  int status = -1;
  std::string frames, err;
};

// Runs one tool through the shell from `directory`, where it looks for its data. The paths under
// `work` must be absolute, since they are opened after the `cd`. `arguments` goes in unquoted, so
// the shell splits "100 5:bell" into two arguments.
ToolRun mixdown(bool web, const fs::path& directory, const fs::path& work, const std::string& arguments) {
  const std::string tag = web ? "web" : "native";
  const fs::path out = work / (tag + ".raw"), err = work / (tag + ".err");
  const std::string tool = web ? std::string("'") + ZOLBAX_NODE + "' '" + ZOLBAX_WEB_DIR + "/zolbax-mixdown.js'"
                               : std::string("'") + ZOLBAX_NATIVE_MIXDOWN + "'";
  const std::string command = "cd '" + directory.string() + "' && " + tool + " '" + out.string() + "' " +
                              arguments + " 2> '" + err.string() + "'";
  const int raw = std::system(command.c_str());
  ToolRun run;
  // A shell that didn't exit normally gives -1, which matches neither the 0 nor the 2 the tests
  // expect.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.frames = readWhole(out);
  run.err = readWhole(err);
  return run;
}

// The process id keeps test processes running at once apart; leftovers under the same name are
// cleared first.
fs::path freshDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zolbax-mixdown-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(NodeMixdown, SameFramesAsTheNativeMixer) {
  const fs::path work = freshDirectory("frames");
  // The whole song (106.7 s) and into its second time.
  const std::string program =
      "4950000 0:click 3000:clone 3000:jump 44100:flip 44100:flip 44100:flip 44100:flip 44100:result "
      "100000:result 100000:result 100000:result 100000:result 100000:result 100000:result 100000:result "
      "100000:result 100000:result 100000:result 2000000:flip 4800000:click";
  const ToolRun native = mixdown(false, ZOLBAX_NATIVE_DIR, work, program);
  const ToolRun web = mixdown(true, ZOLBAX_WEB_DIR, work, program);
  ASSERT_EQ(native.status, 0) << native.err;
  ASSERT_EQ(web.status, 0) << web.err;
  // A frame is 4 bytes, so 4950000 frames make 19800000 bytes. Both sizes are asserted before the
  // loop below, which indexes both strings up to the native length.
  ASSERT_EQ(native.frames.size(), 4950000u * 4);
  ASSERT_EQ(web.frames.size(), native.frames.size());
  size_t at = 0;
  while (at < native.frames.size() && native.frames[at] == web.frames[at]) ++at;
  // Turns a byte offset into a frame: a first difference at byte 10 is reported as frame 2.
  EXPECT_EQ(at, native.frames.size()) << "first differing frame " << at / 4;
  fs::remove_all(work);
}

TEST(NodeMixdown, SameRefusals) {
  const fs::path work = freshDirectory("refusals");
  const fs::path empty = work / "empty";
  fs::create_directories(empty);
  struct Case {
    const char* name;
    bool withData;
    const char* arguments;
  };
  const Case cases[] = {
      {"no data folder", false, "100"},
      {"no frame count", true, "x"},
      {"unknown sample", true, "100 5:bell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun native = mixdown(false, c.withData ? fs::path(ZOLBAX_NATIVE_DIR) : empty, work, c.arguments);
    const ToolRun web = mixdown(true, c.withData ? fs::path(ZOLBAX_WEB_DIR) : empty, work, c.arguments);
    EXPECT_EQ(native.status, 2);
    EXPECT_EQ(web.status, 2);
    EXPECT_EQ(web.err, native.err);
    // Two empty messages would also be equal, and a shell error can end with 2 as well, so the
    // tool's own prefix has to be there.
    EXPECT_NE(native.err.find("zolbax-mixdown: "), std::string::npos);
  }
  fs::remove_all(work);
}

}  // namespace
