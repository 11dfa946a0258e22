// The replay tool's contract: script checking, the state line, the final line, screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "support/fixture.h"

namespace {

using testsupport::replay;

// Feeds short scripts to the replay and checks what comes back: the exit status, the lines on
// standard output and the text on standard error. Most tests go through the support function
// replay, whose result holds status, lines and err; two start the tool itself through the shell,
// to cover files, pipes, redirection and usage. In a run that prints, each dump or pages command
// adds one line in script order and a final line with the exit value closes the output, so the
// expected line count is the dumps and pages plus one. The tests share no state in memory, but
// several use fixed folder names under the temporary directory.
std::string fixtureDir() { return testsupport::makeFixtureData(); }

// A null exit value means the script ran out while the game was still running; a number means the
// game ended by itself. The process status is 0 in both this test and the next, so only the final
// line tells the two apart. The comment and the empty line must be skipped without an error.
TEST(ReplayScript, ScriptRunningOutShutsDownWithExitNull) {
  const auto run = replay("# a comment\n\nticks 3\n", fixtureDir());
  EXPECT_EQ(run.status, 0);
  // The count is asserted, not merely expected, because the next line indexes lines[0] and must
  // not run on an empty vector.
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0], R"({"exit":null,"stdout":[],"debug":[],"messageBoxes":[]})");
}

// The dump after escape is the probe: had the run gone on, it would have printed a state line and
// the count would be 2 instead of 1.
TEST(ReplayScript, EscapeEndsTheRunAndTheRestIsNotRead) {
  const auto run = replay("tick\nescape\nstep\ndump\n", fixtureDir());
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0], R"({"exit":0,"stdout":[],"debug":[],"messageBoxes":[]})");
}

// A start-up that fails in this way is still a normal end: status 0 and exit 0, with the reason
// only in the debug array. The step and the dump that follow must print nothing, which the count
// of one line shows.
TEST(ReplayScript, FailedStartUpReportsItsDebugText) {
  const auto run = replay("fail display-cooperative\nstep\ndump\n", fixtureDir());
  EXPECT_EQ(run.status, 0);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0],
            R"({"exit":0,"stdout":[],"debug":["Couldn't set cooperative level.\n"],"messageBoxes":[]})");
}

TEST(ReplayScript, MissingPictureEndsWithStatusOne) {
  // The folder has to exist and hold nothing, so that the run fails on the first picture it looks
  // for and not on the folder. create_directories accepts one left by an earlier run.
  const auto empty = std::filesystem::temp_directory_path() / "zolbax-no-data";
  std::filesystem::create_directories(empty);
  const auto run = replay("step\n", empty.string());
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.lines.size(), 1u);
  // Calling rfind with position 0 tests only the start of the string, so this means "begins with".
  // The rest of the final line is left open here; the missing file's name is looked for on
  // standard error instead.
  EXPECT_EQ(run.lines[0].rfind(R"({"exit":1,)", 0), 0u) << run.lines[0];
  EXPECT_NE(run.err.find("pix.pcx"), std::string::npos) << run.err;
}

// Pins the state line as a format that others can parse: adding, renaming, dropping or reordering
// a key makes this fail, and the list must then be changed along with the writer.
TEST(ReplayState, DumpHasExactlyTheContractKeys) {
  const auto run = replay("clock 5000\nstep\ndump\n", fixtureDir());
  ASSERT_GE(run.lines.size(), 1u);
  const std::string& line = run.lines[0];
  std::vector<std::string> keys;
  // Matches a quoted run of letters only when a colon follows, so string values such as "de" or
  // "000000", which are followed by a comma or bracket, are not taken for keys. A key with a digit
  // or underscore in it would not be collected.
  const std::regex key(R"re("([A-Za-z]+)":)re");
  for (auto it = std::sregex_iterator(line.begin(), line.end(), key); it != std::sregex_iterator(); ++it) {
    keys.push_back((*it)[1]);
  }
  const std::vector<std::string> expected = {
      "tick", "clock", "cursorX", "cursorY", "clickPending", "leftHeld", "rightButtonDown",
      "colourDepth", "gameRunning", "gameOver", "currentPlayer", "opponentMode", "turnDone",
      "quitRequested", "screenDrawn", "boardCols", "boardRows", "boardLeft", "boardTop",
      "owners", "marks", "selected", "selectionActive", "selectedCol", "selectedRow",
      "marksShown", "pieces", "wins", "levels", "grows", "flips", "flipsActive",
      "jumpInFlight", "jump", "scrollLine", "scrollCol", "penX", "penY", "lineDone",
      "blinkCount", "rulesShown", "ballLit", "rng", "sounds", "music", "level", "language",
      "movesPlayed", "net", "netApplied"};
  EXPECT_EQ(keys, expected);
  // The clock set by the script still reads 5000 after the first step, although that step counted
  // as tick 1. The cursor starts in the middle of the 1024 by 768 screen, 512 and 384.
  EXPECT_NE(line.find(R"("tick":1,"clock":5000,"cursorX":512,"cursorY":384)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("colourDepth":16)"), std::string::npos);
  EXPECT_NE(line.find(R"("boardCols":6,"boardRows":6,"boardLeft":405,"boardTop":195)"), std::string::npos);
  EXPECT_NE(line.find(R"("owners":["000000","000000","000000","000000","000000","000000"])"), std::string::npos);
  EXPECT_NE(line.find(R"("levels":[[13,2,2],[0,0,6]])"), std::string::npos);
  EXPECT_NE(line.find(R"("rng":1)"), std::string::npos);
  // The closing brace is part of the text searched for, so this also proves that netApplied is the
  // last key on the line.
  EXPECT_NE(line.find(R"("level":1,"language":"de","movesPlayed":0,"net":"off","netApplied":0})"),
            std::string::npos)
      << line;
}

TEST(ReplayState, ClockMovesOnlyWhenTheScriptMovesIt) {
  struct Case { const char* script; const char* expect; };
  // The clock starts at 100000 and a tick moves it by 26: after the first step, four ticks give
  // 100000 + 4 * 26 = 100104 and tick 5. An arrow 7 adds its 7 only when a tick runs: 100000 + 26
  // + 7 = 100033. With advance 1 and a step no new tick is due, so the 7 is not added and the
  // clock reads 100001. The same holds for advance 25, one short of a tick, where the second step
  // leaves the count at 1.
  const Case cases[] = {
      {"step\ndump\n", R"("tick":1,"clock":100000,)"},
      {"step\nadvance 25\nstep\ndump\n", R"("tick":1,"clock":100025,)"},
      {"step\nticks 4\ndump\n", R"("tick":5,"clock":100104,)"},
      {"step\narrow 7\ntick\ndump\n", R"("tick":2,"clock":100033,)"},
      {"step\narrow 7\nadvance 1\nstep\ndump\n", R"("tick":1,"clock":100001,)"},
      {"layout 555\nstep\ndump\n", R"("tick":1,"clock":100000,)"},
  };
  for (const Case& c : cases) {
    const auto run = replay(c.script, fixtureDir());
    ASSERT_GE(run.lines.size(), 1u) << c.script;
    EXPECT_NE(run.lines[0].find(c.expect), std::string::npos) << c.script << "\n" << run.lines[0];
  }
}

TEST(ReplayState, MouseCommandsMoveTheCursorAndClick) {
  // Each change is followed by a tick before its dump, because the game takes in the mouse when a
  // frame runs. The last click has no tick after it, yet its dump must already show the new
  // position. The five dumps land in lines[0] to lines[4] in this order.
  const auto run = replay("step\nmoveto 100 700\ntick\ndump\nmouse 5000 5000\ntick\ndump\n"
                          "left down\ntick\ndump\nleft up\ntick\ndump\nclick 20 30\ndump\n",
                          fixtureDir());
  ASSERT_GE(run.lines.size(), 5u);
  EXPECT_NE(run.lines[0].find(R"("cursorX":100,"cursorY":700,"clickPending":0,"leftHeld":0)"), std::string::npos);
  // The movement is relative: 100 + 5000 and 700 + 5000 both lie beyond the screen, so the cursor
  // stops at its largest position, 1014 and 758.
  EXPECT_NE(run.lines[1].find(R"("cursorX":1014,"cursorY":758,)"), std::string::npos) << "clamped";
  EXPECT_NE(run.lines[2].find(R"("leftHeld":1)"), std::string::npos);
  // The click is seen inside the tick and forgotten at the end of the frame step.
  EXPECT_NE(run.lines[3].find(R"("clickPending":0,"leftHeld":0)"), std::string::npos);
  EXPECT_NE(run.lines[4].find(R"("cursorX":20,"cursorY":30,)"), std::string::npos);
}

TEST(ReplayScreenshot, WritesTheBackBufferAsAnRgbPng) {
  const auto dir = std::filesystem::temp_directory_path() / "zolbax-shot-test";
  // A picture or folder left by an earlier run would let the test pass without the tool writing
  // anything, so the whole tree goes first. Neither the folder nor its child "deep" exists when
  // the tool starts.
  std::filesystem::remove_all(dir);
  const auto path = dir / "deep" / "start.png";
  const auto run = replay("step\nscreenshot " + path.string() + "\n", fixtureDir());
  EXPECT_EQ(run.status, 0) << run.err;
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  ASSERT_NE(f, nullptr) << "missing folders are made";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  // Reads only up to the image data, which is enough for the size, colour type and depth checked
  // below. The picture must be 8-bit RGB although the screen itself is 16 bits deep, so the tool
  // has to convert the pixels.
  png_read_info(png, info);
  EXPECT_EQ(png_get_image_width(png, info), 1024u);
  EXPECT_EQ(png_get_image_height(png, info), 768u);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
}

// A screenshot that can't be written is one line on standard error naming the file and the
// reason, and the run goes on. A drawn screen makes a picture larger than the stream's buffer,
// so the write fails inside libpng, which jumps out of the writer: nothing it held may leak
// (the sanitizer build checks). A blank one fits the buffer and fails only when it is flushed.
TEST(ReplayScreenshot, AFailedWriteIsOneLineAndTheRunGoesOn) {
  struct Case { const char* name; const char* script; const char* reason; };
  // On Linux /dev/full opens like a normal file and fails every write for lack of space, which
  // gives a failure after a successful open. The reasons differ because libpng reports its own
  // text in the first case, while the second carries the system's text for the error.
  const Case cases[] = {
      {"drawn screen, failing inside libpng", "ticks 2\nscreenshot /dev/full\ndump\n", "Write Error"},
      {"blank screen, failing when flushed", "screenshot /dev/full\nstep\ndump\n", "No space left on device"},
  };
  for (const Case& c : cases) {
    const auto run = replay(c.script);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.err, std::string("zolbax-replay: cannot write /dev/full: ") + c.reason + "\n") << c.name;
    ASSERT_EQ(run.lines.size(), 2u) << c.name << ": the dump after it and the final line";
    // The state line must still be first on standard output: the failed screenshot leaves no trace
    // there, only on standard error.
    EXPECT_EQ(run.lines[0].rfind("{\"tick\":", 0), 0u) << c.name;
  }
}

}  // namespace

namespace {

// Movements at the ends of the 32-bit range, alone and piled up, and positions far off the
// screen: the cursor stops at its edges (0..1014, 0..758) instead of wrapping round. The
// sanitizer build runs this under UndefinedBehaviorSanitizer, which stops at any overflow.
TEST(ReplayMouse, ExtremeMovementsKeepTheCursorOnTheScreen) {
  struct Case { const char* name; const char* commands; int x, y; };
  // Movements between two reads are summed before the cursor is clamped, and the sum needs more
  // than 32 bits. From 512, the opposite extremes add up to 0 and leave 512; clamping after each
  // one would go to 1014 and then to 0. Two smallest movements give -4294967296, which would wrap
  // to 0 in 32 bits and leave the cursor at 512 instead of the left edge. The two edge cases tick
  // in between, so that the second movement starts from the edge itself.
  const Case cases[] = {
      {"the largest movement right", "mouse 2147483647 0\n", 1014, 384},
      {"the largest movement left and up", "mouse -2147483648 -2147483648\n", 0, 0},
      {"two largest movements piled up", "mouse 2147483647 2147483647\nmouse 2147483647 2147483647\n", 1014, 758},
      {"two smallest movements piled up", "mouse -2147483648 0\nmouse -2147483648 -1\n", 0, 383},
      {"opposite extremes cancel", "mouse 2147483647 0\nmouse -2147483647 0\n", 512, 384},
      {"from the right edge, right again", "mouse 5000 0\ntick\nmouse 2147483647 0\n", 1014, 384},
      {"from the left edge, left again", "mouse -5000 0\ntick\nmouse -2147483648 0\n", 0, 384},
      {"a position far right and above", "moveto 2147483647 -2147483648\n", 1014, 0},
      {"a position far left and below", "moveto -2147483648 2147483647\n", 0, 758},
      {"a click far off the screen", "click 2147483647 2147483647\n", 1014, 758},
  };
  for (const Case& c : cases) {
    const auto run = testsupport::replay(std::string("step\n") + c.commands + "tick\ndump\n");
    ASSERT_GE(run.lines.size(), 1u) << c.name << ": " << run.err;
    // The comma after each number ends it, so that a wanted 38 could not be satisfied by 384.
    const std::string want = "\"cursorX\":" + std::to_string(c.x) + ",\"cursorY\":" + std::to_string(c.y) + ",";
    EXPECT_NE(run.lines[0].find(want), std::string::npos) << c.name << ": " << run.lines[0].substr(0, 120);
  }
}

// Reads see the buttons as they are, not as they were between reads: a press and a release
// that both fall between two reads give no click.
TEST(ReplayMouse, PressAndReleaseBetweenTwoReadsGiveNoClick) {
  // The second half is the counterpart: with a tick between press and release each is seen by a
  // read of its own, and the click sounds. Without it, a replay that never clicked at all would
  // pass the first half.
  const auto run = testsupport::replay("step\nleft down\nleft up\ntick\ndump\nleft down\ntick\nleft up\ntick\ndump\n");
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_NE(run.lines[0].find(R"("leftHeld":0)"), std::string::npos) << run.lines[0];
  EXPECT_NE(run.lines[0].find(R"("sounds":[])"), std::string::npos) << run.lines[0];
  EXPECT_NE(run.lines[1].find(R"("sounds":["click"])"), std::string::npos) << run.lines[1];
}

}  // namespace

namespace {

// A malformed line anywhere: exit status 2, one line on standard error that names the line,
// and nothing at all on standard output, however bad the line and wherever it stands.
TEST(ReplayScript, EveryKindOfMalformedLineIsRefusedByItsNumber) {
  struct Case { const char* name; std::string script; int line; };
  std::string late;
  for (int i = 0; i < 500; ++i) late += "tick\n";
  late += "dump\nbogus\n";
  // Several cases sit just past a limit: 4294967296 is 2^32, 2147483648 is 2^31, and a pitch of
  // 1024 bytes is less than the 2048 that a row of 1024 pixels takes at 16 bits. Set-up commands
  // are refused after anything that runs a frame, be it step, tick, ticks or click. The script
  // with a zero byte is built with its length, 11, because a plain literal would end at that byte.
  const Case cases[] = {
      {"unknown command", "step\nfly 3\n", 2},
      {"missing number", "tick\nmouse 3\n", 2},
      {"not a number", "ticks x\n", 1},
      {"odd pitch", "pitch 2049\nstep\n", 1},
      {"narrow pitch", "pitch 1024\n", 1},
      {"clock beyond 32 bits", "clock 4294967296\n", 1},
      {"set-up after the first step", "step\n# fine\n\nlayout 555\n", 4},
      {"unknown failure", "fail everything\n", 1},
      {"bad layout", "layout 444\n", 1},
      {"button without state", "left\n", 1},
      {"sound version not a number", "sound-version three\n", 1},
      {"too many numbers", "mouse 1 2 3\n", 1},
      {"an argument to a bare command", "step\ntick 5\n", 2},
      {"a number with letters after it", "ticks 5x\n", 1},
      {"a number beyond 64 bits", "advance 99999999999999999999999\n", 1},
      {"a count below zero", "ticks -1\n", 1},
      {"a count beyond 32 bits", "ticks 2147483648\n", 1},
      {"a sign without digits", "clock +\n", 1},
      {"moving the clock back", "advance -5\n", 1},
      {"a click without its second coordinate", "click 10\n", 1},
      {"set-up after a click", "click 1 2\npitch 4096\n", 2},
      {"set-up after ticks", "ticks 2\nsound-version 3.2\n", 2},
      {"a sound failure without its code", "fail sound-init\n", 1},
      {"a sound failure with two codes", "fail sound-init 3 4\n", 1},
      {"healing what can't be healed", "heal window\n", 1},
      {"a failure with a word too many", "fail lock now\n", 1},
      {"a screenshot without a path", "step\nscreenshot\n", 2},
      {"an unknown kind of read failure", "readfail maybe\n", 1},
      {"a button in a third state", "right sideways\n", 1},
      {"a version with two points", "sound-version 3.2.1\n", 1},
      {"a layout in words", "layout five-six-five\n", 1},
      {"a comment after a command", "tick # then stop\n", 1},
      {"a zero byte inside a command", std::string("step\nti\0ck\n", 11), 2},
      {"bytes that are no text", "\x01\xff\xfe\x80 \x7f\n", 1},
      {"a line of a hundred thousand letters", std::string(100000, 'x') + "\n", 1},
      {"Windows line ends", "step\r\n# fine\r\nfly\r\n", 3},
      {"the last line without its line end", "step\ntick\nfly", 3},
      {"far down a long script", late, 502},
      {"option without words", "option\n", 1},
      {"option after the first step", "tick\noption --lang en\n", 2},
  };
  for (const Case& c : cases) {
    const auto run = replay(c.script, testsupport::startDirectory());
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_TRUE(run.lines.empty()) << c.name << ": nothing runs, nothing is printed";
    EXPECT_EQ(run.err.rfind("zolbax-replay: line " + std::to_string(c.line) + ": ", 0), 0u)
        << c.name << ": " << run.err.substr(0, 200);
    // Exactly one line end means the message is complete and stays on one line, even when the
    // offending line is huge or holds unprintable bytes.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name;
  }
}

// The same through the tool itself: a script file or standard input, a script that is not
// there, and scripts that are not regular readable files of a sane size, which are refused at
// once, before anything is read from them (a named pipe with no writer would wait for good).
TEST(ReplayScript, TheToolPrintsNothingForAMalformedScript) {
  const auto dir = std::filesystem::temp_directory_path() / "zolbax-replay-malformed";
  std::filesystem::create_directories(dir);
  {
    std::FILE* f = std::fopen((dir / "bad.txt").string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("step\nticks 3\nmouse 1 two\n", f);
    std::fclose(f);
  }
  const auto pipe = dir / "pipe.txt";
  // mkfifo fails when the name already exists, so a pipe left by an interrupted run has to go
  // first.
  std::filesystem::remove(pipe);
  ASSERT_EQ(::mkfifo(pipe.string().c_str(), 0600), 0);
  const auto giant = dir / "giant.txt";  // sparse: 17 MB of zero bytes, no line end
  {
    std::FILE* f = std::fopen(giant.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // Extending the file by its length alone gives 17 * 1048576 bytes that read as zero without
    // being written. With no line end in it, the file is one line far above the 65536 limit.
    ASSERT_EQ(::ftruncate(::fileno(f), 17 << 20), 0);
    std::fclose(f);
  }
  struct Case { const char* name; std::string arguments; std::string err; };
  const std::string refused = "zolbax-replay: cannot read script ";
  // Each expected text is the start of the message. On Linux /proc/self/mem counts as a regular
  // file and opens, but reading from its beginning fails, so it reaches the read error that no
  // ordinary file gives easily. Endless input can only be answered if reading stops once the line
  // is too long, without waiting for its end.
  const Case cases[] = {
      {"a script file", "'" + (dir / "bad.txt").string() + "'", "zolbax-replay: line 3: "},
      {"standard input", "- < '" + (dir / "bad.txt").string() + "'", "zolbax-replay: line 3: "},
      {"no such script", "'" + (dir / "missing.txt").string() + "'",
       refused + (dir / "missing.txt").string() + " (cannot be opened: No such file or directory)"},
      {"a directory", "'" + dir.string() + "'", refused + dir.string() + " (is a directory)"},
      {"a device", "/dev/zero", refused + "/dev/zero (is not a regular file)"},
      {"a named pipe", "'" + pipe.string() + "'", refused + pipe.string() + " (is not a regular file)"},
      {"a file that can't be read", "/proc/self/mem",
       refused + "/proc/self/mem (cannot be read: Input/output error)"},
      {"a giant file of one line", "'" + giant.string() + "'",
       "zolbax-replay: line 1: is longer than 65536 characters"},
      {"endless standard input without line ends", "- < /dev/zero",
       "zolbax-replay: line 1: is longer than 65536 characters"},
  };
  for (const Case& c : cases) {
    const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
    // ZOLBAX_REPLAY is a string literal from the build and joins its neighbours when compiled.
    // timeout ends a hanging tool after 20 seconds with a status of its own, 124, so a hang shows
    // up as a failed status check and doesn't block the test run. The single quotes keep paths
    // with spaces whole.
    const std::string command = "cd '" + testsupport::startDirectory() + "' && timeout 20 '" ZOLBAX_REPLAY "' " +
                                c.arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // system returns a wait status, not the exit code: WEXITSTATUS has a meaning only when
    // WIFEXITED holds, hence the assertion before it.
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.name;
    // The shell empties both output files at the start of each case, so nothing from the case
    // before can be counted here.
    EXPECT_EQ(std::filesystem::file_size(out), 0u) << c.name << ": nothing on standard output";
    std::ifstream in(err);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind(c.err, 0), 0u) << c.name << ": " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << c.name << ": one line: " << text;
  }
  std::filesystem::remove_all(dir);
}

// The tool's command line: --help shows the usage with every command on standard output and
// ends with 0; no script or more than one ends with the usage on standard error and 2.
TEST(ReplayScript, TheToolShowsItsUsage) {
  const auto dir = std::filesystem::temp_directory_path() / "zolbax-replay-usage";
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "out.txt").string(), err = (dir / "err.txt").string();
  auto read = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // onStdout says which stream must carry the usage; the other one must stay empty. Usage that was
  // asked for is a result, while usage after a wrong call is an error message.
  struct Case { const char* name; const char* arguments; int status; bool onStdout; };
  const Case cases[] = {
      {"--help", "--help", 0, true},
      {"-h", "-h", 0, true},
      {"no script", "", 2, false},
      {"two scripts", "a.txt b.txt", 2, false},
  };
  for (const Case& c : cases) {
    const std::string command = "cd '" + testsupport::startDirectory() + "' && '" ZOLBAX_REPLAY "' " +
                                c.arguments + " >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
    const std::string usage = read(c.onStdout ? out : err);
    EXPECT_TRUE(read(c.onStdout ? err : out).empty()) << c.name;
    EXPECT_EQ(usage.rfind("Usage: zolbax-replay SCRIPT", 0), 0u) << c.name << ": " << usage;
    // A new command belongs in this list as well as in the usage text. The search is for plain
    // substrings, so a short word such as "step" is satisfied wherever it appears.
    for (const char* word : {"layout", "pitch", "clock", "sound-version", "fail window", "fail sound-init",
                             "advance", "step", "ticks", "mouse", "moveto", "left down", "right down",
                             "click", "escape", "arrow", "heal lock", "readfail", "fail acquire", "dump",
                             "pages", "screenshot"}) {
      EXPECT_NE(usage.find(word), std::string::npos) << c.name << ": " << word;
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

// ---- options: the game's command line as `option` lines -----------------------------------------

namespace options {

// The value of a JSON array of strings, as the `pages` line holds two of them.
std::vector<std::string> pageLines(const std::string& pagesLine, const std::string& key) {
  std::vector<std::string> lines;
  size_t at = pagesLine.find("\"" + key + "\":[");
  // A key that isn't there gives an empty list, which the callers catch by asserting the number of
  // lines.
  if (at == std::string::npos) return lines;
  at = pagesLine.find('[', at) + 1;
  // With at on an opening quote, the text runs to the next quote, so the lines must not hold
  // escaped quotes. For ["ab","c"] the first pass takes ab and lands on the quote before c; the
  // second takes c and lands past the closing bracket, where the loop ends. An empty array stops
  // at once on its bracket.
  while (at < pagesLine.size() && pagesLine[at] == '"') {
    const size_t end = pagesLine.find('"', at + 1);
    lines.push_back(pagesLine.substr(at + 1, end - at - 1));
    at = end + 2;  // past the quote and the comma or bracket
  }
  return lines;
}

TEST(ReplayOptions, TheLanguageChoosesThePagesAndTheStateSaysWhichOne) {
  struct Case {
    const char* name;
    const char* options;
    const char* language;
    const char* rulesTitle;
    const char* infoLine1;
  };
  // Both ways of giving a value are covered, as a separate word and after an equals sign, as well
  // as several options on one line and spread over lines. A later --lang replaces an earlier one,
  // as it would on a command line.
  const Case cases[] = {
      {"no option: German, whatever the locale", "", "de", " ZOLBAX V1.0 REGELN", "   VOM 14.03.2026"},
      {"English", "option --lang en\n", "en", " ZOLBAX V1.0 RULES", " OF MARCH 14, 2026"},
      {"German asked for", "option --lang=de\n", "de", " ZOLBAX V1.0 REGELN", "   VOM 14.03.2026"},
      {"the later line wins", "option --lang en\noption --lang de\n", "de", " ZOLBAX V1.0 REGELN",
       "   VOM 14.03.2026"},
      {"options of the real window and sound change nothing",
       "option --window --no-sound\noption --record some-file.txt\n", "de", " ZOLBAX V1.0 REGELN",
       "   VOM 14.03.2026"},
  };
  // An English locale is set on purpose: the first case must still give German pages, which would
  // prove nothing under a German one.
  setenv("LANG", "en_US.UTF-8", 1);  // the tool reads no locale
  for (const Case& c : cases) {
    const auto run = replay(std::string(c.options) + "tick\npages\ndump\n");
    // Three lines: pages, then the state, then the final line. The option lines themselves print
    // nothing.
    ASSERT_EQ(run.lines.size(), 3u) << c.name << ": " << run.err;
    EXPECT_NE(run.lines[1].find(std::string(R"("language":")") + c.language + "\""), std::string::npos)
        << c.name << ": " << run.lines[1];
    const auto rules = pageLines(run.lines[0], "rulesPage");
    const auto info = pageLines(run.lines[0], "infoPage");
    ASSERT_EQ(rules.size(), 200u) << c.name;
    ASSERT_EQ(info.size(), 200u) << c.name;
    EXPECT_EQ(rules[0], c.rulesTitle) << c.name;
    EXPECT_EQ(info[1], c.infoLine1) << c.name;
    EXPECT_EQ(run.lines[2], R"({"exit":null,"stdout":[],"debug":[],"messageBoxes":[]})") << c.name;
  }
  unsetenv("LANG");
  // The name given to --record was relative, so a file would have appeared in the directory the
  // replay starts from.
  EXPECT_FALSE(std::filesystem::exists(testsupport::startDirectory() + "/some-file.txt"))
      << "--record writes nothing in the replay";
}

TEST(ReplayOptions, ARefusedOptionEndsTheRunAsTheGameWould) {
  struct Case {
    const char* name;
    const char* script;
    int status;
    const char* finalLine;
    const char* err;
  };
  // Unlike a malformed script, which prints nothing, a well-formed option line with a bad value
  // gives the final line with exit 2. In "language missing" a dump stands before the option and
  // still prints nothing, so the options are gathered from the whole script first. For help and
  // version the expected line is only a beginning, since more text follows it.
  const Case cases[] = {
      {"unknown language", "option --lang fr\ntick\ndump\n", 2,
       R"({"exit":2,"stdout":[],"debug":[],"messageBoxes":[]})", "--lang takes de or en, not 'fr'"},
      {"language missing", "dump\noption --lang\ntick\n", 2, R"({"exit":2,"stdout":[],"debug":[],"messageBoxes":[]})",
       "--lang takes de or en"},
      {"unknown option", "option --lang en --fullscreen\ntick\n", 2,
       R"({"exit":2,"stdout":[],"debug":[],"messageBoxes":[]})", "unknown option '--fullscreen'"},
      {"file missing", "option --record\ntick\n", 2, R"({"exit":2,"stdout":[],"debug":[],"messageBoxes":[]})",
       "--record needs"},
      {"help", "option --help\ntick\ndump\n", 0, R"({"exit":0,"stdout":["Usage: zolbax [OPTION]...)", ""},
      {"version", "option --version\ntick\n", 0, R"({"exit":0,"stdout":["zolbax 1.)", ""},
  };
  for (const Case& c : cases) {
    const auto run = replay(c.script);
    EXPECT_EQ(run.status, c.status) << c.name;
    ASSERT_EQ(run.lines.size(), 1u) << c.name << ": nothing runs before the command line is read";
    EXPECT_EQ(run.lines[0].rfind(c.finalLine, 0), 0u) << c.name << ": " << run.lines[0];
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << ": " << run.err;
    // A refusal puts the game's usage on standard error, not the replay tool's; help and version
    // go into the stdout array of the final line and leave standard error empty.
    if (c.status == 2) EXPECT_NE(run.err.find("Usage: zolbax"), std::string::npos) << c.name << ": " << run.err;
    if (c.status == 0) EXPECT_TRUE(run.err.empty()) << c.name << ": " << run.err;
  }
}

TEST(ReplayOptions, EnglishNeedsItsOwnPicturesWithWords) {
  // The fixture data has the sixteen German pictures only.
  const auto run = replay("option --lang en\nstep\n", fixtureDir());
  // The same ending as for any missing picture: status 1 and the file's name on standard error.
  // The game must not fall back to the German picture.
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.lines[0].rfind(R"({"exit":1,)", 0), 0u) << run.lines[0];
  EXPECT_NE(run.err.find("en/H_grund_3.pcx"), std::string::npos) << run.err;
}

// Moves are counted when they are committed: a clone at once, a jump when it takes off,
// long before it lands; a new board starts again from 0.
TEST(ReplayOptions, MovesPlayedCountsEveryCommittedMoveOfTheGame) {
  // The squares are 65 pixels apart from the board's corner at 405, 195, and the clicks go 30
  // pixels inside: column 5 is 405 + 5 * 65 + 30 = 760 and row 1 is 195 + 65 + 30 = 290. Each move
  // is two clicks, first the stone and then its target.
  const std::string start = "tick\nclick 990 380\nclick 179 169\nticks 10\n";  // two humans, START
  const std::string clone = "click 435 225\nclick 500 290\n";   // player 1: (0, 0) to (1, 1)
  const std::string jump = "click 760 225\nclick 630 225\n";    // player 2: (5, 0) to (3, 0)
  const std::string restart = "click 179 197\nclick 179 169\n";  // STOP, START
  const auto run = replay("tick\ndump\n" + start + "dump\n" + clone + "dump\nticks 10\n" + jump +
                          "dump\nticks 30\ndump\n" + restart + "dump\n");
  ASSERT_EQ(run.lines.size(), 7u) << run.err;
  // At the third dump row 1 is still "000000" though the clone is already counted as move 1; its
  // stone appears at (1, 1) only in the fifth. In the fourth dump the jump is in the air and
  // counted as move 2, and its landing must not count again, so the fifth still says 2.
  const char* const expected[] = {
      R"("opponentMode":1,)", R"("opponentMode":2,)", R"("owners":["100002","000000")",
      R"("jumpInFlight":1,)", R"("owners":["100200","010000")", R"("gameRunning":1,)"};
  const int moves[] = {0, 0, 1, 2, 2, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NE(run.lines[i].find(expected[i]), std::string::npos) << i << ": " << run.lines[i];
    EXPECT_NE(run.lines[i].find("\"movesPlayed\":" + std::to_string(moves[i]) + ","), std::string::npos)
        << i << ": " << run.lines[i];
  }
}

}  // namespace options
