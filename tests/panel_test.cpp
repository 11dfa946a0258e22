// The control panel: the button rectangles and their actions, the running-game gate, hover
// glows, the glass ball's lit areas, the cursor bracket around the panel's drawing, the quit
// button, and a tour of the whole panel through the replay tool.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/frame.h"
#include "game/match.h"
#include "game/effects.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "support/fixture.h"
#include "ui/drawing.h"
#include "ui/panel.h"
#include "ui/text.h"

using headless::machine;

namespace {

// ---- what the panel is made of --------------------------------------------------------------

struct Rect {
  int left, top, right, bottom;  // inclusive
};

struct Point {
  int x, y;
};
std::ostream& operator<<(std::ostream& out, const Point& p) { return out << "(" << p.x << ", " << p.y << ")"; }

// Everything a button can change.
struct Settings {
  int32_t cols = 0, rows = 0;
  int running = 0, over = 0, player = 0, mode = 0, quit = 0;
  std::array<std::array<int32_t, 3>, 2> levels{};
  std::array<int32_t, 2> wins{};
  int rules = 0;
  int32_t scrollLine = 0, scrollCol = 0;
  int grows = 0;  // running growths: a board reset queues the four start stones
  bool operator==(const Settings&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Settings& s) {
  out << "size " << s.cols << "x" << s.rows << ", running " << s.running << ", over " << s.over
      << ", player " << s.player << ", mode " << s.mode << ", quit " << s.quit << ", levels";
  for (const auto& p : s.levels) out << " " << p[0] << "/" << p[1] << "/" << p[2];
  return out << ", wins " << s.wins[0] << "/" << s.wins[1] << ", rules " << s.rules << ", scroller "
             << s.scrollLine << ":" << s.scrollCol << ", grows " << s.grows;
}

using testsupport::runningGrows;

Settings settings() {
  Settings s;
  s.cols = game.boardCols;
  s.rows = game.boardRows;
  s.running = game.gameRunning;
  s.over = game.gameOver;
  s.player = game.currentPlayer;
  s.mode = static_cast<int>(game.opponent);
  s.quit = panel.quitRequested;
  for (int p = 0; p < 2; ++p) {
    s.levels[p] = {game.players[p + 1].red, game.players[p + 1].green, game.players[p + 1].blue};
    s.wins[p] = game.players[p + 1].wins;
  }
  s.rules = text.rulesShown;
  s.scrollLine = text.scrollLine;
  s.scrollCol = text.scrollCol;
  s.grows = runningGrows();
  return s;
}

using Change = void (*)(Settings&);

struct ButtonCase {
  const char* name;
  int32_t id;
  Rect rect;
  Change press;  // what a left click does to the settings of basicState()
  Change lower;  // what the held right button does; nullptr: nothing
};

// A button's rectangle where the screen's layout puts it.
Rect buttonAt(ButtonId id) {
  const layout::ButtonRect& b = layout::kButtons[id];
  return Rect{b.left, b.top, b.right, b.bottom};
}

const ButtonCase kButtons[] = {
    {"ColsDown", ColsDown, buttonAt(ColsDown), [](Settings& s) { s.cols = 6, s.grows = 4; }, nullptr},
    {"ColsUp", ColsUp, buttonAt(ColsUp), [](Settings& s) { s.cols = 8, s.grows = 4; }, nullptr},
    {"RowsDown", RowsDown, buttonAt(RowsDown), [](Settings& s) { s.rows = 6, s.grows = 4; }, nullptr},
    {"RowsUp", RowsUp, buttonAt(RowsUp), [](Settings& s) { s.rows = 8, s.grows = 4; }, nullptr},
    {"Start", Start, buttonAt(Start), [](Settings& s) { s.running = 1, s.player = 1, s.grows = 4; }, nullptr},
    {"Stop", Stop, buttonAt(Stop), [](Settings& s) { s.running = 0; }, nullptr},
    {"Quit", Quit, buttonAt(Quit), [](Settings& s) { s.quit = 1; }, nullptr},
    {"Red1", Red1, buttonAt(Red1), [](Settings& s) { s.levels[0][0] = 8; }, [](Settings& s) { s.levels[0][0] = 6; }},
    {"Green1", Green1, buttonAt(Green1), [](Settings& s) { s.levels[0][1] = 8; }, [](Settings& s) { s.levels[0][1] = 6; }},
    {"Blue1", Blue1, buttonAt(Blue1), [](Settings& s) { s.levels[0][2] = 8; }, [](Settings& s) { s.levels[0][2] = 6; }},
    {"Red2", Red2, buttonAt(Red2), [](Settings& s) { s.levels[1][0] = 8; }, [](Settings& s) { s.levels[1][0] = 6; }},
    {"Green2", Green2, buttonAt(Green2), [](Settings& s) { s.levels[1][1] = 8; }, [](Settings& s) { s.levels[1][1] = 6; }},
    {"Blue2", Blue2, buttonAt(Blue2), [](Settings& s) { s.levels[1][2] = 8; }, [](Settings& s) { s.levels[1][2] = 6; }},
    {"TwoHumans", TwoHumans, buttonAt(TwoHumans), [](Settings& s) { s.mode = 2, s.grows = 4; }, nullptr},
    {"VersusComputer", VersusComputer, buttonAt(VersusComputer), [](Settings& s) { s.mode = 1, s.grows = 4; }, nullptr},
};

Point centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A state in which every button has something to change: a 7 x 7 board, every level at 7,
// no game (except for Stop, which is seen best while a game runs), the computer chosen
// (the humans for VersusComputer), wins on the tally.
void basicState(int32_t id) {
  game.boardCols = game.boardRows = 7;
  for (int p = 1; p <= 2; ++p) game.players[p].red = game.players[p].green = game.players[p].blue = 7;
  game.gameRunning = id == Stop ? 1 : 0;
  game.gameOver = 0;
  game.currentPlayer = 0;
  game.opponent = id == VersusComputer ? Opponent::Human : Opponent::Computer;
  game.players[1].wins = game.players[2].wins = 0;
  panel.quitRequested = 0;
  resetEffects();
}

// The glow items: source corner in the glow picture, size, screen corner.
using Glow = layout::GlowRect;
using layout::kGlows;
using layout::kBallTop;
// The lit areas by area code (none, the left plate, the right plate): screen columns, all on
// the ball's rows.
using layout::Columns;
const Columns kLitArea[3] = {{0, 0}, layout::kBallPlates[0], layout::kBallPlates[1]};

// ---- reading the screen ------------------------------------------------------------------

Pixel16 colourAt(const Picture& p, int x, int y) {
  return p.colours[p.image.pixels[y * p.image.width + x]];
}
Pixel16 backgroundAt(int x, int y) { return colourAt(pictures.backgroundImage, x, y); }
// The ball as the first composition leaves it: its picture over the background.
Pixel16 unlitBallAt(int x, int y) {
  const Pixel16 ball = colourAt(pictures.glassBallImage, x, y - kBallTop);
  return ball != 0 ? ball : backgroundAt(x, y);
}
Pixel16 glowAt(const Glow& g, int i, int j) {
  return colourAt(pictures.buttonGlowImage, g.srcX + i, g.srcY + j);
}

using Reader = Pixel16 (*)(int, int);
// With the back buffer locked: the screen itself.
Pixel16 onScreen(int x, int y) { return screenAt(x, y); }
// Between ticks: what the screen shows under the hand, that is the saved pixels inside the
// hand's box and the back buffer elsewhere.
Pixel16 beneathHand(int x, int y) {
  const int i = x - cursor.cursorSaveX, j = y - cursor.cursorSaveY;
  if (i >= 0 && i < kCursorWidth && j >= 0 && j < kCursorHeight && cursor.cursorSave[i][j] != kNothingSaved) {
    return static_cast<Pixel16>(cursor.cursorSave[i][j]);
  }
  return headless::pixel(x, y);
}

// Glow item `item` is on the screen (lit), or its place shows the background (not lit).
::testing::AssertionResult glowShown(int item, bool lit, Reader read) {
  const Glow& g = kGlows[item];
  for (int j = 0; j < g.height; ++j) {
    for (int i = 0; i < g.width; ++i) {
      const Pixel16 bg = backgroundAt(g.screenX + i, g.screenY + j);
      const Pixel16 expected = lit && glowAt(g, i, j) != 0 ? glowAt(g, i, j) : bg;
      if (read(g.screenX + i, g.screenY + j) != expected) {
        return ::testing::AssertionFailure() << "glow " << item << (lit ? " lit" : " cleared") << ": pixel "
                                             << Point{g.screenX + i, g.screenY + j} << " is " << read(g.screenX + i, g.screenY + j)
                                             << ", expected " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The glow can be told from the background at its place: the check above can fail.
bool glowVisible(int item) {
  const Glow& g = kGlows[item];
  for (int j = 0; j < g.height; ++j) {
    for (int i = 0; i < g.width; ++i) {
      if (glowAt(g, i, j) != 0 && glowAt(g, i, j) != backgroundAt(g.screenX + i, g.screenY + j)) return true;
    }
  }
  return false;
}

Pixel16 litAt(int x, int y) {
  const Pixel16 lit = colourAt(pictures.glassGlowImage, x, y - kBallTop);
  return lit != 0 ? lit : unlitBallAt(x, y);
}

// Lit area `area` (1 or 2) shows lit or unlit, skipping the pixels of `skip` (a hand box).
::testing::AssertionResult ballAreaShown(int area, bool lit, Reader read, const Rect& skip = {-1, -1, -1, -1}) {
  const Columns c = kLitArea[area];
  for (int y = kBallTop; y < kBallTop + layout::kBallHeight; ++y) {
    for (int x = c.left; x < c.left + c.width; ++x) {
      if (x >= skip.left && x <= skip.right && y >= skip.top && y <= skip.bottom) continue;
      const Pixel16 expected = lit ? litAt(x, y) : unlitBallAt(x, y);
      if (read(x, y) != expected) {
        return ::testing::AssertionFailure() << "ball area " << area << (lit ? " lit" : " unlit") << ": pixel "
                                             << Point{x, y} << " is " << read(x, y) << ", expected " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The whole lit picture's place at the top of the ball is unlit.
::testing::AssertionResult ballTopUnlit(Reader read) {
  for (int y = kBallTop; y < kBallTop + layout::kBallHeight; ++y) {
    for (int x = 0; x < layout::kBallWidth; ++x) {
      if (read(x, y) != unlitBallAt(x, y)) {
        return ::testing::AssertionFailure() << "ball pixel " << Point{x, y} << " is " << read(x, y)
                                             << ", expected unlit " << unlitBallAt(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

bool areaVisible(int area) {
  const Columns c = kLitArea[area];
  for (int y = kBallTop; y < kBallTop + layout::kBallHeight; ++y) {
    for (int x = c.left; x < c.left + c.width; ++x) {
      if (litAt(x, y) != unlitBallAt(x, y)) return true;
    }
  }
  return false;
}

uint8_t& maskAt(int x, int y) { return pictures.glassRegionImage.image.pixels[(y - kBallTop) * 220 + x]; }

// The point of the ball's test window with area code `code` that lies furthest down and to
// the right, so that the hand put there hides as little of the area as possible.
std::optional<Point> ballPoint(uint8_t code) {
  std::optional<Point> best;
  for (int y = layout::kBallMaskTop + 1; y < layout::kBallMaskBottom; ++y) {
    for (int x = layout::kBallMaskLeft + 1; x < layout::kBallMaskRight; ++x) {
      if (maskAt(x, y) == code && (!best || x + y > best->x + best->y)) best = Point{x, y};
    }
  }
  return best;
}

// ---- driving the program --------------------------------------------------------------------

class PanelTest : public testsupport::ProgramTest {
 protected:
  // Starts the program (on the forged pictures unless `directory` is given) and runs the
  // first tick, which composes the screen.
  void startTicking(const std::string& directory = "") {
    if (!directory.empty()) machine.baseDirectory = directory;
    ASSERT_FALSE(testsupport::startUp().has_value());
    ASSERT_FALSE(testsupport::tick().has_value());
  }
  // As above, then locks the back buffer and takes the hand off the screen, for calling the
  // panel's operations directly as a tick would.
  void startDirect(const std::string& directory = "") {
    startTicking(directory);
    ASSERT_TRUE(lockBackBuffer());
    eraseCursor();
  }
  static void moveTo(Point p) {
    machine.pendingDX = p.x - mouse.cursorX;
    machine.pendingDY = p.y - mouse.cursorY;
  }
  static void tickAt(Point p) {
    moveTo(p);
    ASSERT_FALSE(testsupport::tick().has_value());
    ASSERT_EQ(mouse.cursorX, p.x);
    ASSERT_EQ(mouse.cursorY, p.y);
  }
  // Press in one tick, release in the next: the click is seen in the second.
  static void clickAt(Point p) {
    tickAt(p);
    machine.leftDown = true;
    ASSERT_FALSE(testsupport::tick().has_value());
    machine.leftDown = false;
    ASSERT_FALSE(testsupport::tick().has_value());
  }
  // One tick's panel work with the cursor at `p`, called directly.
  static void hover(Point p, bool click = false, bool right = false) {
    mouse.cursorX = p.x;
    mouse.cursorY = p.y;
    mouse.clickPending = click;
    mouse.rightButtonDown = right ? 0x80 : 0;
    panelHover();
    mouse.clickPending = false;
    mouse.rightButtonDown = 0;
  }
};

// ---- hotspots -----------------------------------------------------------------------------

// Every bound of every rectangle is inclusive: the four edges and two corners act, for the
// left click and, on the colour buttons, for the right button; one pixel outside nothing acts.
// (The faces' right edge, 1017, lies beyond where the cursor can go; the rectangle is still
// tested as it is.)
TEST_F(PanelTest, EveryHotspotActsOnAllFourEdgesAndNotOnePixelOutside) {
  startDirect();
  for (const ButtonCase& b : kButtons) {
    const Rect& r = b.rect;
    const Point mid = centre(r);
    const Point inside[] = {{r.left, mid.y},  {r.right, mid.y},  {mid.x, r.top},
                            {mid.x, r.bottom}, {r.left, r.top}, {r.right, r.bottom}};
    const Point outside[] = {{r.left - 1, mid.y}, {r.right + 1, mid.y}, {mid.x, r.top - 1},
                             {mid.x, r.bottom + 1}, {r.left - 1, r.top - 1}, {r.right + 1, r.bottom + 1}};
    for (bool right : {false, true}) {
      for (const Point& p : inside) {
        SCOPED_TRACE(::testing::Message() << b.name << (right ? " right button" : " left click") << " at " << p);
        basicState(b.id);
        Settings expected = settings();
        if (!right) b.press(expected);
        if (right && b.lower != nullptr) b.lower(expected);
        hover(p, !right, right);
        EXPECT_EQ(settings(), expected);
      }
      for (const Point& p : outside) {
        SCOPED_TRACE(::testing::Message() << b.name << (right ? " right button" : " left click") << " outside at " << p);
        basicState(b.id);
        const Settings before = settings();
        hover(p, !right, right);
        EXPECT_EQ(settings(), before);
      }
    }
  }
}

// ---- sizes and levels at their limits ------------------------------------------------------

struct LimitCase {
  const char* name;
  int32_t id;
  int32_t before, after;
  bool columns;
};
const LimitCase kSizeLimits[] = {
    {"ColsDown at 5", ColsDown, 5, 5, true},  {"ColsDown at 6", ColsDown, 6, 5, true},
    {"ColsUp at 10", ColsUp, 10, 10, true},   {"ColsUp at 9", ColsUp, 9, 10, true},
    {"RowsDown at 5", RowsDown, 5, 5, false}, {"RowsDown at 6", RowsDown, 6, 5, false},
    {"RowsUp at 10", RowsUp, 10, 10, false},  {"RowsUp at 9", RowsUp, 9, 10, false},
};

// At a limit the size stays, and the board is reset all the same: the screen is drawn anew
// and the four start stones are queued in the corners of the board.
TEST_F(PanelTest, SizeButtonsStopAtFiveAndTenAndStillResetTheBoard) {
  startDirect();
  for (const LimitCase& c : kSizeLimits) {
    SCOPED_TRACE(c.name);
    game.boardCols = game.boardRows = 7;
    (c.columns ? game.boardCols : game.boardRows) = c.before;
    resetEffects();
    cellAt(0, 0).owner = 2;
    // Something on the panel that only a new composition of the screen takes away.
    for (int y = 130; y < 140; ++y) {
      for (int x = 120; x < 140; ++x) screenAt(x, y) = 0x1234;
    }
    pressButton(c.id);
    EXPECT_EQ(c.columns ? game.boardCols : game.boardRows, c.after);
    EXPECT_EQ(c.columns ? game.boardRows : game.boardCols, 7);
    const int lastCol = game.boardCols - 1, lastRow = game.boardRows - 1;
    const Point corners[] = {{0, 0}, {lastCol, 0}, {lastCol, lastRow}, {0, lastRow}};
    EXPECT_EQ(runningGrows(), 4);
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(effects.grows[slot].col, corners[slot].x) << slot;
      EXPECT_EQ(effects.grows[slot].row, corners[slot].y) << slot;
      EXPECT_EQ(effects.grows[slot].frames, 5) << slot;
    }
    EXPECT_EQ(cellAt(0, 0).owner, 0);
    for (int y = 130; y < 140; ++y) {
      for (int x = 120; x < 140; ++x) ASSERT_EQ(screenAt(x, y), backgroundAt(x, y)) << Point{x, y};
    }
  }
}

// Which player's level each colour button sets.
struct LevelButton {
  const char* name;
  int32_t id;
  int player;
  int32_t PlayerRecord::*level;
};
const LevelButton kLevelButtons[] = {
    {"Red1", Red1, 1, &PlayerRecord::red},     {"Green1", Green1, 1, &PlayerRecord::green},
    {"Blue1", Blue1, 1, &PlayerRecord::blue},  {"Red2", Red2, 2, &PlayerRecord::red},
    {"Green2", Green2, 2, &PlayerRecord::green}, {"Blue2", Blue2, 2, &PlayerRecord::blue},
};

struct LevelCase {
  const char* name;
  int32_t id;
  int player;
  int32_t PlayerRecord::*level;
  bool left;
  int32_t before, after;
};
std::vector<LevelCase> levelCases() {
  std::vector<LevelCase> out;
  for (const LevelButton& b : kLevelButtons) {
    out.push_back({b.name, b.id, b.player, b.level, true, 15, 15});
    out.push_back({b.name, b.id, b.player, b.level, true, 14, 15});
    out.push_back({b.name, b.id, b.player, b.level, false, 0, 0});
    out.push_back({b.name, b.id, b.player, b.level, false, 1, 0});
  }
  return out;
}

// Levels stay within 0..15, and the player's stone colours are rebuilt and the preview
// stone redrawn even when the level did not change; the other player's are left alone.
TEST_F(PanelTest, LevelsStopAtZeroAndFifteenAndStillRebuildTheStone) {
  startDirect();
  constexpr Pixel16 kJunk = 0x0841;
  for (const LevelCase& c : levelCases()) {
    SCOPED_TRACE(::testing::Message() << c.name << (c.left ? " left click at " : " right button at ") << c.before);
    const int player = c.player, other = 3 - player;
    const int previewX[3] = {0, 37, 142};
    for (int p = 1; p <= 2; ++p) {
      game.players[p].red = game.players[p].green = game.players[p].blue = 7;
      for (int i = 0; i < 256; ++i) pictures.stoneColours[p][i] = kJunk;
      for (int y = 51; y < 121; ++y) {
        for (int x = previewX[p]; x < previewX[p] + 70; ++x) screenAt(x, y) = kJunk;
      }
    }
    game.players[player].*c.level = c.before;
    c.left ? pressButton(c.id) : lowerButton(c.id);
    EXPECT_EQ(game.players[player].*c.level, c.after);

    // What a rebuild at the level now set gives, table and preview.
    std::vector<Pixel16> table(pictures.stoneColours[player], pictures.stoneColours[player] + 256);
    std::vector<Pixel16> preview;
    for (int y = 51; y < 121; ++y) {
      for (int x = previewX[player]; x < previewX[player] + 70; ++x) preview.push_back(screenAt(x, y));
    }
    buildStoneColours(player);
    EXPECT_EQ(table, std::vector<Pixel16>(pictures.stoneColours[player], pictures.stoneColours[player] + 256));
    EXPECT_NE(table[128], kJunk);
    size_t at = 0;
    for (int y = 51; y < 121; ++y) {
      for (int x = previewX[player]; x < previewX[player] + 70; ++x, ++at) {
        ASSERT_EQ(preview[at], screenAt(x, y)) << "preview stone at " << Point{x, y};
      }
    }
    EXPECT_EQ(pictures.stoneColours[other][128], kJunk) << "the other player's table was rebuilt";
    EXPECT_EQ(screenAt(previewX[other] + 35, 86), kJunk) << "the other player's stone was redrawn";
  }
}

struct HoldCase {
  int32_t before;
  int ticks;
  int32_t after;
};

// Held over a colour button, the right button lowers the level by one in every tick, down
// to 0 and no further.
TEST_F(PanelTest, HeldRightButtonLowersByOnePerTickNeverBelowZero) {
  startTicking();
  const HoldCase cases[] = {{5, 1, 4}, {5, 3, 2}, {5, 5, 0}, {3, 7, 0}, {0, 2, 0}};
  const Point green2 = centre(kButtons[Green2].rect);
  tickAt(green2);
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.before << " held for " << c.ticks << " ticks");
    game.players[2].green = c.before;
    machine.rightDown = true;
    ASSERT_FALSE(testsupport::tick(c.ticks).has_value());
    machine.rightDown = false;
    EXPECT_EQ(game.players[2].green, c.after);
    ASSERT_FALSE(testsupport::tick(2).has_value());
    EXPECT_EQ(game.players[2].green, c.after) << "released";
  }
  // Held while the cursor leaves the button: it stops there.
  game.players[2].green = 9;
  machine.rightDown = true;
  ASSERT_FALSE(testsupport::tick(2).has_value());
  tickAt({600, 600});
  ASSERT_FALSE(testsupport::tick(3).has_value());
  machine.rightDown = false;
  EXPECT_EQ(game.players[2].green, 7);
}

// A left click raises a level by exactly one, on the release, however long it was held.
TEST_F(PanelTest, LeftClickRaisesByOnePerClick) {
  startTicking();
  const Point blue1 = centre(kButtons[Blue1].rect);
  game.players[1].blue = 3;
  for (int i = 0; i < 3; ++i) clickAt(blue1);
  EXPECT_EQ(game.players[1].blue, 6);
  machine.leftDown = true;
  ASSERT_FALSE(testsupport::tick(6).has_value());
  EXPECT_EQ(game.players[1].blue, 6) << "held, not yet released";
  machine.leftDown = false;
  ASSERT_FALSE(testsupport::tick(3).has_value());
  EXPECT_EQ(game.players[1].blue, 7);
}

// ---- the running game ----------------------------------------------------------------------

// While a game runs every button but Stop is inert, the held right button included, and so
// are the ball's two areas; the glows and the lit areas still appear.
TEST_F(PanelTest, DuringAGameOnlyStopActsWhileGlowsAndBallLightingStillShow) {
  startDirect();
  const std::optional<Point> rules = ballPoint(1), info = ballPoint(2);
  ASSERT_TRUE(rules && info);
  game.gameRunning = 1;
  game.currentPlayer = 2;
  game.opponent = Opponent::Computer;
  game.players[1].wins = 2;
  text.scrollLine = 4;
  text.scrollCol = 3;
  for (const ButtonCase& b : kButtons) {
    if (b.id == Stop) continue;
    SCOPED_TRACE(b.name);
    const Settings before = settings();
    hover(centre(b.rect), true);
    EXPECT_EQ(settings(), before);
    if (b.id <= Quit) {
      ASSERT_TRUE(glowVisible(b.id));
      EXPECT_TRUE(glowShown(b.id, true, onScreen));
    }
    hover(centre(b.rect), false, true);
    EXPECT_EQ(settings(), before) << "right button";
  }
  for (int area : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "ball area " << area);
    const Settings before = settings();
    ASSERT_TRUE(areaVisible(area));
    hover(area == 1 ? *rules : *info, true);
    EXPECT_EQ(settings(), before);
    EXPECT_EQ(panel.ballLit, 1);
    EXPECT_TRUE(ballAreaShown(area, true, onScreen));
  }
  for (int32_t id : {ShowRules, ShowInfo}) {
    const Settings before = settings();
    pressButton(id);
    EXPECT_EQ(settings(), before) << id;
  }

  // Stop: the game ends and nothing else changes.
  Settings expected = settings();
  expected.running = 0;
  hover(centre(kButtons[Stop].rect), true);
  EXPECT_EQ(settings(), expected);
  EXPECT_TRUE(glowShown(Stop, true, onScreen));
}

// Ids that name no button do nothing, and the right button does nothing off the colours.
TEST_F(PanelTest, IdsWithoutAnActionDoNothing) {
  startDirect();
  const Settings before = settings();
  for (int32_t id : {15, 16, 17, 18, 19, -1, 22, 1000}) {
    pressButton(id);
    EXPECT_EQ(settings(), before) << "press " << id;
  }
  for (int32_t id : {ColsDown, ColsUp, Start, Stop, Quit, TwoHumans, VersusComputer, ShowRules, ShowInfo, ButtonId{15}, ButtonId{-1}}) {
    lowerButton(id);
    EXPECT_EQ(settings(), before) << "lower " << id;
  }
}

// Stop in the middle of a game leaves the board and the stone counts on the screen as they
// are; the next Start resets the board.
TEST_F(PanelTest, StopLeavesTheBoardAndTheCountsOnTheScreen) {
  startTicking();
  clickAt(centre(kButtons[Start].rect));
  ASSERT_EQ(game.gameRunning, 1);
  ASSERT_FALSE(testsupport::tick(6).has_value());
  ASSERT_EQ(runningGrows(), 0);
  ASSERT_EQ(cellAt(0, 0).owner, 1);
  ASSERT_EQ(game.players[1].pieces, 2);
  // The board with its frame of caps, and the two count fields.
  const Rect areas[] = {{370, 160, 824, 614}, {58, 128, 81, 139}, {164, 128, 187, 139}};
  auto picture = [&] {
    std::vector<Pixel16> out;
    for (const Rect& r : areas) {
      for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) out.push_back(beneathHand(x, y));
      }
    }
    return out;
  };
  const std::vector<Pixel16> during = picture();
  // The counts show on the screen: their fields are not the bare background.
  bool countShown = false;
  for (int x = 58; x < 82; ++x) countShown |= headless::pixel(x, 134) != backgroundAt(x, 134);
  ASSERT_TRUE(countShown);

  clickAt(centre(kButtons[Stop].rect));
  EXPECT_EQ(game.gameRunning, 0);
  EXPECT_EQ(game.gameOver, 0);
  ASSERT_FALSE(testsupport::tick(3).has_value());
  EXPECT_EQ(picture(), during);
  EXPECT_EQ(cellAt(0, 0).owner, 1);
  EXPECT_EQ(game.players[1].pieces, 2);
  EXPECT_EQ(game.players[2].pieces, 2);

  cellAt(2, 2).owner = 1;
  clickAt(centre(kButtons[Start].rect));
  EXPECT_EQ(game.gameRunning, 1);
  EXPECT_EQ(game.currentPlayer, 1);
  EXPECT_EQ(cellAt(2, 2).owner, 0);
  EXPECT_EQ(cellAt(0, 0).owner, 0);
  EXPECT_EQ(runningGrows(), 4);
}

// After a game has ended, Stop also clears gameOver (which keeps the last growths running).
TEST_F(PanelTest, StopAfterTheEndOfAGameClearsGameOver) {
  startDirect();
  game.gameRunning = 0;
  game.gameOver = 1;
  hover(centre(kButtons[Stop].rect), true);
  EXPECT_EQ(game.gameOver, 0);
  EXPECT_EQ(game.gameRunning, 0);
}

// ---- the choice of opponent ----------------------------------------------------------------

// The pixels of the tally's two rows of marks.
std::vector<Pixel16> tallyPixels() {
  std::vector<Pixel16> out;
  for (int y = layout::kTallyTop; y < layout::kTallyTop + layout::kTallyHeight; ++y) {
    for (int x = layout::kTallyLeft; x < layout::kTallyLeft + layout::kTallyWidth; ++x) out.push_back(screenAt(x, y));
  }
  return out;
}
std::vector<Pixel16> tallyBackground() {
  std::vector<Pixel16> out;
  for (int y = layout::kTallyTop; y < layout::kTallyTop + layout::kTallyHeight; ++y) {
    for (int x = layout::kTallyLeft; x < layout::kTallyLeft + layout::kTallyWidth; ++x) out.push_back(backgroundAt(x, y));
  }
  return out;
}

// The upper face (the two humans) is drawn from the picture of the chosen face.
bool upperFaceChosen() {
  for (int y = 0; y < 134; ++y) {
    for (int x = 0; x < 70; ++x) {
      const Pixel16 face = colourAt(pictures.facesChosenImage, x, y);
      if (face != 0 && screenAt(957 + x, 323 + y) != face) return false;
    }
  }
  return true;
}

// Clicking the face already chosen does nothing; the other face clears both players' wins,
// so the tally disappears with the new board.
TEST_F(PanelTest, ChoosingTheChosenOpponentDoesNothingAndTheOtherClearsTheWins) {
  startDirect();
  ASSERT_EQ(game.opponent, Opponent::Computer);
  game.players[1].wins = 3;
  game.players[2].wins = 7;
  drawTally();
  const std::vector<Pixel16> tally = tallyPixels();
  ASSERT_NE(tally, tallyBackground());
  ASSERT_FALSE(upperFaceChosen());
  cellAt(1, 1).owner = 2;

  Settings before = settings();
  hover(centre(kButtons[VersusComputer].rect), true);
  EXPECT_EQ(settings(), before);
  EXPECT_EQ(tallyPixels(), tally);
  EXPECT_EQ(cellAt(1, 1).owner, 2);

  hover(centre(kButtons[TwoHumans].rect), true);
  Settings expected = before;
  expected.mode = 2;
  expected.wins = {0, 0};
  expected.grows = 4;
  EXPECT_EQ(settings(), expected);
  EXPECT_EQ(tallyPixels(), tallyBackground());
  EXPECT_EQ(cellAt(1, 1).owner, 0);
  // The faces swap: the upper one is now drawn from the picture of the chosen face.
  EXPECT_TRUE(upperFaceChosen());

  // And back: the computer again, the wins cleared again.
  game.players[2].wins = 1;
  hover(centre(kButtons[TwoHumans].rect), true);
  EXPECT_EQ(game.players[2].wins, 1);
  hover(centre(kButtons[VersusComputer].rect), true);
  EXPECT_EQ(game.opponent, Opponent::Computer);
  EXPECT_EQ(game.players[2].wins, 0);
}

// ---- glows --------------------------------------------------------------------------------

// A glow stays on the screen when the cursor jumps from its item straight onto another; all
// of them go in the first tick in which the cursor is over none of the seven.
TEST_F(PanelTest, GlowsStayAfterJumpsBetweenItemsUntilTheCursorIsOverNone) {
  startTicking();
  for (int item = 0; item < 7; ++item) {
    ASSERT_TRUE(glowVisible(item)) << item;
    EXPECT_TRUE(glowShown(item, false, beneathHand));
  }
  // The bottom-right corner of each button, so that the hand hides nothing of its glow.
  auto corner = [](int32_t id) { return Point{kButtons[id].rect.right, kButtons[id].rect.bottom}; };
  const int32_t path[] = {ColsDown, Start, Quit, RowsUp};
  std::vector<int> shown;
  for (int32_t id : path) {
    SCOPED_TRACE(kButtons[id].name);
    tickAt(corner(id));
    shown.push_back(id);
    for (int item = 0; item < 7; ++item) {
      const bool lit = std::find(shown.begin(), shown.end(), item) != shown.end();
      EXPECT_TRUE(glowShown(item, lit, beneathHand));
    }
  }
  // A colour button has no glow item: the cursor is over none of the seven.
  tickAt(centre(kButtons[Red2].rect));
  for (int item = 0; item < 7; ++item) EXPECT_TRUE(glowShown(item, false, beneathHand));
  tickAt(corner(Stop));
  for (int item = 0; item < 7; ++item) EXPECT_TRUE(glowShown(item, item == Stop, beneathHand));
  tickAt({600, 400});
  for (int item = 0; item < 7; ++item) EXPECT_TRUE(glowShown(item, false, beneathHand));
}

// ---- the glass ball -----------------------------------------------------------------------

// From area 1 straight to area 2 both stay lit; in the first tick off both, the whole top of
// the ball is restored at once, whether the cursor left the test window or only the areas.
TEST_F(PanelTest, BothBallAreasStayLitUntilTheCursorLeavesBoth) {
  startTicking();
  const std::optional<Point> rules = ballPoint(1), info = ballPoint(2), none = ballPoint(0);
  ASSERT_TRUE(rules && info && none);
  ASSERT_TRUE(areaVisible(1) && areaVisible(2));
  ASSERT_TRUE(ballTopUnlit(beneathHand));
  for (const Point exit : {Point{5, 380}, *none, Point{600, 400}}) {
    SCOPED_TRACE(::testing::Message() << "leaving to " << exit);
    tickAt(*rules);
    EXPECT_EQ(panel.ballLit, 1);
    EXPECT_TRUE(ballAreaShown(1, true, beneathHand));
    EXPECT_TRUE(ballAreaShown(2, false, beneathHand));
    tickAt(*info);
    EXPECT_EQ(panel.ballLit, 1);
    EXPECT_TRUE(ballAreaShown(1, true, beneathHand));
    EXPECT_TRUE(ballAreaShown(2, true, beneathHand));
    tickAt(exit);
    EXPECT_EQ(panel.ballLit, 0);
    EXPECT_TRUE(ballTopUnlit(beneathHand));
  }
}

// The mask is asked only strictly inside 10 < x < 200 and 340 < y < 430, at row y - 337 and
// column x of the mask.
TEST_F(PanelTest, BallTestWindowIsExclusive) {
  startDirect();
  struct Case {
    Point p;
    bool lit;
  };
  const Case cases[] = {{{10, 380}, false},  {{11, 380}, true},  {{199, 380}, true}, {{200, 380}, false},
                        {{100, 340}, false}, {{100, 341}, true}, {{100, 429}, true}, {{100, 430}, false}};
  std::memset(pictures.glassRegionImage.image.pixels, 0, 220 * 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p);
    maskAt(c.p.x, c.p.y) = 1;
    hover(c.p);
    EXPECT_EQ(panel.ballLit, c.lit ? 1 : 0);
    maskAt(c.p.x, c.p.y) = 0;
    hover({600, 400});
    EXPECT_EQ(panel.ballLit, 0);
  }
}

// A code other than 0, 1 and 2 counts as hovering the ball but lights nothing and is no
// button.
TEST_F(PanelTest, OtherMaskCodesSetBallLitButDrawAndTriggerNothing) {
  startDirect();
  const std::optional<Point> none = ballPoint(0);
  ASSERT_TRUE(none);
  text.scrollLine = 6;
  text.scrollCol = 4;
  for (uint8_t code : {3, 7, 255}) {
    SCOPED_TRACE(::testing::Message() << "code " << int{code});
    maskAt(none->x, none->y) = code;
    ASSERT_TRUE(ballTopUnlit(onScreen));
    const Settings before = settings();
    hover(*none, true);
    EXPECT_EQ(panel.ballLit, 1);
    EXPECT_TRUE(ballTopUnlit(onScreen));
    EXPECT_EQ(settings(), before);
    hover({600, 400});
    EXPECT_EQ(panel.ballLit, 0);
  }
}

// A click on an area switches the page, which redraws the whole ball unlit in that tick; the
// next tick lights the area again while the cursor stays on it.
TEST_F(PanelTest, ClickOnABallAreaShowsItUnlitInThatTickAndLitInTheNext) {
  startTicking();
  struct Case {
    int area;
    int rulesShown;
  };
  for (const Case c : {Case{1, 1}, Case{2, 0}, Case{1, 1}}) {
    SCOPED_TRACE(::testing::Message() << "area " << c.area);
    const Point p = *ballPoint(static_cast<uint8_t>(c.area));
    tickAt(p);
    ASSERT_FALSE(testsupport::tick(8).has_value());
    EXPECT_TRUE(ballAreaShown(c.area, true, beneathHand));
    EXPECT_GT(text.scrollCol + text.scrollLine, 0) << "the scroller has moved on";
    machine.leftDown = true;
    ASSERT_FALSE(testsupport::tick().has_value());
    EXPECT_TRUE(ballAreaShown(c.area, true, beneathHand)) << "pressed, not yet clicked";
    machine.leftDown = false;
    ASSERT_FALSE(testsupport::tick().has_value());
    EXPECT_EQ(text.rulesShown, c.rulesShown);
    EXPECT_EQ(text.scrollLine, 0);
    EXPECT_EQ(text.scrollCol, 0);
    EXPECT_EQ(panel.ballLit, 1);
    EXPECT_TRUE(ballTopUnlit(beneathHand));
    ASSERT_FALSE(testsupport::tick().has_value());
    EXPECT_TRUE(ballAreaShown(c.area, true, beneathHand));
  }
}

// ---- the cursor bracket ------------------------------------------------------------------

using Snapshot = std::vector<Pixel16>;
Snapshot snapshot() {
  Snapshot out;
  out.reserve(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) out.push_back(screenAt(x, y));
  }
  return out;
}
void restore(const Snapshot& s) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) screenAt(x, y) = s[static_cast<size_t>(y) * kScreenWidth + x];
  }
}
Pixel16 at(const Snapshot& s, int x, int y) { return s[static_cast<size_t>(y) * kScreenWidth + x]; }

// The first pixel where two screens differ, or nothing.
std::optional<Point> firstDifference(const Snapshot& a, const Snapshot& b) {
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (at(a, x, y) != at(b, x, y)) return Point{x, y};
    }
  }
  return std::nullopt;
}

// Makes a picture's colours stand out from the plain fixture ramps.
void tint(Picture& p) {
  for (int i = 1; i < 256; ++i) p.colours[i] = packRgb(255, static_cast<uint16_t>(i), 40);
}

enum class Bracket {
  Kept,         // taken off before, saved again after, and something under the hand changes
  KeptBlank,    // taken off and saved again, with nothing drawn in between
  Unbracketed,  // the hand is drawn over and nothing is saved again
};

struct BracketCase {
  const char* name;
  Point hand;
  void (*prepare)();  // runs before, with nothing of the hand on the screen
  void (*draw)();
  Bracket bracket;
};

void drawAllGlows() {
  for (int item = 0; item < 7; ++item) drawGlow(item);
}
void markBall(uint8_t code, Point p) {
  tint(pictures.glassGlowImage);
  maskAt(p.x, p.y) = code;
}
void hoverAt(int x, int y) {
  mouse.cursorX = x;
  mouse.cursorY = y;
  panelHover();
}

// A few pixels under the hand that neither the background nor the faces paint (index 0 is
// black in the fixture's palette): a redraw of the whole screen shows there whatever was left
// on it, the hand included unless it was taken off first.
void holeInPicture(Point hand) {
  for (int y = hand.y + 10; y < hand.y + 20; ++y) {
    for (int x = hand.x + 10; x < hand.x + 20; ++x) {
      pictures.backgroundImage.image.pixels[y * 1024 + x] = 0;
      // The upper face comes from rows 0 to 133 of a face picture, the lower from rows 135 on.
      const int faceRow = y < 457 ? y - 323 : y - 457 + 135;
      for (Picture* face : {&pictures.facesChosenImage, &pictures.facesOtherImage}) {
        face->image.pixels[faceRow * 70 + x - 957] = 0;
      }
    }
  }
}

const BracketCase kBracketCases[] = {
    {"glow 0", {45, 160}, nullptr, [] { drawGlow(0); }, Bracket::Kept},
    {"glow 1", {97, 158}, nullptr, [] { drawGlow(1); }, Bracket::Kept},
    {"glow 2", {28, 176}, nullptr, [] { drawGlow(2); }, Bracket::Kept},
    {"glow 3", {27, 207}, nullptr, [] { drawGlow(3); }, Bracket::Kept},
    {"glow 4", {150, 158}, nullptr, [] { drawGlow(4); }, Bracket::Kept},
    {"glow 5", {160, 187}, nullptr, [] { drawGlow(5); }, Bracket::Kept},
    {"glow 6", {158, 215}, nullptr, [] { drawGlow(6); }, Bracket::Kept},
    {"an item without a glow", {150, 158}, nullptr, [] { drawGlow(7); }, Bracket::KeptBlank},
    {"clearing the glows", {150, 158}, drawAllGlows, clearGlows, Bracket::Kept},
    {"lighting area 1", {50, 380}, [] { markBall(1, {50, 380}); }, [] { hoverAt(50, 380); }, Bracket::Kept},
    {"lighting area 2", {150, 380}, [] { markBall(2, {150, 380}); }, [] { hoverAt(150, 380); }, Bracket::Kept},
    // The hand reaches below the restored rows, so a hand left there would show.
    {"restoring the ball", {5, 400},
     [] {
       markBall(1, {50, 380});
       markBall(2, {150, 380});
       hoverAt(50, 380);
       hoverAt(150, 380);
     },
     [] { hoverAt(5, 400); }, Bracket::Kept},
    {"choosing the humans", {962, 331},
     [] {
       tint(pictures.facesChosenImage);
       holeInPicture({962, 331});
     },
     [] { pressButton(TwoHumans); }, Bracket::Kept},
    {"choosing the computer", {962, 489},
     [] {
       tint(pictures.facesChosenImage);
       holeInPicture({962, 489});
       game.opponent = Opponent::Human;
     },
     [] { pressButton(VersusComputer); }, Bracket::Kept},
    // The size and Start buttons reset the board without the bracket: the glow under the
    // hand is still what is saved afterwards, although the new background covers it.
    {"a size button", {99, 162}, [] { drawGlow(ColsUp); }, [] { pressButton(ColsUp); }, Bracket::Unbracketed},
    {"Start", {153, 160}, [] { drawGlow(Start); }, [] { pressButton(Start); }, Bracket::Unbracketed},
};

// Whatever the panel draws is drawn with the hand taken off first and saved under it again
// afterwards: the screen ends up as if the hand had never been there, and when the hand
// moves on, the new drawing stays. The plain fixture pictures paint every pixel of the hand's
// box, so that a hand left behind would show.
TEST_F(PanelTest, PanelDrawingKeepsTheCursorBracket) {
  for (const BracketCase& c : kBracketCases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    startDirect(testsupport::makeFixtureData());
    if (c.prepare != nullptr) c.prepare();
    mouse.cursorX = c.hand.x;
    mouse.cursorY = c.hand.y;
    resetCursor();
    const GameState savedGame = game;
    const PanelState savedPanel = panel;
    const DrawingState savedDrawing = drawing;
    const TextState savedText = text;
    const Snapshot clean = snapshot();
    // The drawing on a screen without the hand.
    c.draw();
    const Snapshot reference = snapshot();

    // The same drawing with the hand on the screen.
    restore(clean);
    game = savedGame;
    panel = savedPanel;
    drawing = savedDrawing;
    text = savedText;
    resetEffects();
    resetCursor();
    drawHand();
    ASSERT_TRUE(firstDifference(snapshot(), clean).has_value()) << "the hand does not show";
    int32_t savedBefore[80][50];
    std::memcpy(savedBefore, cursor.cursorSave, sizeof savedBefore);
    c.draw();

    if (c.bracket == Bracket::Unbracketed) {
      EXPECT_EQ(std::memcmp(savedBefore, cursor.cursorSave, sizeof savedBefore), 0)
          << "the pixels under the hand were saved again";
      // What the saved pixels hold differs from the new picture, so a new save would show.
      bool stale = false;
      for (int i = 0; i < kCursorWidth; ++i) {
        for (int j = 0; j < kCursorHeight; ++j) stale |= cursor.cursorSave[i][j] != at(reference, c.hand.x + i, c.hand.y + j);
      }
      EXPECT_TRUE(stale);
      continue;
    }
    const std::optional<Point> wrong = firstDifference(snapshot(), reference);
    EXPECT_FALSE(wrong.has_value()) << "at " << *wrong << ": the hand was not taken off first";
    // Under the hand the drawing changed something, so a missing save would show.
    bool changedUnderHand = false;
    for (int i = 0; i < kCursorWidth; ++i) {
      for (int j = 0; j < kCursorHeight; ++j) {
        const int x = c.hand.x + i, y = c.hand.y + j;
        if (x >= kScreenWidth || y >= kScreenHeight) continue;
        ASSERT_EQ(cursor.cursorSave[i][j], at(reference, x, y)) << "saved pixel " << Point{x, y};
        changedUnderHand |= at(reference, x, y) != at(clean, x, y);
      }
    }
    EXPECT_EQ(changedUnderHand, c.bracket == Bracket::Kept);
    mouse.cursorX = 600;
    mouse.cursorY = 600;
    drawHand();
    eraseCursor();
    const std::optional<Point> lost = firstDifference(snapshot(), reference);
    EXPECT_FALSE(lost.has_value()) << "at " << *lost << ": the hand moving on did not keep the drawing";
  }
}

// ---- quitting ---------------------------------------------------------------------------

// Quit sets quitRequested; that tick still ends normally (its flip and the turn switch at the
// end of the call), and the next pass of the loop ends it without another frame step, with
// exit status 0.
TEST_F(PanelTest, QuitEndsTheLoopBeforeTheNextFrameStepWithStatusZero) {
  startTicking();
  tickAt(centre(kButtons[Quit].rect));
  machine.leftDown = true;
  ASSERT_FALSE(testsupport::tick().has_value());
  machine.leftDown = false;
  game.currentPlayer = 1;
  game.turnDone = 1;
  const int flips = machine.flips;
  const uint32_t ticks = frame.tickCount;
  ASSERT_FALSE(testsupport::tick().has_value()) << "the loop goes on to the end of this pass";
  EXPECT_EQ(panel.quitRequested, 1);
  EXPECT_EQ(frame.tickCount, ticks + 1);
  EXPECT_EQ(machine.flips, flips + 1);
  EXPECT_EQ(game.currentPlayer, 2);
  EXPECT_EQ(game.turnDone, 0);

  const std::optional<int> status = testsupport::tick();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(frame.tickCount, ticks + 1) << "no frame step after the quit";
  EXPECT_EQ(machine.flips, flips + 1);
  EXPECT_TRUE(machine.windowExists) << "the window is left to the end of the process";
  EXPECT_FALSE(machine.acquired);
  EXPECT_FALSE(machine.soundRunning);
}

// ---- a tour through the replay tool ---------------------------------------------------------

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::array<uint8_t, 3> at(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};
Png readPng(const std::string& path) {
  Png out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.rgb.data() + static_cast<size_t>(y) * out.width * 3, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return out;
}
std::array<uint8_t, 3> channels(Pixel16 p) { return {channelOf(p, "r"), channelOf(p, "g"), channelOf(p, "b")}; }

// The whole panel toured by a script: every button hovered and pressed, the colours held with
// the right button, the ball's areas lit and clicked, a game started and stopped, and Quit
// ending the run with status 0. The screenshots of the glows and the lit ball stay in
// <temp>/zolbax-panel-tour-<process id> for looking at.
TEST_F(PanelTest, ReplayTourOfThePanelEndsWithQuit) {
  // The forged pictures, as the tool will load them, to find the ball's areas and to know
  // what the screenshots must show.
  startTicking();
  const std::optional<Point> rules = ballPoint(1), info = ballPoint(2);
  ASSERT_TRUE(rules && info);
  // One folder per process: other runs of the suite may be touring at the same time.
  const auto dir = std::filesystem::temp_directory_path() / ("zolbax-panel-tour-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto shot = [&](const std::string& name) { return "screenshot " + (dir / (name + ".png")).string() + "\n"; };
  auto at = [](Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
  auto corner = [](int32_t id) { return Point{kButtons[id].rect.right, kButtons[id].rect.bottom}; };

  struct TourStop {
    std::string commands;
    std::vector<std::string> expect;  // in the dump that follows the commands
  };
  std::vector<TourStop> tour;
  tour.push_back({"step\n" + shot("start"), {R"("boardCols":6,"boardRows":6)", R"("ballLit":0)"}});
  // The size buttons: hover (the glow), click.
  const struct {
    int32_t id;
    const char* after;
  } sizes[] = {{ColsDown, R"("boardCols":5,"boardRows":6)"},
               {ColsUp, R"("boardCols":6,"boardRows":6)"},
               {RowsDown, R"("boardCols":6,"boardRows":5)"},
               {RowsUp, R"("boardCols":6,"boardRows":6)"}};
  for (const auto& s : sizes) {
    tour.push_back({"moveto " + at(corner(s.id)) + "\ntick\n" + shot(std::string("glow-") + kButtons[s.id].name) +
                        "click " + at(corner(s.id)) + "\n",
                    {s.after}});
  }
  tour.push_back({"click " + at(corner(ColsUp)) + "\nclick " + at(corner(RowsUp)) + "\n",
                  {R"("boardCols":7,"boardRows":7)"}});
  // The colours: a click raises by one, the right button held for three ticks lowers by three.
  // From 13, 2, 2 and 0, 0, 6, one button after the other.
  const char* raised[] = {R"("levels":[[14,2,2],[0,0,6]])", R"("levels":[[11,3,2],[0,0,6]])",
                          R"("levels":[[11,0,3],[0,0,6]])", R"("levels":[[11,0,0],[1,0,6]])",
                          R"("levels":[[11,0,0],[0,1,6]])", R"("levels":[[11,0,0],[0,0,7]])"};
  const char* held[] = {R"("levels":[[11,2,2],[0,0,6]])", R"("levels":[[11,0,2],[0,0,6]])",
                        R"("levels":[[11,0,0],[0,0,6]])", R"("levels":[[11,0,0],[0,0,6]])",
                        R"("levels":[[11,0,0],[0,0,6]])", R"("levels":[[11,0,0],[0,0,4]])"};
  for (int32_t id = Red1; id <= Blue2; ++id) {
    const Point p = centre(kButtons[id].rect);
    tour.push_back({"click " + at(p) + "\n", {raised[id - Red1]}});
    tour.push_back({"right down\nticks 3\nright up\ntick\n", {held[id - Red1]}});
  }
  // The faces.
  tour.push_back({"moveto " + at({1000, 400}) + "\ntick\nclick " + at({1000, 400}) + "\n" + shot("faces-humans"),
                  {R"("opponentMode":2)"}});
  tour.push_back({"click " + at({1000, 520}) + "\n", {R"("opponentMode":1)"}});
  // The ball: area 1 lit, then both, then a click on each.
  tour.push_back({"moveto " + at(*rules) + "\ntick\n" + shot("ball-rules"), {R"("ballLit":1)"}});
  tour.push_back({"moveto " + at(*info) + "\ntick\n" + shot("ball-both"), {R"("ballLit":1)"}});
  tour.push_back({"click " + at(*rules) + "\n" + shot("ball-clicked"),
                  {R"("scrollLine":0,"scrollCol":0,)", R"("rulesShown":1,"ballLit":1)"}});
  tour.push_back({"ticks 5\nclick " + at(*info) + "\n", {R"("rulesShown":0,"ballLit":1)"}});
  tour.push_back({"moveto 600 300\ntick\n" + shot("ball-restored"), {R"("ballLit":0)"}});
  // Stop and Quit glow, do nothing useful yet; then a game, stopped.
  tour.push_back({"moveto " + at(corner(Stop)) + "\ntick\n" + shot("glow-Stop") + "moveto " + at(corner(Quit)) +
                      "\ntick\n" + shot("glow-Quit") + "moveto " + at(corner(Start)) + "\ntick\n" +
                      shot("glow-Start") + "click " + at(corner(Start)) + "\nticks 8\n" + shot("game"),
                  {R"("gameRunning":1,)", R"("pieces":[2,2])", R"("grows":[])"}});
  tour.push_back({"click " + at(corner(Quit)) + "\n", {R"("gameRunning":1,)", R"("quitRequested":0)"}});
  tour.push_back({"click " + at(corner(Stop)) + "\n" + shot("stopped"),
                  {R"("gameRunning":0,"gameOver":0,)", R"("owners":["1000002","0000000")"}});

  std::string script;
  for (const TourStop& s : tour) script += s.commands + "dump\n";
  script += "click " + at(corner(Quit)) + "\ntick\ndump\n";
  const testsupport::ReplayRun run = testsupport::replay(script);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.lines.size(), tour.size() + 1) << run.err;
  for (size_t i = 0; i < tour.size(); ++i) {
    for (const std::string& e : tour[i].expect) {
      EXPECT_NE(run.lines[i].find(e), std::string::npos) << "after:\n" << tour[i].commands << "\n" << run.lines[i];
    }
  }
  EXPECT_EQ(run.lines.back(), R"({"exit":0,"stdout":[],"debug":[],"messageBoxes":[]})");

  // The screenshots show the glows and the lit areas, and the start shot shows neither.
  startTicking();
  const Png start = readPng((dir / "start.png").string());
  ASSERT_EQ(start.width, 1024);
  for (int32_t id : {ColsDown, ColsUp, RowsDown, RowsUp, Start, Stop, Quit}) {
    SCOPED_TRACE(kButtons[id].name);
    const Png glow = readPng((dir / (std::string("glow-") + kButtons[id].name + ".png")).string());
    ASSERT_EQ(glow.width, 1024);
    const Glow& g = kGlows[id];
    for (int j = 0; j < g.height; ++j) {
      for (int i = 0; i < g.width; ++i) {
        const Pixel16 lit = glowAt(g, i, j) != 0 ? glowAt(g, i, j) : backgroundAt(g.screenX + i, g.screenY + j);
        ASSERT_EQ(glow.at(g.screenX + i, g.screenY + j), channels(lit)) << Point{g.screenX + i, g.screenY + j};
        ASSERT_EQ(start.at(g.screenX + i, g.screenY + j), channels(backgroundAt(g.screenX + i, g.screenY + j))) << Point{g.screenX + i, g.screenY + j};
      }
    }
  }
  const Png one = readPng((dir / "ball-rules.png").string());
  const Png both = readPng((dir / "ball-both.png").string());
  const Png clicked = readPng((dir / "ball-clicked.png").string());
  const Png restored = readPng((dir / "ball-restored.png").string());
  ASSERT_TRUE(one.width == 1024 && both.width == 1024 && clicked.width == 1024 && restored.width == 1024);
  auto handBox = [](Point p) { return Rect{p.x, p.y, p.x + kCursorWidth - 1, p.y + kCursorHeight - 1}; };
  for (int area : {1, 2}) {
    const Columns c = kLitArea[area];
    for (int y = kBallTop; y < kBallTop + layout::kBallHeight; ++y) {
      for (int x = c.left; x < c.left + c.width; ++x) {
        const auto unlit = channels(unlitBallAt(x, y)), lit = channels(litAt(x, y));
        const Rect h1 = handBox(*rules), h2 = handBox(*info);
        const bool under1 = x >= h1.left && x <= h1.right && y >= h1.top && y <= h1.bottom;
        const bool under2 = x >= h2.left && x <= h2.right && y >= h2.top && y <= h2.bottom;
        if (!under1) {
          ASSERT_EQ(one.at(x, y), area == 1 ? lit : unlit) << "one lit, area " << area << " " << Point{x, y};
          ASSERT_EQ(clicked.at(x, y), unlit) << "clicked, area " << area << " " << Point{x, y};
        }
        if (!under2) {
          ASSERT_EQ(both.at(x, y), lit) << "both lit, area " << area << " " << Point{x, y};
        }
        ASSERT_EQ(restored.at(x, y), unlit) << "restored, area " << area << " " << Point{x, y};
      }
    }
  }
}

}  // namespace
