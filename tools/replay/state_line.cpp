// The state line of `dump`, the screenshot, and the JSON text of the tool's lines.
#include "state_line.h"

#include "replay_net.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "app/frame.h"
#include "game/effects.h"
#include "game/levels.h"
#include "game/match.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "io/mouse.h"
#include "platform/headless/headless.h"
#include "replay.h"
#include "screenshot_file.h"
#include "ui/drawing.h"
#include "ui/panel.h"
#include "ui/text.h"

namespace replay {
namespace {

using headless::machine;

// Gives text, so the state line shows its yes-or-no values as the numbers 1 and 0, not as true and
// false.
const char* flag(bool v) { return v ? "1" : "0"; }

// The samples the state lines of this thread's run have reported so far.
thread_local size_t soundsReported = 0;

}  // namespace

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

// The comma goes before each item but the first, so an empty list comes out as [].
std::string jsonStrings(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + jsonString(items[i]);
  return out + "]";
}

// stateLine starts its copy of the samples at this count, so the count must never be larger than
// the machine's list. It is thread-local: a call resets the calling thread's count only.
void forgetReportedSounds() { soundsReported = 0; }

// Builds one JSON object from the game's global state, key by key. It isn't a pure read: it moves
// the count of reported sounds on, so a second call straight after the first lists no sounds.
std::string stateLine() {
  std::ostringstream o;
  // Turns one field of the board into a list with a string for each row, the numbers set side by
  // side: owners 0, 1 and 2 in a row give "012". Note that cellAt takes the column first.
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
  // Only slots with frames left are listed, and each entry starts with its slot number, so a
  // reader can tell which slot it is: slots 0 and 2 running give entries that start with 0 and 2.
  o << ",\"grows\":[";
  bool first = true;
  for (int s = 0; s < kGrowSlots; ++s) {
    const GrowEffect& g = effects.grows[s];
    if (g.frames <= 0) continue;
    o << (first ? "" : ",") << "[" << s << "," << g.col << "," << g.row << "," << g.frames << ","
      << g.player << "," << g.convertAfter << "]";
    // The comma hangs on this flag and not on `s`, since slot 0 may have been skipped.
    first = false;
  }
  o << "],\"flips\":[";
  // Set again for the second list, which would otherwise open with a comma after any grow effect.
  first = true;
  for (int s = 0; s < kFlipSlots; ++s) {
    const FlipEffect& f = effects.flips[s];
    if (f.frames <= 0) continue;
    o << (first ? "" : ",") << "[" << s << "," << f.col << "," << f.row << "," << f.frames << ","
      << f.newOwner << "]";
    first = false;
  }
  // The jump's fields are written even when none is in flight, so `jumpInFlight` has to be read
  // along with them.
  const JumpFlight& j = effects.jump;
  o << "],\"flipsActive\":" << flag(effects.flipsActive)
    << ",\"jumpInFlight\":" << flag(effects.jumpInFlight) << ",\"jump\":[" << j.fromCol << ","
    << j.fromRow << "," << j.toCol << "," << j.toRow << "," << j.steps << "," << j.player << "]"
    << ",\"scrollLine\":" << text.scrollLine << ",\"scrollCol\":" << text.scrollCol
    << ",\"penX\":" << text.penX << ",\"penY\":" << text.penY
    << ",\"lineDone\":" << flag(text.lineDone) << ",\"blinkCount\":" << text.blinkCount
    << ",\"rulesShown\":" << flag(text.rulesShown) << ",\"ballLit\":" << flag(panel.ballLit)
    << ",\"rng\":" << game.rng;
  // Copies only what was added since the last state line: with 3 reported and 5 in the list, the
  // fourth and fifth.
  std::vector<std::string> sounds(machine.sounds.begin() + static_cast<long>(soundsReported),
                                  machine.sounds.end());
  soundsReported = machine.sounds.size();
  o << ",\"sounds\":" << jsonStrings(sounds) << ",\"music\":" << flag(machine.musicPlaying);
  // The language code is put between quotes without escaping, so it must hold no character that
  // JSON escapes. netStateKeys brings its own leading comma.
  o << ",\"level\":" << levels.level << ",\"language\":\"" << languageCode(words.language) << "\""
    << ",\"movesPlayed\":" << game.movesPlayed << netStateKeys() << "}";
  return o.str();
}

bool writeScreenshot(const std::string& path, std::string& error) {
  std::error_code ec;
  const std::filesystem::path p(path);
  // With `ec` a failure here doesn't throw. The code isn't looked at, because a missing directory
  // shows up when writePngFile can't open the file. A bare file name has no parent and skips this.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  std::vector<uint8_t> rgb(1024 * 768 * 3);
  // Without a back buffer each pixel is taken as 0 and headless::pixel isn't called, so a picture
  // of full size is still written.
  const bool haveBuffer = !machine.backBuffer.empty();
  for (int y = 0; y < 768; ++y) {
    for (int x = 0; x < 1024; ++x) {
      const uint16_t p16 = haveBuffer ? headless::pixel(x, y) : 0;
      // Three bytes a pixel, rows top first, as writePngFile expects: x = 2, y = 1 starts at (1024
      // + 2) * 3 = 3078.
      uint8_t* out = &rgb[(static_cast<size_t>(y) * 1024 + x) * 3];
      out[0] = channelOf(p16, "r");
      out[1] = channelOf(p16, "g");
      out[2] = channelOf(p16, "b");
    }
  }
  return writePngFile(path, rgb.data(), 1024, 768, error);
}

}  // namespace replay
