// zolbax-replay SCRIPT   (SCRIPT is a file path, or - for standard input)
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <streambuf>
#include <sstream>
#include <string>

#include "platform/data_file.h"
#include "replay.h"
#include "script.h"

namespace {

// Goes to standard output with status 0 when asked for, and to standard error with status 2 when
// the number of arguments is wrong.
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
    "                            (e.g. option --level 3, option --lang en; --host PORT and\n"
    "                            --join HOST:PORT play a network game, see wait-net)\n"
    "  net-script host|guest     a network game whose other side is this script's peer\n"
    "                            lines (a recording of a network game starts with it)\n"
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
    "  screenshot PATH           write the screen as a PNG\n"
    "  wait-net K                wait in real time (the clock stands) until the network\n"
    "                            game is connected and K changes of the other side have\n"
    "                            arrived in all; the next tick applies them. At most 10 s,\n"
    "                            then the run ends with status 3\n"
    "  wait-lost                 wait in real time (at most 10 s, else status 3) until the\n"
    "                            connection has ended; the next tick takes the end\n"
    "  peer connected | peer lost KIND | peer start | peer stop |\n"
    "  peer move FC FR TC TR HASH | peer size cols|rows up|down |\n"
    "  peer colour 1|2 red|green|blue up|down\n"
    "                            after net-script: the other side's news, taken by the\n"
    "                            next tick\n";

// A script file as a stream that can be read twice: it is checked in a first reading and run in
// a second, so its length is bounded only by the disk.
struct ReadFailure {
  // The errno value of the failed read, which the handler in main turns into text.
  int error;
};
// Reads the file through one buffer and can only be set back to its start, which is all a second
// reading needs. Every other seek fails, and so does asking for the position.
class FileStreamBuf : public std::streambuf {
 public:
  // Takes no ownership: main closes the file, and must do so only after the last read through this
  // buffer.
  explicit FileStreamBuf(std::FILE* file) : file_(file) {}

 protected:
  // Called when the buffer is used up. It refills the buffer from the file and returns the first
  // new character without consuming it.
  int_type underflow() override {
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell the two
    // apart. A short count above 0 is simply a smaller buffer.
    const size_t got = std::fread(buffer_, 1, sizeof buffer_, file_);
    if (got == 0) {
      // A failed read is no end of the script: the run stops with the reason.
      if (std::ferror(file_) != 0) throw ReadFailure{errno != 0 ? errno : EIO};
      return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + got);
    // to_int_type keeps a byte of 0xFF apart from eof; a plain char of that value could become -1
    // and end the script early.
    return traits_type::to_int_type(buffer_[0]);
  }
  pos_type seekpos(pos_type pos, std::ios_base::openmode) override {
    if (pos != pos_type(0) || std::fseek(file_, 0, SEEK_SET) != 0) return pos_type(off_type(-1));
    // Clears the end-of-file and error marks left by the first reading, so that underflow judges
    // the second one afresh.
    std::clearerr(file_);
    // Leaves the buffer empty, so the next read goes to underflow. Otherwise the characters left
    // from the old place would come first.
    setg(buffer_, buffer_, buffer_);
    return pos;
  }
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    // seekg(0) arrives at seekpos, but seekg(0, beg) arrives here, so both ways of rewinding work.
    if (off == 0 && dir == std::ios_base::beg) return seekpos(0, which);
    return pos_type(off_type(-1));
  }

 private:
  std::FILE* file_;
  char buffer_[65536];
};

// Copies standard input into a file of its own, which can then be read twice. A line longer
// than any script line can be ends the copy at once (endless input without line ends).
std::FILE* spoolStandardInput(std::string& problem, bool& malformed) {
  std::FILE* spool = std::tmpfile();
  if (spool == nullptr) {
    problem = std::string("no room for a copy of it: ") + platform::dataFileReadErrorText(errno);
    return nullptr;
  }
  char chunk[65536];
  size_t got;
  // Both counters live outside the read loop, since a line may run across several chunks.
  size_t lineLength = 0;
  long long lineNumber = 1;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
    for (size_t i = 0; i < got; ++i) {
      // The line feed itself is not counted. The number goes up after it, so a message names the
      // line being read, starting at 1.
      if (chunk[i] == '\n') {
        lineLength = 0;
        ++lineNumber;
      } else if (++lineLength > replay::ScriptLines::kMaxLine + 3) {  // room for a mark and a \r
        problem = "line " + std::to_string(lineNumber) + ": is longer than " +
                  std::to_string(replay::ScriptLines::kMaxLine) + " characters";
        malformed = true;
        std::fclose(spool);
        return nullptr;
      }
    }
    // A chunk is written only after all its lines have passed the length check. A short count
    // means the copy is incomplete, for instance on a full disk.
    if (std::fwrite(chunk, 1, got, spool) != got) {
      // The text is made before fclose, which may change errno.
      problem = std::string("no room for a copy of it: ") + platform::dataFileReadErrorText(errno);
      std::fclose(spool);
      return nullptr;
    }
  }
  // The loop also ends when a read fails; without this test a script cut short would run as if it
  // were whole.
  if (std::ferror(stdin) != 0) {
    problem = platform::dataFileReadErrorText(errno);
    std::fclose(spool);
    return nullptr;
  }
  // The position stands at the end after writing, and C requires a repositioning between writing
  // to a stream and reading from it.
  std::rewind(spool);
  return spool;
}

}  // namespace

int main(int argc, char** argv) {
  // Help is given only when it is the sole argument.
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  if (argc != 2) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string name = argv[1];
  std::string problem;
  std::FILE* script = nullptr;
  bool malformed = false;
  if (name == "-") {
    script = spoolStandardInput(problem, malformed);
  } else {
    // A directory, a device or a pipe is refused before anything is read.
    const platform::DataFile file =
        platform::openDataFileAt(name.c_str(), std::numeric_limits<uint64_t>::max());
    if (file.fault != platform::FileFault::None) {
      problem = platform::dataFileFaultText(file, "a script");
    } else {
      // From here on main owns the file, whether it was opened by name or is the copy of standard
      // input.
      script = file.file;
    }
  }
  // Must come before the null test: an overlong line also leaves script null, but it is reported
  // by its line number and not as a script that can't be read.
  if (malformed) {
    std::cerr << "zolbax-replay: " << problem << "\n";
    return 2;
  }
  if (script == nullptr) {
    std::cerr << "zolbax-replay: cannot read script " << (name == "-" ? "from standard input" : name)
              << " (" << problem << ")\n";
    return 2;
  }
  FileStreamBuf buffer(script);
  std::istream in(&buffer);
  // Stays 2 if a ReadFailure ends the run, as the assignment below is then not reached.
  int status = 2;
  try {
    status = replay::run(in, std::filesystem::current_path().string(), std::cout, std::cerr);
  } catch (const ReadFailure& failure) {
    // Sends out the results printed so far before the error message, which keeps them in order
    // where both streams go to one place.
    std::cout.flush();
    std::cerr << "zolbax-replay: cannot read script " << (name == "-" ? "from standard input" : name)
              << " (" << platform::dataFileReadErrorText(failure.error) << ")\n";
  }
  // Reached after a normal run and after a ReadFailure alike.
  std::fclose(script);
  return status;
}
