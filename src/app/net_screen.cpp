/*
 * Draws the network game's messages straight onto the screen's pixels and takes them away again.
 * Texts are put in upper case, wrapped and drawn on a darkened box, whose rectangle joins those of
 * earlier boxes on the same board. Hiding them uses that joined rectangle to restore the
 * background, then draws grid and stones again. The drawing code here erases the cursor before it
 * touches pixels and captures what lies under it afterwards, so that the pointer's own image does
 * not become part of the picture.
 */
#include "app/net_screen.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "game/effects.h"
#include "game/match.h"
#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "ui/drawing.h"

namespace {

bool english() { return words.language == Language::English; }

// Works byte by byte on a copy. The cast to unsigned char is needed because toupper is undefined
// for negative values, which a plain char may hold.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Breaks a line for the screen at blanks, at most `width` characters a line.
void wrap(const std::string& line, size_t width, std::vector<std::string>& out) {
  std::string rest = line;
  while (rest.size() > width && out.size() < 6) {
    // The search starts at index `width`, so a blank just behind a full line still counts. The 65
    // characters of the English "kept for a minute" line for the host, at width 60, break at the
    // blank at index 59 and leave "AGAIN" for the next line.
    size_t cut = rest.rfind(' ', width);
    // Without a usable blank the text is cut hard at `width`; a blank at index 0 would otherwise
    // give an empty line.
    if (cut == std::string::npos || cut == 0) cut = width;
    out.push_back(rest.substr(0, cut));
    // The blank at the break is dropped, but after a hard cut no character may be lost.
    rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
  }
  out.push_back(rest);
}

// Where boxes stand since the board was last reset (all of them in one rectangle).
struct NoticeArea {
  uint32_t boards = 0xFFFFFFFF;  // game.boards when the first of them was drawn
  int left = 0, top = 0, right = 0, bottom = 0;
};
// One rectangle per thread, so boxes must be hidden on the thread that drew them.
thread_local NoticeArea noticeArea;

void noteNotice(int x, int y, int width, int height) {
  NoticeArea& a = noticeArea;
  // A rectangle noted for another board is replaced, not enlarged; on the same board it only
  // grows, so one call can clear several boxes.
  if (a.boards != game.boards) {
    a = NoticeArea{game.boards, x, y, x + width, y + height};
    return;
  }
  a.left = std::min(a.left, x);
  a.top = std::min(a.top, y);
  a.right = std::max(a.right, x + width);
  a.bottom = std::max(a.bottom, y + height);
}

// A few lines in the game's own font on a darkened box over the middle of the board.
void drawNotice(const std::vector<std::string>& given) {
  std::vector<std::string> lines;
  for (const std::string& line : given) wrap(upper(line), 60, lines);
  size_t widest = 0;
  for (const std::string& line : lines) widest = std::max(widest, line.size());
  // Characters are 8 pixels wide with 16 pixels of margin on each side, and lines are 20 pixels
  // apart: two lines of at most 30 characters give a box of 272 by 60.
  const int width = static_cast<int>(widest) * 8 + 32;
  const int height = static_cast<int>(lines.size()) * 20 + 20;
  const int centreX = drawing.boardLeft + game.boardCols * kSquarePitch / 2 - 5;
  const int centreY = drawing.boardTop + game.boardRows * kSquarePitch / 2 - 5;
  const int x = std::clamp(centreX - width / 2, 0, kScreenWidth - width);
  const int y = std::clamp(centreY - height / 2, 0, kScreenHeight - height);
  eraseCursor();
  noteNotice(x, y, width, height);
  markChanged(x, y, width, height);
  for (int row = y; row < y + height; ++row) {
    for (int col = x; col < x + width; ++col) {
      Pixel16& p = screenAt(col, row);
      // Each channel drops to a third, so the board stays visible, darkened, behind the text.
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
// Indexed by player number; entry 0 only fills the place before player 1.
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

void showNetLost(bool host, const net::Ending& ending, bool kept) {
  const char* title = english() ? "The network game has ended" : "Das Netzwerkspiel ist beendet";
  const char* next = english() ? (host ? "Start: play here   W: wait again" : "Start: play here   W: join again")
                               : (host ? "Start: hier spielen   W: wieder warten"
                                       : "Start: hier spielen   W: wieder verbinden");
  // Without a kept game the line about the minute is left out, since there is nothing to join
  // again.
  if (!kept) return drawNotice({title, net::endingText(ending), next});
  const char* keep = english() ? (host ? "The game is kept for a minute: the other player may join it again"
                                       : "The game is kept for a minute: W joins it again")
                               : (host ? "Das Spiel bleibt eine Minute: der andere Spieler kann wieder verbinden"
                                       : "Das Spiel bleibt eine Minute: W verbindet wieder");
  drawNotice({title, net::endingText(ending), keep, next});
}

void hideNetNotices() {
  // Copied before the reset, so that a second call finds a fresh area and draws nothing.
  const NoticeArea a = noticeArea;
  noticeArea = NoticeArea{};
  if (a.boards != game.boards) return;
  // The board with its grid's caps, and every box.
  const int left = std::max(0, std::min(a.left, drawing.boardLeft - 35));
  // The area is widened to the whole board because the grid and all stones are redrawn, not just
  // those under a box. The clamps keep the margins on the screen.
  const int top = std::max(0, std::min(a.top, drawing.boardTop - 35));
  const int right = std::min(kScreenWidth, std::max(a.right, drawing.boardLeft + game.boardCols * kSquarePitch + 25));
  const int bottom = std::min(kScreenHeight, std::max(a.bottom, drawing.boardTop + game.boardRows * kSquarePitch + 25));
  eraseCursor();
  restoreBackground(left, top, right - left, bottom - top);
  captureUnderCursor();
  drawBoardGrid(game.boardCols, game.boardRows);
  for (int row = 0; row < game.boardRows; ++row) {
    for (int col = 0; col < game.boardCols; ++col) drawStoneOver(col, row);
  }
}

void drawFarPlayerMark(int player) {
  eraseCursor();
  drawText(english() ? "FAR" : "FERN", kMarkX, kMarkY[player == 1 ? 1 : 2]);
  captureUnderCursor();
}

void removeFarPlayerMark(int player) {
  eraseCursor();
  // This also wipes the part of the face under the word, so the faces must be drawn again
  // afterwards.
  restoreBackground(kMarkX, kMarkY[player == 1 ? 1 : 2], kMarkWidth, kMarkHeight);
  drawModeFaces(game.opponent);
  captureUnderCursor();
}
