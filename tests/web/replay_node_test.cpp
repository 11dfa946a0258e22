// The replay tool built for WebAssembly (build-web/zolbax-replay.js, run by node) against the
// native one: the same script gives the same standard output and standard error, byte for
// byte, the same exit status, and screenshots with the same pixels (their bytes differ: the
// web build has its own PNG encoder). Every golden scenario, then the ways a run is refused.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeWhole(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs one of the two tools from `directory` with `argument`, standard input from `input`.
ToolRun runTool(bool web, const fs::path& directory, const std::string& argument, const fs::path& work,
            const std::string& input = "") {
  const std::string tag = web ? "web" : "native";
  const fs::path in = work / (tag + ".in"), out = work / (tag + ".out"), err = work / (tag + ".err");
  writeWhole(in, input);
  const std::string tool = web ? quoted(ZOLBAX_NODE) + " " + quoted(ZOLBAX_WEB_DIR "/zolbax-replay.js")
                               : quoted(ZOLBAX_NATIVE_REPLAY);
  const std::string command = "cd " + quoted(directory.string()) + " && " + tool + " " + argument +
                              " < " + quoted(in.string()) + " > " + quoted(out.string()) + " 2> " +
                              quoted(err.string());
  const int raw = std::system(command.c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = readWhole(out);
  run.err = readWhole(err);
  return run;
}

// Where two texts first differ, as the line numbers and the two lines.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ga = static_cast<bool>(std::getline(sa, la)), gb = static_cast<bool>(std::getline(sb, lb));
    if (!ga && !gb) return "the same lines, different line ends";
    if (!ga || !gb || la != lb) {
      return "line " + std::to_string(line) + ":\n native: " + (ga ? la.substr(0, 600) : "(none)") +
             "\n web:    " + (gb ? lb.substr(0, 600) : "(none)");
    }
  }
}

void expectSameText(const char* what, const std::string& native, const std::string& web) {
  if (native != web) ADD_FAILURE() << what << " differs at " << firstDifference(native, web);
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool load(const fs::path& path, Picture& out, std::string& message) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    message = path.string() + ": " + image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    message = path.string() + ": " + image.message;
    return false;
  }
  return true;
}

std::vector<std::string> filesIn(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

fs::path freshDirectory(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zolbax-web-" + std::to_string(::getpid()) + "-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> scenarioNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(ZOLBAX_GOLDEN_DIR) / "scenarios")) {
    if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class NodeGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(NodeGolden, SameOutputAndScreenshotPixelsAsTheNativeTool) {
  const std::string name = GetParam();
  const fs::path work = freshDirectory(name);
  const std::string script = readWhole(fs::path(ZOLBAX_GOLDEN_DIR) / "scenarios" / (name + ".txt"));
  auto scriptFor = [&](const std::string& tag) {
    std::string s = script;
    const std::string shots = (work / (tag + "-shots")).string();
    for (size_t at; (at = s.find("@SHOTS@")) != std::string::npos;) s.replace(at, 7, shots);
    const fs::path path = work / (tag + ".txt");
    writeWhole(path, s);
    return path;
  };
  // As the golden test runs them: every flip checked against its changed region.
  setenv("ZOLBAX_CHECK_REGION", "1", 1);
  const ToolRun native = runTool(false, ZOLBAX_NATIVE_DIR, quoted(scriptFor("native").string()), work);
  const ToolRun web = runTool(true, ZOLBAX_WEB_DIR, quoted(scriptFor("web").string()), work);
  unsetenv("ZOLBAX_CHECK_REGION");

  ASSERT_EQ(native.status, 0) << native.err;
  EXPECT_EQ(web.status, native.status) << web.err;
  ASSERT_FALSE(native.out.empty());
  expectSameText("standard output", native.out, web.out);
  expectSameText("standard error", native.err, web.err);

  const std::vector<std::string> shots = filesIn(work / "native-shots");
  ASSERT_FALSE(shots.empty()) << "the scenario takes screenshots";
  ASSERT_EQ(filesIn(work / "web-shots"), shots);
  for (const std::string& shot : shots) {
    Picture a, b;
    std::string message;
    ASSERT_TRUE(load(work / "native-shots" / shot, a, message)) << message;
    ASSERT_TRUE(load(work / "web-shots" / shot, b, message)) << message;
    ASSERT_EQ(a.width, b.width) << shot;
    ASSERT_EQ(a.height, b.height) << shot;
    const auto diff = std::mismatch(a.rgb.begin(), a.rgb.end(), b.rgb.begin());
    if (diff.first != a.rgb.end()) {
      const long at = static_cast<long>(diff.first - a.rgb.begin()) / 3;
      FAIL() << shot << ": first differing pixel at " << at % a.width << "," << at / a.width
             << " (keeping " << work << ")";
    }
  }
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, NodeGolden, ::testing::ValuesIn(scenarioNames()),
                         [](const ::testing::TestParamInfo<std::string>& p) { return p.param; });

// Runs that end early or are refused: the same status, output and message from both tools.
struct Refusal {
  const char* name;
  const char* script;    // written to script.txt in the run's folder
  const char* argument;  // what the tool is given; SCRIPT stands for script.txt's path
  bool withData;         // the run's folder holds the forged data/ (a link to it)
  bool scriptOnInput;    // the script also goes to standard input
  int status;            // the status both must end with
};

const Refusal kRefusals[] = {
    {"malformed_line", "tick\nclick 10\ndump\n", "SCRIPT", true, false, 2},
    {"setup_after_step", "tick\nlayout 555\n", "SCRIPT", true, false, 2},
    {"unknown_command", "tick\nfly away\n", "SCRIPT", true, false, 2},
    {"missing_script", "", "no-such-script.txt", true, false, 2},
    {"script_is_a_folder", "", ".", true, false, 2},
    {"no_data_folder", "tick\ndump\n", "SCRIPT", false, false, 1},
    {"refused_option", "option --level nine\ntick\n", "SCRIPT", true, false, 2},
    {"help", "", "--help", true, false, 0},
    {"no_argument", "", "", true, false, 2},
    {"standard_input", "tick\ndump\nescape\nstep\n", "-", true, true, 0},
    {"screenshot_unwritable", "tick\nscreenshot /proc/zolbax/shot.png\ndump\n", "SCRIPT", true, false, 0},
    // Nobody waits on port 1: the guest joins again and again for wait-net's 10 s, then ends.
    {"join_nobody_there", "option --join 127.0.0.1:1\nstep\nwait-net 0\ndump\n", "SCRIPT", true, false, 3},
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class NodeRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(NodeRefusal, SameStatusOutputAndMessage) {
  const Refusal& c = GetParam();
  const fs::path work = freshDirectory(std::string("refusal-") + c.name);
  const fs::path folder = work / "run";
  fs::create_directories(folder);
  if (c.withData) fs::create_directory_symlink(fs::path(ZOLBAX_NATIVE_DIR) / "data", folder / "data");
  writeWhole(folder / "script.txt", c.script);
  std::string argument = c.argument;
  if (const size_t at = argument.find("SCRIPT"); at != std::string::npos) {
    argument.replace(at, 6, quoted((folder / "script.txt").string()));
  }
  const std::string input = c.scriptOnInput ? c.script : "";
  const ToolRun native = runTool(false, folder, argument, work, input);
  const ToolRun web = runTool(true, folder, argument, work, input);
  EXPECT_EQ(native.status, c.status) << native.err;
  EXPECT_EQ(web.status, c.status) << web.err;
  expectSameText("standard output", native.out, web.out);
  expectSameText("standard error", native.err, web.err);
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

// Under node the tool can only join a network game (node's WebSocket only connects): hosting is
// refused with one line, however the option is written; the native tool hosts.
class NodeHosting : public ::testing::TestWithParam<const char*> {};

TEST_P(NodeHosting, IsRefusedWithOneLine) {
  const std::string option = GetParam();
  const fs::path work = freshDirectory("hosting-" + std::to_string(std::hash<std::string>{}(option)));
  const fs::path folder = work / "run";
  fs::create_directories(folder);
  fs::create_directory_symlink(fs::path(ZOLBAX_NATIVE_DIR) / "data", folder / "data");
  writeWhole(folder / "script.txt", "option " + option + "\ntick\ndump\n");
  const ToolRun web = runTool(true, folder, quoted((folder / "script.txt").string()), work);
  EXPECT_EQ(web.status, 2);
  EXPECT_EQ(web.err.substr(0, web.err.find('\n')),
            "zolbax: --host is not possible here (a browser or node can only join): a desktop game "
            "hosts, use --join HOST:PORT");
  EXPECT_EQ(web.out.find("{\"tick\""), std::string::npos) << "no tick ran: " << web.out;
  EXPECT_NE(web.out.find("\"exit\":2"), std::string::npos) << web.out;
  fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Options, NodeHosting, ::testing::Values("--host", "--host 7411", "--host=7411"));

}  // namespace
