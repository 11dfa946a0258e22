#include "app/net_screen.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "ui/drawing.h"

namespace {

bool english() { return words.language == Language::English; }

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Breaks a line for the screen at blanks, at most `width` characters a line.
void wrap(const std::string& line, size_t width, std::vector<std::string>& out) {
  std::string rest = line;
  while (rest.size() > width && out.size() < 6) {
    size_t cut = rest.rfind(' ', width);
    if (cut == std::string::npos || cut == 0) cut = width;
    out.push_back(rest.substr(0, cut));
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  out.push_back(rest);
}

// A few lines in the game's own font on a darkened box over the middle of the board.
void drawNotice(const std::vector<std::string>& given) {
  std::vector<std::string> lines;
  for (const std::string& line : given) wrap(upper(line), 60, lines);
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  const int width = static_cast<int>(widest) * 8 + 32;
  const int height = static_cast<int>(lines.size()) * 20 + 20;
  const int centreX = drawing.boardLeft + game.boardCols * kSquarePitch / 2 - 5;
  const int centreY = drawing.boardTop + game.boardRows * kSquarePitch / 2 - 5;
  const int x = std::clamp(centreX - width / 2, 0, kScreenWidth - width);
  const int y = std::clamp(centreY - height / 2, 0, kScreenHeight - height);
  eraseCursor();
  markChanged(x, y, width, height);
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) {
      Pixel16& p = screenAt(col, row);
      p = packRgb(channelOf(p, "r") / 3, channelOf(p, "g") / 3, channelOf(p, "b") / 3);
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const int textX = x + (width - static_cast<int>(lines[i].size()) * 8) / 2;
    drawText(lines[i].c_str(), textX, y + 12 + static_cast<int>(i) * 20);
  }
  captureUnderCursor();
}

// Where the word stands on each player's face.
constexpr int kMarkX = 961;
constexpr int kMarkY[3] = {0, 327, 441};
constexpr int kMarkWidth = 40, kMarkHeight = 12;

}  // namespace

void showNetWaiting(bool host, const std::string& address) {
  if (host) {
    drawNotice(english() ? std::vector<std::string>{"Waiting for the other player",
                                                    "give them this address: " + address}
                         : std::vector<std::string>{"Warte auf den anderen Spieler",
                                                    "Gib ihm diese Adresse: " + address});
  } else {
    drawNotice({(english() ? "Joining the game at " : "Verbinde mit dem Spiel auf ") + address});
  }
}

void showNetLost(bool host, const net::Ending& ending) {
  const char* title = english() ? "The network game has ended" : "Das Netzwerkspiel ist beendet";
  const char* next = english() ? (host ? "Start: play here   W: wait again" : "Start: play here   W: join again")
                               : (host ? "Start: hier spielen   W: wieder warten"
                                       : "Start: hier spielen   W: wieder verbinden");
  drawNotice({title, net::endingText(ending), next});
}

void drawFarPlayerMark(int player) {
  eraseCursor();
  drawText(english() ? "FAR" : "FERN", kMarkX, kMarkY[player == 1 ? 1 : 2]);
  captureUnderCursor();
}

void removeFarPlayerMark(int player) {
  eraseCursor();
  restoreBackground(kMarkX, kMarkY[player == 1 ? 1 : 2], kMarkWidth, kMarkHeight);
  drawModeFaces(game.opponent);
  captureUnderCursor();
}
