/*
 * Drives the game from a text script on the headless platform and reports what happened as JSON
 * lines. The script is read twice: the first reading checks each line and gathers the game's
 * command-line options, the second parses the lines again and carries them out. Commands mostly
 * set inputs, failures or the clock in the shared `machine`; the game reacts once a command runs a
 * pass of its main loop. State lines read the game's globals directly, so `run` resets those and
 * `machine` before it applies the options and starts. A run that got past the script check closes
 * with one line giving the exit status and all captured output.
 */
#include "replay.h"

#include "replay_net.h"
#include "script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/frame.h"
#include "app/options.h"
#include "game/match.h"
#include "game/effects.h"
#include "game/levels.h"
#include "gfx/display.h"
#include "io/mouse.h"
#include "platform/headless/headless.h"
#include "screenshot_file.h"
#include "ui/drawing.h"
#include "ui/panel.h"
#include "ui/text.h"

namespace replay {
namespace {

using headless::machine;

// The order counts: isSetup treats everything up to FailSoundInit as set-up. A new set-up command
// belongs in the first row before FailSoundInit, and all others after it.
enum class Op {
  Option, NetScript, Layout, Pitch, Clock, FailSetup, SoundVersion, FailSoundInit,  // set-up only
  Advance, Step, Tick, Ticks, Mouse, MoveTo, Button, Click, Escape, Key, Arrow,
  FailLock, HealLock, ReadFail, FailAcquire, HealAcquire, Dump, Pages, Screenshot, WaitNet, WaitLost, Peer,
};

// One script line after parsing. Which fields count depends on `op`; parseLine leaves the others
// at zero or empty.
struct Command {
  Op op;
  int line = 0;
  // The numbers of the command: `click 10 20` gives a = 10 and b = 20, `left down` gives a = 0
  // (left) and b = 1 (down), `key alt+f4` gives the key code in a and 1 in b.
  long long a = 0, b = 0;
  double real = 0;
  std::string text;
  // For `option` the command name is left out. The net commands keep the whole line, so there
  // words[0] is the name and words[1] the first argument.
  std::vector<std::string> words;  // of an `option` line
};

// Accepts a whole decimal number within `low` and `high`, both included, and leaves `out` alone on
// failure. The digits are checked by hand because strtoll would also take leading blanks and stop
// quietly at trailing text. An empty string or a lone sign is refused.
bool parseInt(const std::string& s, long long low, long long high, long long& out) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return false;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  // strtoll sets errno on overflow but does not clear it on success, so an old value would make a
  // good number fail.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// Takes an optional sign, digits and at most one point: ".5" and "5." pass, "." and "1e3" do not.
// The check keeps out the exponents, hexadecimal numbers, "inf" and "nan" that strtod itself would
// read.
bool parseDecimal(const std::string& s, double& out) {
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      digits = true;
    } else if (s[i] == '.' && !dot) {
      dot = true;
    } else {
      return false;
    }
  }
  if (!digits) return false;
  out = std::strtod(s.c_str(), nullptr);
  return true;
}

// The words `fail` accepts for start-up failures. Each needs its branch under Op::FailSetup in
// `run` as well: a name added only here passes the check and then sets nothing.
const char* const kSetupFailures[] = {
    "window", "display-create", "display-cooperative", "display-mode", "display-primary",
    "display-backbuffer", "input-create", "input-device", "input-format", "input-cooperative",
    "input-acquire",
};

// Parses one line into `cmd`; returns an error text, or "" when the line is good.
std::string parseLine(const std::vector<std::string>& w, Command& cmd) {
  constexpr long long kInt32Min = std::numeric_limits<int32_t>::min();
  constexpr long long kInt32Max = std::numeric_limits<int32_t>::max();
  const std::string& name = w[0];
  const size_t args = w.size() - 1;
  auto want = [&](size_t n) { return args == n; };
  if (name == "option") {
    if (args < 1) return "option needs at least one word of the game's command line";
    cmd.op = Op::Option;
    cmd.words.assign(w.begin() + 1, w.end());
  } else if (name == "wait-net" || name == "wait-lost" || name == "net-script" || name == "peer") {
    const std::string problem = checkNetLine(w);
    if (!problem.empty()) return problem;
    cmd.op = name == "wait-net" ? Op::WaitNet : name == "wait-lost" ? Op::WaitLost
             : name == "peer" ? Op::Peer : Op::NetScript;
    // checkNetLine has let through one to nine digits only, so stoll can neither throw nor
    // overflow here.
    if (cmd.op == Op::WaitNet) cmd.a = std::stoll(w[1]);
    cmd.words = w;
  } else if (name == "layout") {
    if (!want(1)) return "layout takes one of 565, 555, other";
    if (w[1] == "565") cmd.a = 565;
    else if (w[1] == "555") cmd.a = 555;
    else if (w[1] == "other") cmd.a = 0;
    else return "layout takes one of 565, 555, other";
    cmd.op = Op::Layout;
  } else if (name == "pitch") {
    // A row of the screen is 1024 pixels of two bytes, which makes 2048 the smallest pitch, and an
    // odd one would split a pixel. The upper end is 1048576 bytes.
    if (!want(1) || !parseInt(w[1], 2048, 1 << 20, cmd.a) || cmd.a % 2 != 0) {
      return "pitch takes an even number of bytes, at least 2048";
    }
    cmd.op = Op::Pitch;
  } else if (name == "clock") {
    if (!want(1) || !parseInt(w[1], 0, 4294967295LL, cmd.a)) return "clock takes 0 to 4294967295";
    cmd.op = Op::Clock;
  } else if (name == "sound-version") {
    if (!want(1) || !parseDecimal(w[1], cmd.real)) return "sound-version takes a decimal number";
    cmd.op = Op::SoundVersion;
  } else if (name == "fail" || name == "heal") {
    if (args < 1) return name + " needs what to " + name;
    const std::string& what = w[1];
    if (name == "heal") {
      if (!want(1)) return "heal takes lock or acquire";
      if (what == "lock") cmd.op = Op::HealLock;
      else if (what == "acquire") cmd.op = Op::HealAcquire;
      else return "heal takes lock or acquire";
    } else if (what == "lock" && want(1)) {
      cmd.op = Op::FailLock;
    } else if (what == "acquire" && want(1)) {
      cmd.op = Op::FailAcquire;
    } else if (what == "sound-init") {
      // The code is read as a signed 32-bit number, so one with its top bit set must be written as
      // negative: -1 is taken, 4294967295 is refused.
      if (!want(2) || !parseInt(w[2], kInt32Min, kInt32Max, cmd.a)) {
        return "fail sound-init takes an error code";
      }
      cmd.op = Op::FailSoundInit;
    } else {
      bool known = false;
      for (const char* f : kSetupFailures) known = known || what == f;
      if (!known || !want(1)) return "unknown failure: " + what;
      cmd.op = Op::FailSetup;
      cmd.text = what;
    }
  } else if (name == "advance") {
    if (!want(1) || !parseInt(w[1], 0, 4294967295LL, cmd.a)) return "advance takes milliseconds";
    cmd.op = Op::Advance;
  } else if (name == "step" || name == "tick" || name == "escape" || name == "dump" ||
             name == "pages") {
    if (!want(0)) return name + " takes no arguments";
    cmd.op = name == "step" ? Op::Step : name == "tick" ? Op::Tick : name == "escape" ? Op::Escape
             : name == "dump" ? Op::Dump : Op::Pages;
  } else if (name == "key") {
    const std::string problem =
        "key takes one key: escape, return, backspace, space, f1 to f12, a to z, 0 to 9, "
        "or alt+ one of them";
    if (!want(1)) return problem;
    std::string key = w[1];
    // rfind from position 0 tests for the prefix only: "alt+f4" sets b to 1 and looks up "f4". A
    // key code of 0 means the name is unknown.
    cmd.b = key.rfind("alt+", 0) == 0 ? 1 : 0;
    if (cmd.b) key = key.substr(4);
    cmd.a = platform::keyCode(key.c_str());
    if (cmd.a == 0) return problem;
    cmd.op = Op::Key;
  } else if (name == "ticks") {
    if (!want(1) || !parseInt(w[1], 0, kInt32Max, cmd.a)) return "ticks takes a count";
    cmd.op = Op::Ticks;
  } else if (name == "mouse" || name == "moveto" || name == "click") {
    if (!want(2) || !parseInt(w[1], kInt32Min, kInt32Max, cmd.a) ||
        !parseInt(w[2], kInt32Min, kInt32Max, cmd.b)) {
      return name + " takes two numbers";
    }
    cmd.op = name == "mouse" ? Op::Mouse : name == "moveto" ? Op::MoveTo : Op::Click;
  } else if (name == "left" || name == "right") {
    if (!want(1) || (w[1] != "down" && w[1] != "up")) return name + " takes down or up";
    cmd.op = Op::Button;
    cmd.a = name == "left" ? 0 : 1;
    cmd.b = w[1] == "down" ? 1 : 0;
  } else if (name == "arrow") {
    if (!want(1) || !parseInt(w[1], 0, kInt32Max, cmd.a)) return "arrow takes a count of polls";
    cmd.op = Op::Arrow;
  } else if (name == "readfail") {
    if (!want(1) || (w[1] != "lost" && w[1] != "other")) return "readfail takes lost or other";
    cmd.op = Op::ReadFail;
    // These values go into machine.fail.readFail unchanged, so they must agree with what the
    // headless backend expects there.
    cmd.a = w[1] == "lost" ? 1 : 2;
  } else if (name == "screenshot") {
    if (args < 1) return "screenshot needs a path";
    cmd.op = Op::Screenshot;
    // The path is the rest of the line, so it may hold blanks.
    cmd.text = w[1];
    for (size_t i = 2; i < w.size(); ++i) cmd.text += " " + w[i];
  } else {
    return "unknown command: " + name;
  }
  return "";
}

// Relies on the order of Op. `net-script` counts as set-up, while `peer` does not and may come
// between steps.
bool isSetup(Op op) { return op <= Op::FailSoundInit; }

// Truth values go out as the numbers 1 and 0, not as JSON true and false.
const char* flag(bool v) { return v ? "1" : "0"; }

// Quotes and escapes a string for JSON. Going through unsigned char matters: with a signed char,
// bytes from 0x80 up would be negative and fall under the test for control characters. As it is
// they pass through unchanged, so UTF-8 text stays whole.
std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string jsonStrings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + jsonString(items[i]);
  return out + "]";
}

// The closing line of a run, with everything the game printed, logged or showed in message boxes.
// Without a status, "exit" is null: the script ran out while the program had not ended.
std::string finalLine(std::optional<int> status) {
  std::string out = "{\"exit\":" + (status ? std::to_string(*status) : std::string("null"));
  out += ",\"stdout\":" + jsonStrings(machine.stdoutWrites);
  out += ",\"debug\":" + jsonStrings(machine.debugWrites);
  out += ",\"messageBoxes\":[";
  for (size_t i = 0; i < machine.messageBoxes.size(); ++i) {
    out += (i ? ",[" : "[") + jsonString(machine.messageBoxes[i].first) + "," +
           jsonString(machine.messageBoxes[i].second) + "]";
  }
  return out + "]}";
}

// How many entries of machine.sounds earlier state lines have written. Each stateLine call reports
// only the later ones and moves this up: after three sounds and a dump, two more sounds make the
// next dump list just those two. It must go back to 0 along with the machine, or it could point
// past the end of a new list.
size_t soundsReported = 0;

// A movement as the device reports it: a 32-bit value, held at its ends instead of wrapping.
int32_t saturated(long long v) {
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(v);
}

}  // namespace

// Not a pure read: it uses up the sounds gathered since the last call, so a second call straight
// after it lists none.
std::string stateLine() {
  std::ostringstream o;
  // Turns one field of the board into a string per row, top row first, with the cells' numbers
  // side by side: cells 0, 1, 2 give "012". With no separator, the columns line up only while each
  // value is a single digit.
  auto grid = [](auto field) {
    std::vector<std::string> rows;
    for (int r = 0; r < game.boardRows; ++r) {
      std::string row;
      for (int c = 0; c < game.boardCols; ++c) row += std::to_string(field(cellAt(c, r)));
      rows.push_back(row);
    }
    return jsonStrings(rows);
  };
  o << "{\"tick\":" << frame.tickCount << ",\"clock\":" << machine.clock
    << ",\"cursorX\":" << mouse.cursorX << ",\"cursorY\":" << mouse.cursorY
    << ",\"clickPending\":" << flag(mouse.clickPending) << ",\"leftHeld\":" << flag(mouse.leftHeld)
    << ",\"rightButtonDown\":" << flag(mouse.rightButtonDown != 0)
    << ",\"colourDepth\":" << int(display.colourDepth)
    << ",\"gameRunning\":" << flag(game.gameRunning) << ",\"gameOver\":" << flag(game.gameOver)
    << ",\"currentPlayer\":" << game.currentPlayer << ",\"opponentMode\":" << static_cast<int32_t>(game.opponent)
    << ",\"turnDone\":" << flag(game.turnDone) << ",\"quitRequested\":" << flag(panel.quitRequested)
    << ",\"screenDrawn\":" << flag(drawing.screenDrawn) << ",\"boardCols\":" << game.boardCols
    << ",\"boardRows\":" << game.boardRows << ",\"boardLeft\":" << drawing.boardLeft
    << ",\"boardTop\":" << drawing.boardTop
    << ",\"owners\":" << grid([](const Cell& c) { return c.owner; })
    << ",\"marks\":" << grid([](const Cell& c) { return static_cast<int32_t>(c.mark); })
    << ",\"selected\":" << grid([](const Cell& c) { return c.selected; })
    << ",\"selectionActive\":" << flag(game.selectionActive) << ",\"selectedCol\":" << game.selectedCol
    << ",\"selectedRow\":" << game.selectedRow << ",\"marksShown\":" << flag(game.marksShown)
    << ",\"pieces\":[" << game.players[1].pieces << "," << game.players[2].pieces << "]"
    << ",\"wins\":[" << game.players[1].wins << "," << game.players[2].wins << "]"
    << ",\"levels\":[[" << game.players[1].red << "," << game.players[1].green << ","
    << game.players[1].blue << "],[" << game.players[2].red << "," << game.players[2].green << ","
    << game.players[2].blue << "]]";
  // Only running effects are listed, each led by its slot number so that it can be followed from
  // one dump to the next. Since idle slots are skipped, `first` and not the index decides on the
  // comma: with slots 0 and 2 running the entries begin with 0 and 2.
  o << ",\"grows\":[";
  bool first = true;
  for (int s = 0; s < kGrowSlots; ++s) {
    const GrowEffect& g = effects.grows[s];
    if (g.frames <= 0) continue;
    o << (first ? "" : ",") << "[" << s << "," << g.col << "," << g.row << "," << g.frames << ","
      << g.player << "," << g.convertAfter << "]";
    first = false;
  }
  o << "],\"flips\":[";
  first = true;
  for (int s = 0; s < kFlipSlots; ++s) {
    const FlipEffect& f = effects.flips[s];
    if (f.frames <= 0) continue;
    o << (first ? "" : ",") << "[" << s << "," << f.col << "," << f.row << "," << f.frames << ","
      << f.newOwner << "]";
    first = false;
  }
  // The jump is written whether or not one is under way; jumpInFlight tells the two cases apart.
  const JumpFlight& j = effects.jump;
  o << "],\"flipsActive\":" << flag(effects.flipsActive)
    << ",\"jumpInFlight\":" << flag(effects.jumpInFlight) << ",\"jump\":[" << j.fromCol << ","
    << j.fromRow << "," << j.toCol << "," << j.toRow << "," << j.steps << "," << j.player << "]"
    << ",\"scrollLine\":" << text.scrollLine << ",\"scrollCol\":" << text.scrollCol
    << ",\"penX\":" << text.penX << ",\"penY\":" << text.penY
    << ",\"lineDone\":" << flag(text.lineDone) << ",\"blinkCount\":" << text.blinkCount
    << ",\"rulesShown\":" << flag(text.rulesShown) << ",\"ballLit\":" << flag(panel.ballLit)
    << ",\"rng\":" << game.rng;
  std::vector<std::string> sounds(machine.sounds.begin() + static_cast<long>(soundsReported),
                                  machine.sounds.end());
  soundsReported = machine.sounds.size();
  o << ",\"sounds\":" << jsonStrings(sounds) << ",\"music\":" << flag(machine.musicPlaying);
  // netStateKeys brings its own leading comma, so none is written before it.
  o << ",\"level\":" << levels.level << ",\"language\":\"" << languageCode(words.language) << "\""
    << ",\"movesPlayed\":" << game.movesPlayed << netStateKeys() << "}";
  return o.str();
}

// Stores the back buffer as it stands and runs no pass of the game.
bool writeScreenshot(const std::string& path, std::string& error) {
  std::error_code ec;
  const std::filesystem::path p(path);
  // An error in making the folders is not reported on its own; the result comes from writing the
  // file below.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::vector<uint8_t> rgb(1024 * 768 * 3);
  // Before the display is set up there is no buffer to read. Each pixel then counts as 0, and a
  // picture of full size is still written.
  const bool haveBuffer = !machine.backBuffer.empty();
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const uint16_t p16 = haveBuffer ? headless::pixel(x, y) : 0;
      // Three bytes per pixel, row after row: x = 1, y = 1 starts at (1024 + 1) * 3 = 3075.
      uint8_t* out = &rgb[(static_cast<size_t>(y) * 1024 + x) * 3];
      out[0] = channelOf(p16, "r");
      out[1] = channelOf(p16, "g");
      out[2] = channelOf(p16, "b");
    }
  }
  return writePngFile(path, rgb.data(), 1024, 768, error);
}

// A string stream can be rewound, which the two readings need.
int run(const std::string& script, const std::string& startDirectory, std::ostream& out,
        std::ostream& err) {
  std::istringstream in(script);
  return run(in, startDirectory, out, err);
}

// Returns 2 for a faulty script or refused options, 3 when a wait fails, and otherwise the game's
// own status, or 0 if the script runs out first. A faulty script gets only a message on `err`,
// with no closing JSON line.
int run(std::istream& script, const std::string& startDirectory, std::ostream& out,
        std::ostream& err) {
  // Check the whole script before anything runs, one line at a time: only the game's command
  // line (the `option` lines) is kept, the rest is read again as it runs.
  ScriptLines lines(script);
  std::vector<std::string> optionWords;
  int lastLine = std::numeric_limits<int>::max();  // the last line that runs
  {
    std::string line;
    std::vector<std::string> w;
    bool stepped = false;
    bool recording = false;
    bool scripted = false;
    while (lines.next(line)) {
      const int number = lines.number();
      // Only a recording may lose its last line for want of a line end. A script without the
      // header runs to its end even if the final line break is missing.
      if (number == 1) recording = line.rfind(kRecordingHeader, 0) == 0;
      if (recording && !lines.terminated()) {
        // The game writes whole lines: a recording cut short (a full disk, a killed game) ends
        // in the middle of one, which is left out.
        err << "zolbax-replay: warning: the recording is cut short in line " << number
            << "; replaying it up to line " << number - 1 << "\n";
        lastLine = number - 1;
        break;
      }
      if (lines.tooLong()) {
        err << "zolbax-replay: line " << number << ": is longer than " << ScriptLines::kMaxLine
            << " characters\n";
        return 2;
      }
      splitWords(line, w);
      if (w.empty() || w[0][0] == '#') continue;
      Command cmd{};
      cmd.line = number;
      const std::string problem = parseLine(w, cmd);
      if (!problem.empty()) {
        err << "zolbax-replay: line " << number << ": " << visible(problem) << "\n";
        return 2;
      }
      // Set-up commands shape what the start-up finds, and the start-up happens inside the first
      // step, so a later one is refused rather than coming too late.
      if (isSetup(cmd.op) && stepped) {
        err << "zolbax-replay: line " << number << ": " << visible(w[0])
            << " is a set-up command and must come before the first step\n";
        return 2;
      }
      // These are the commands that call `step` below; a new one that does so must be added here.
      // `ticks 0` counts too, although it runs no pass.
      if (cmd.op == Op::Step || cmd.op == Op::Tick || cmd.op == Op::Ticks || cmd.op == Op::Click) {
        stepped = true;
      }
      if (cmd.op == Op::NetScript) scripted = true;
      // Without a net-script line peerLine would drop the words silently, so the script is refused
      // instead.
      if (cmd.op == Op::Peer && !scripted) {
        err << "zolbax-replay: line " << number << ": peer lines need a net-script line before them\n";
        return 2;
      }
      if (cmd.op == Op::Option) optionWords.insert(optionWords.end(), cmd.words.begin(), cmd.words.end());
    }
    // The second reading needs a stream that can go back to its start, which a pipe can't.
    if (!lines.rewind()) {
      err << "zolbax-replay: the script can't be read a second time\n";
      return 2;
    }
  }

  // These globals outlive a run, so another run in the same process must start by resetting them.
  // The folder and error stream are set after the reset.
  headless::reset();
  machine.baseDirectory = startDirectory;
  machine.standardError = &err;
  resetProgramState();
  soundsReported = 0;
  bool started = false;

  // The `option` lines are the game's command line, read before anything else happens.
  {
    const std::vector<std::string>& args = optionWords;
    GameOptions options;
    std::string problem;
    const OptionsVerdict verdict = parseOptions(args, options, problem);
    switch (verdict) {
      case OptionsVerdict::Help:
      case OptionsVerdict::Version:
        // The game prints its help or version and ends.
        machine.stdoutWrites.emplace_back(verdict == OptionsVerdict::Help ? kUsage : kVersionLine);
        out << finalLine(0) << "\n";
        return 0;
      case OptionsVerdict::Refused:
        err << problem << "\n" << kUsage;
        out << finalLine(2) << "\n";
        return 2;
      case OptionsVerdict::Play:
        // The tool reads no locale: without --lang the game speaks German.
        applyOptions(options);
        // Comes after the options because it looks at whether a net game is on; if so, the game
        // starts gated with an allowance of 0. It also clears what `peer` lines of an earlier run
        // have said.
        gateNetGame();
        break;
    }
  }

  // Runs one pass of the main loop (start-up first). Returns the exit status once the
  // program has ended.
  auto step = [&]() -> std::optional<int> {
    // When the game ends the process from deep inside, the headless backend throws ProcessExit.
    // Catching it here turns that into a status, so that the tool lives on to write its closing
    // line.
    try {
      if (!started) {
        started = true;
        // The game looks for its pictures in data/; without it the first picture is what it
        // names as missing, so say first which folder is missing and where.
        std::error_code ec;
        // Only a warning: the start-up is tried all the same. The error code keeps is_directory
        // from throwing.
        if (!std::filesystem::is_directory(std::filesystem::path(startDirectory) / "data", ec)) {
          err << "zolbax-replay: there is no data/ folder in " << startDirectory
              << ": run it from a directory that holds data/ (the build folder)\n";
        }
        // A start-up that gives up without ProcessExit ends the run with status 0. One that
        // succeeds goes straight on, so the first step holds both the start-up and the first pass.
        if (!initApp()) return 0;
      }
      const bool goesOn = mainLoopPass();
      machine.arrowPolls = 0;  // an arrow setting lapses with its frame step
      if (!goesOn) {
        shutdownApp();
        return exitStatus();
      }
    } catch (const headless::ProcessExit& exit) {
      return exit.status;
    }
    return std::nullopt;
  };
  // The mouse reports movements, not places, so a target becomes its distance from the cursor:
  // from 300 to 512 is 212. This replaces any movement still pending instead of adding to it.
  auto moveTo = [&](long long x, long long y) {
    machine.pendingDX = saturated(x - mouse.cursorX);
    machine.pendingDY = saturated(y - mouse.cursorY);
  };

  std::string line;
  std::vector<std::string> w;
  // The number is known only after the line has been read, so the cut-off line is fetched and then
  // left alone.
  while (lines.next(line) && lines.number() <= lastLine) {
    splitWords(line, w);
    if (w.empty() || w[0][0] == '#') continue;
    Command cmd{};
    cmd.line = lines.number();
    parseLine(w, cmd);  // checked above
    // Gets a value once the program has ended or a wait has failed; the run then stops after this
    // command.
    std::optional<int> ended;
    switch (cmd.op) {
      case Op::Option: break;  // read before the run
      case Op::NetScript: scriptNetGame(cmd.words[1]); break;
      case Op::Peer: peerLine(cmd.words); break;
      case Op::WaitNet:
        out.flush();  // what came before is out while the tool waits
        if (!waitNet(static_cast<unsigned long long>(cmd.a))) ended = 3;
        break;
      case Op::WaitLost:
        out.flush();
        if (!waitLost()) ended = 3;
        break;
      case Op::Layout:
        // The first two are the usual 16-bit layouts, with six and five bits of green. The third
        // differs from 565 by one blue bit (0x001E for 0x001F), enough to match neither.
        if (cmd.a == 565) { machine.redMask = 0xF800; machine.greenMask = 0x07E0; machine.blueMask = 0x001F; }
        else if (cmd.a == 555) { machine.redMask = 0x7C00; machine.greenMask = 0x03E0; machine.blueMask = 0x001F; }
        else { machine.redMask = 0xF800; machine.greenMask = 0x07E0; machine.blueMask = 0x001E; }
        break;
      case Op::Pitch: machine.pitch = static_cast<int32_t>(cmd.a); break;
      case Op::Clock: machine.clock = static_cast<uint32_t>(cmd.a); break;
      case Op::FailSetup: {
        headless::Failures& f = machine.fail;
        const std::string& t = cmd.text;
        if (t == "window") f.window = true;
        else if (t == "display-create") f.displayCreate = true;
        else if (t == "display-cooperative") f.displayCooperative = true;
        else if (t == "display-mode") f.displayMode = true;
        else if (t == "display-primary") f.displayPrimary = true;
        else if (t == "display-backbuffer") f.displayBackBuffer = true;
        else if (t == "input-create") f.inputCreate = true;
        else if (t == "input-device") f.inputDevice = true;
        else if (t == "input-format") f.inputFormat = true;
        else if (t == "input-cooperative") f.inputCooperative = true;
        else if (t == "input-acquire") f.inputAcquire = true;
        break;
      }
      case Op::SoundVersion: machine.soundVersion = static_cast<float>(cmd.real); break;
      case Op::FailSoundInit:
        machine.fail.soundInit = true;
        machine.fail.soundInitError = static_cast<int>(cmd.a);
        break;
      // Moves the clock without running a pass: `advance 26` and `step` together do what `tick`
      // does.
      case Op::Advance: machine.clock += static_cast<uint32_t>(cmd.a); break;
      case Op::Step: ended = step(); break;
      case Op::Tick:
        machine.clock += 26;
        ended = step();
        break;
      case Op::Ticks:
        // Stops at the first pass that ends the program, so no further pass runs on a game that
        // has shut down.
        for (long long i = 0; i < cmd.a && !ended; ++i) {
          machine.clock += 26;
          ended = step();
        }
        break;
      case Op::Mouse:
        // Movements pile up until the next read, stopping at the ends of the 32-bit range.
        machine.pendingDX = saturated(static_cast<long long>(machine.pendingDX) + cmd.a);
        machine.pendingDY = saturated(static_cast<long long>(machine.pendingDY) + cmd.b);
        break;
      case Op::MoveTo: moveTo(cmd.a, cmd.b); break;
      // The conditional picks the button that is assigned to. Nothing reaches the game until a
      // step reads it.
      case Op::Button: (cmd.a == 0 ? machine.leftDown : machine.rightDown) = cmd.b != 0; break;
      // Press and release need a pass each, or the game would not see the button go down. A click
      // thus moves the clock by 52 in all, unless the first pass ends the program; then the second
      // is left out.
      case Op::Click:
        moveTo(cmd.a, cmd.b);
        machine.leftDown = true;
        machine.clock += 26;
        ended = step();
        if (!ended) {
          machine.leftDown = false;
          machine.clock += 26;
          ended = step();
        }
        break;
      case Op::Escape: machine.events.push_back({platform::EventKind::KeyDown, platform::kKeyEscape}); break;
      case Op::Key:
        machine.events.push_back(
            {platform::EventKind::KeyDown, static_cast<int>(cmd.a), cmd.b != 0});
        break;
      // Holds for the next pass only, as `step` clears it: with `ticks 3` after it, just the first
      // of the three sees it.
      case Op::Arrow: machine.arrowPolls = static_cast<int>(cmd.a); break;
      case Op::FailLock: machine.fail.lock = true; break;
      case Op::HealLock: machine.fail.lock = false; break;
      case Op::ReadFail: machine.fail.readFail = static_cast<int>(cmd.a); break;
      case Op::FailAcquire: machine.fail.acquire = true; break;
      case Op::HealAcquire: machine.fail.acquire = false; break;
      case Op::Dump: out << stateLine() << "\n"; break;
      // Both text pages are written whole, whether or not they are on the screen.
      case Op::Pages: {
        auto page = [](const TextPage& p) {
          std::vector<std::string> pageLines;
          for (const auto& pageLine : p.lines) pageLines.emplace_back(pageLine);
          return jsonStrings(pageLines);
        };
        out << "{\"rulesPage\":" << page(text.rulesPage) << ",\"infoPage\":" << page(text.infoPage)
            << "}\n";
        break;
      }
      case Op::Screenshot: {
        std::filesystem::path p(cmd.text);
        // A relative path counts from the start directory, not from where the tool was called.
        if (p.is_relative()) p = std::filesystem::path(startDirectory) / p;
        std::string error;
        // A picture that can't be written is reported, but the run goes on and its exit status
        // stays the same.
        if (!writeScreenshot(p.string(), error)) err << "zolbax-replay: " << error << "\n";
        break;
      }
    }
    // The remaining lines of the script are not carried out.
    if (ended) {
      out << finalLine(*ended) << "\n";
      out.flush();
      return *ended;
    }
  }
  // The script ran out with the game still alive, so it is shut down here, but only if a step had
  // started it. A ProcessExit on the way is dropped because the game did not end by itself. The
  // closing line comes afterwards so that it includes output from the shutdown.
  if (started) {
    try {
      shutdownApp();
    } catch (const headless::ProcessExit&) {
    }
  }
  out << finalLine(std::nullopt) << "\n";
  return 0;
}

}  // namespace replay
