// The two text pages and the glass ball's typewriter: typing, blinking, scrolling, starting
// over, switching pages and the glass colours.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "gfx/pcx.h"
#include "io/mouse.h"
#include "replay.h"
#include "support/fixture.h"
#include "ui/drawing.h"
#include "ui/text.h"

namespace {

using testsupport::ProgramTest;

// Drives the typewriter one scrollerTick at a time and reads the outcome back from the scroller's
// fields in `text` and from pixels on the screen. The typing tests first give the ball one flat
// colour and load a font whose glyphs spell their own number, so that characterAt can tell which
// character stands in a cell; showLines then supplies a page and puts the scroller at its start.
// The tests write directly to the shared `pictures`, `text`, `words` and `mouse`. The last one
// instead runs a script through replay::run and checks the JSON it prints.
struct Rgb {
  int r, g, b;
};
// Wanted colours are turned into screen pixels before they are compared, so a test never compares
// 8-bit channels with what a 16-bit pixel can hold.
Pixel16 pack(Rgb c) { return packRgb(c.r, c.g, c.b); }

using testsupport::startLocked;

// A plain ball of one colour and a font whose glyph for character code c carries the bits
// of c - 32 in the first six pixels of its top row, in colour `ink`; everything else of the
// font is transparent.
void plainBallAndCodedFont(Rgb ball, Rgb ink) {
  Picture& glass = pictures.glassBallImage;
  // Every glass pixel gets index 1, so the single palette entry set next decides the whole ball.
  // Only the pictures change here; the screen keeps its old pixels until something repaints them.
  std::memset(glass.image.pixels, 1, 218 * 432);
  glass.colours[1] = pack(ball);
  Picture& font = pictures.fontImage;
  std::memset(font.image.pixels, 0, 472 * 12);
  std::memset(font.colours, 0, 256 * sizeof(Pixel16));
  font.colours[1] = pack(ink);
  // The 59 glyphs, each 8 pixels wide, fill the 472-pixel row and stand for codes 32 to 90; six
  // bits are enough because 58 < 64. 'A' is glyph 65 - 32 = 33, binary 100001, so it inks pixels
  // 264 and 269 of the row, the first and sixth of its cell.
  for (int g = 0; g < 59; ++g) {
    for (int b = 0; b < 6; ++b) {
      if (g & (1 << b)) font.image.pixels[g * 8 + b] = 1;
    }
  }
}

// Which character the coded font shows in the cell at (x, y), given the inked pixel colour;
// ' ' for a blank cell.
char characterAt(int x, int y, Pixel16 inked) {
  // Rebuilds the glyph number from the top row, the reverse of the coding above: ink at offsets 0
  // and 5 gives 1 + 32 = 33, which is 'A'. The match is exact, so `inked` must be the colour after
  // blending with the ball, and a cell in another colour reads as ' '.
  int g = 0;
  for (int b = 0; b < 6; ++b) {
    if (screenAt(x + b, y) == inked) g |= 1 << b;
  }
  return static_cast<char>(' ' + g);
}

// Puts `lines` into the display page (the rest empty) and restarts the scroller.
void showLines(const std::vector<std::string>& lines) {
  // Zeroing first makes the unused lines empty and also ends each copied line: strncpy below
  // writes at most kLineBytes - 1 bytes, so the last byte stays 0. `lines` must not be longer than
  // the page.
  std::memset(&text.displayPage, 0, sizeof(TextPage));
  for (size_t i = 0; i < lines.size(); ++i) {
    std::strncpy(text.displayPage.lines[i], lines[i].c_str(), kLineBytes - 1);
  }
  text.scrollLine = 0;
  text.scrollCol = 0;
  text.penX = 25;
  text.penY = 430;
  text.lineDone = 0;
  text.blinkCount = 0;
}

// The cursor block is 8 x 10 pixels, two rows shorter than the 12-pixel line step.
bool blockIs(int x, int y, Pixel16 colour) {
  for (int j = 0; j < 10; ++j) {
    for (int i = 0; i < 8; ++i) {
      if (screenAt(x + i, y + j) != colour) return false;
    }
  }
  return true;
}

bool areaIs(int left, int top, int width, int height, Pixel16 colour) {
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      if (screenAt(x, y) != colour) return false;
    }
  }
  return true;
}

const Rgb kBall{40, 40, 40};
const Rgb kInk{248, 248, 248};
// The glass adds a quarter of the ink to red but only a seventh to green and blue, in whole
// numbers: 62, 35 and 35 here.
const Rgb kBlended{102, 75, 75};  // 248 / 4 + 40, 248 / 7 + 40, 248 / 7 + 40

// ---- pages ----------------------------------------------------------------------------------

void expectLayout(const TextPage& page, int lastLine, const std::set<int>& empty) {
  // Checks the whole page, so stray text after `lastLine` fails too. Twenty characters and the
  // block behind them take 21 * 8 = 168 pixels, which fits the 170-pixel text area; codes 32 to 90
  // are the ones the font has glyphs for.
  for (int i = 0; i < kPageLines; ++i) {
    const char* line = page.lines[i];
    const size_t length = strnlen(line, kLineBytes);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next check.
    ASSERT_LE(length, 20u) << "line " << i;
    const bool wantEmpty = i > lastLine || empty.count(i) > 0;
    EXPECT_EQ(length == 0, wantEmpty) << "line " << i << ": \"" << line << "\"";
    for (size_t k = 0; k < length; ++k) {
      EXPECT_TRUE(line[k] >= 32 && line[k] <= 90) << "line " << i << " holds code " << int(line[k]);
    }
  }
}

TEST_F(ProgramTest, PagesKeepTheirLineLayout) {
  buildTextPages();
  expectLayout(text.rulesPage, 78, {1, 8, 17, 25, 30, 34, 45, 58, 67, 68, 70, 76, 77});
  expectLayout(text.infoPage, 112,
               {2, 14, 18, 44, 58, 77, 83, 89, 92, 95, 99, 100, 105, 110, 111, 113});
  // Blanks at either end belong to the layout.
  EXPECT_STREQ(text.rulesPage.lines[0], " ZOLBAX V1.0 REGELN");
  EXPECT_STREQ(text.rulesPage.lines[48], "   DER STEIN VOM ");
  EXPECT_STREQ(text.rulesPage.lines[75], "       :-)))");
  EXPECT_STREQ(text.rulesPage.lines[76], "");
  // The information page names the version in its title and ends with the rights notice.
  EXPECT_NE(std::string(text.infoPage.lines[0]).find("V1.0"), std::string::npos);
  EXPECT_NE(std::string(text.infoPage.lines[112]).find("ZOLBAX"), std::string::npos);
  EXPECT_NE(std::string(text.rulesPage.lines[78]).find("ZOLBAX"), std::string::npos);
}

TEST_F(ProgramTest, EnglishPagesKeepTheGermanLayoutAndTheRulesSayHowAGameEnds) {
  // The language has to be set before the pages are built, since the text is chosen while
  // building.
  words.language = Language::English;
  buildTextPages();
  expectLayout(text.infoPage, 112,
               {2, 14, 18, 44, 58, 77, 83, 89, 92, 95, 99, 100, 105, 110, 111, 113});
  EXPECT_STREQ(text.rulesPage.lines[0], " ZOLBAX V1.0 RULES");
  EXPECT_NE(std::string(text.infoPage.lines[0]).find("V1.0"), std::string::npos);
  EXPECT_STREQ(text.infoPage.lines[112], text.rulesPage.lines[83]) << "the same rights notice";
  // The rules run out before the page's end, so that they scroll away before it starts over.
  std::string rules;
  int last = 0;
  for (int i = 0; i < kPageLines; ++i) {
    const size_t length = strnlen(text.rulesPage.lines[i], kLineBytes);
    ASSERT_LE(length, 20u) << "line " << i;
    for (size_t k = 0; k < length; ++k) ASSERT_TRUE(text.rulesPage.lines[i][k] >= 32 && text.rulesPage.lines[i][k] <= 90) << i;
    // Ends up as the index of the last line with text; empty lines between paragraphs don't stop
    // the search.
    if (length > 0) last = i;
    // One text, words joined across the lines.
    std::string line(text.rulesPage.lines[i]);
    // A line of blanks only is erased completely, because find_first_not_of then returns npos, and
    // so adds nothing. A line after a trailing '-' is joined without a space; otherwise one space
    // goes between, so a phrase broken over two lines can still be found.
    line.erase(0, line.find_first_not_of(' '));
    if (!line.empty()) rules += (rules.empty() || rules.back() == '-' ? "" : " ") + line;
  }
  EXPECT_EQ(last, 83);
  for (const char* says : {"CHOOSING PLAYERS", "STONE COLOURS", "LEFT CLICK: (+)", "RIGHT CLICK: (-)", "BOARD SIZE",
                           "CLONING A STONE", "JUMPING", "BRIGHTLY MARKED", "DARKER MARKED",
                           "THE OTHER SIDE GETS EVERY EMPTY SQUARE", "THEN THE COUNTS DECIDE",
                           "EQUAL COUNTS ARE A DRAW", "A SIDE WITH NO STONES LOSES", "COMPUTER 20 TIMES"}) {
    EXPECT_NE(rules.find(says), std::string::npos) << says << " in: " << rules;
  }
}

// The information page greets and credits what a player meets: the game's libraries and
// system, the build that the play command runs, not the tools of the tests.
TEST_F(ProgramTest, TheInformationPageCreditsNoTestTools) {
  for (const Language language : {Language::German, Language::English}) {
    words.language = language;
    buildTextPages();
    for (int i = 0; i < kPageLines; ++i) {
      const std::string line = text.infoPage.lines[i];
      for (const char* tool : {"GOOGLETEST", "BENCHMARK", "XVFB", "XDOTOOL", "XMP", "SOX"}) {
        EXPECT_EQ(line.find(tool), std::string::npos) << languageCode(language) << " line " << i << ": " << line;
      }
    }
    EXPECT_NE(std::string(text.infoPage.lines[107]).find("LIBMODPLUG"), std::string::npos) << languageCode(language);
  }
}

// ---- typing, blinking, scrolling -----------------------------------------------------------------

TEST_F(ProgramTest, ALineOfNCharactersTakesNPlusElevenSteps) {
  startLocked();
  plainBallAndCodedFont(kBall, kInk);
  struct Case {
    const char* name;
    std::string line;
    int steps;
  };
  // Each character takes one step, blanks included, and the blink phase adds 11: "  A " needs 4 +
  // 11 = 15. An empty line types nothing and goes through the blink phase alone.
  const Case cases[] = {{"one", "A", 12},
                        {"three", "ABC", 14},
                        {"blanks count", "  A ", 15},
                        {"twenty", "ABCDEFGHIJKLMNOPQRST", 31},
                        {"empty", "", 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Line 0 is typed first; the line under test is line 1.
    showLines({"A", c.line, "B"});
    for (int i = 0; i < 12; ++i) scrollerTick();
    ASSERT_EQ(text.scrollLine, 1);
    for (int i = 1; i < c.steps; ++i) {
      scrollerTick();
      ASSERT_EQ(text.scrollLine, 1) << "step " << i;
    }
    scrollerTick();
    EXPECT_EQ(text.scrollLine, 2);
    EXPECT_EQ(text.scrollCol, 0);
    EXPECT_EQ(text.penX, 25);
    EXPECT_EQ(text.penY, 454);
  }
}

TEST_F(ProgramTest, TheBlockRunsAheadOfTheTextAndBlinksOnNineSixAndThree) {
  startLocked();
  const Rgb ball{200, 200, 8};
  plainBallAndCodedFont(ball, kInk);
  const Pixel16 plain = pack(ball);
  // The running block adds 63, 36 and 36 to the ball, the lit blinking one 63, 51 and 42. Red
  // reaches 263 in both cases and is held at 255, so green and blue tell the two apart.
  const Pixel16 running = packRgb(255, 236, 44);
  const Pixel16 blinking = packRgb(255, 251, 50);
  showLines({"AB", "C"});
  // A marker directly under the block's last row, 439. It would be overwritten if the block were
  // drawn to the full height of a line.
  screenAt(41, 440) = 0x0001;
  scrollerTick();
  EXPECT_EQ(characterAt(25, 430, packRgb(255, 235, 43)), 'A');
  EXPECT_TRUE(blockIs(33, 430, running));
  scrollerTick();
  EXPECT_EQ(characterAt(33, 430, packRgb(255, 235, 43)), 'B');
  EXPECT_TRUE(blockIs(41, 430, running));
  // The block is ten rows high.
  EXPECT_EQ(screenAt(41, 439), running);
  EXPECT_EQ(screenAt(41, 440), 0x0001);
  ASSERT_EQ(text.lineDone, 1);
  ASSERT_EQ(text.blinkCount, 11);
  // `count` is the value of blinkCount before the tick. The block is lit in the steps that begin
  // with 9, 6 and 3 and shows the plain ball in the other eight.
  for (int count = 11; count >= 1; --count) {
    SCOPED_TRACE(testing::Message() << "step beginning with " << count);
    scrollerTick();
    const bool lit = count == 9 || count == 6 || count == 3;
    EXPECT_TRUE(blockIs(41, 430, lit ? blinking : plain));
  }
  EXPECT_EQ(text.scrollLine, 1);
  EXPECT_EQ(text.lineDone, 0);
}

TEST_F(ProgramTest, GlassColoursAddAFractionOfTheFontToTheBallPicture) {
  startLocked();
  struct Case {
    const char* name;
    Rgb ink, ball, want;
  };
  // Per channel: 200 / 4 + 8 = 58, 28 / 7 + 100 = 104 and 136 / 7 + 0 = 19, rounded down. In the
  // capped case 240 + 62 and 240 + 35 both stop at 255 and do not wrap.
  const Case cases[] = {{"dark glass", {248, 248, 248}, {40, 40, 40}, {102, 75, 75}},
                        {"capped", {248, 248, 248}, {240, 240, 240}, {255, 255, 255}},
                        {"per channel", {200, 28, 136}, {8, 100, 0}, {58, 104, 19}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plainBallAndCodedFont(c.ball, c.ink);
    // The screen under the cell holds something else: the ball comes from its picture.
    for (int y = 430; y < 442; ++y) {
      for (int x = 25; x < 41; ++x) screenAt(x, y) = 0xFFFF;
    }
    showLines({"!"});  // glyph 1: one inked pixel at the cell's top left
    scrollerTick();
    EXPECT_EQ(screenAt(25, 430), pack(c.want));
    EXPECT_EQ(screenAt(26, 430), pack(c.ball));
    EXPECT_TRUE(areaIs(25, 431, 8, 11, pack(c.ball)));
  }
}

TEST_F(ProgramTest, TwentyLinesFillTheBallThenEveryLineScrollsTheTextUp) {
  startLocked();
  plainBallAndCodedFont(kBall, kInk);
  const Pixel16 inked = pack(kBlended);
  std::vector<std::string> lines;
  for (int k = 0; k < 26; ++k) lines.push_back(std::string(1, static_cast<char>('A' + k)));
  showLines(lines);
  for (int k = 0; k <= 20; ++k) {
    SCOPED_TRACE(testing::Message() << "line " << k);
    ASSERT_EQ(text.scrollLine, k);
    ASSERT_EQ(text.penY, k < 20 ? 430 + 12 * k : 670);
    scrollerTick();
    EXPECT_EQ(characterAt(25, text.penY, inked), 'A' + k);
    if (k < 20) {
      for (int i = 0; i < 11; ++i) scrollerTick();
    }
  }
  // Line 20 stands below the other twenty until the next-to-last step of its blink phase.
  for (int i = 0; i < 9; ++i) scrollerTick();
  EXPECT_EQ(characterAt(25, 430, inked), 'A');
  EXPECT_EQ(characterAt(25, 670, inked), 'U');
  scrollerTick();
  EXPECT_EQ(text.penY, 658);
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(characterAt(25, 430 + 12 * k, inked), 'B' + k) << "row " << 430 + 12 * k;
  }
  EXPECT_TRUE(areaIs(25, 670, 170, 30, pack(kBall)));
  scrollerTick();
  EXPECT_EQ(text.scrollLine, 21);
  EXPECT_EQ(text.penY, 670);
  // And so on for every further line.
  for (int i = 0; i < 11; ++i) scrollerTick();
  EXPECT_EQ(text.penY, 658);
  EXPECT_EQ(characterAt(25, 430, inked), 'C');
  EXPECT_EQ(characterAt(25, 658, inked), 'V');
}

TEST_F(ProgramTest, AfterLine112TheBallClearsAndTheBlockBlinksAbove) {
  startLocked();
  plainBallAndCodedFont(kBall, kInk);
  const Pixel16 ball = pack(kBall);
  showLines(std::vector<std::string>(113, "A"));  // line 113, where the page ends, is empty
  int steps = 0;
  // The limit on `steps` ends the loop if the scroller never reaches -1. Arriving early is caught
  // by the step count below, arriving late by the scrollLine check.
  while (text.scrollLine >= 0 && steps < 113 * 12) {
    scrollerTick();
    ++steps;
  }
  EXPECT_EQ(steps, 113 * 12);
  EXPECT_EQ(text.scrollLine, -1);
  EXPECT_EQ(text.penX, 25);
  EXPECT_EQ(text.penY, 418);
  EXPECT_EQ(text.lineDone, 1);
  EXPECT_EQ(text.blinkCount, 11);
  EXPECT_TRUE(areaIs(25, 430, 170, 270, ball));
  const Pixel16 blinking = packRgb(40 + 63, 40 + 51, 40 + 42);
  for (int count = 11; count >= 1; --count) {
    scrollerTick();
    EXPECT_TRUE(blockIs(25, 418, count % 3 == 0 ? blinking : ball)) << count;
  }
  EXPECT_EQ(text.scrollLine, 0);
  EXPECT_EQ(text.penY, 430);
  scrollerTick();
  EXPECT_EQ(characterAt(25, 430, pack(kBlended)), 'A');
}

struct ScrollerState {
  const char* name;
  int32_t line, col, penX, penY;
  uint8_t lineDone;
  int32_t blinkCount;
};
const ScrollerState kStates[] = {
    {"typing", 3, 2, 41, 466, 0, 0},
    {"blinking", 7, 5, 65, 514, 1, 4},
    {"scrolled", 40, 0, 25, 670, 0, 0},
    {"scrolling", 40, 6, 73, 658, 1, 1},
    {"pause", -1, 0, 25, 418, 1, 8},
};

TEST_F(ProgramTest, APageSwitchRestartsAtLineZeroFromAnyState) {
  startLocked();
  plainBallAndCodedFont(kBall, kInk);
  for (const ScrollerState& s : kStates) {
    for (bool rules : {true, false}) {
      SCOPED_TRACE(testing::Message() << s.name << (rules ? ", rules" : ", information"));
      text.scrollLine = s.line;
      text.scrollCol = s.col;
      text.penX = s.penX;
      text.penY = s.penY;
      text.lineDone = s.lineDone;
      text.blinkCount = s.blinkCount;
      // Starts with the opposite page marked as shown, so the flag has to change in the call.
      text.rulesShown = rules ? 0 : 1;
      // Text and a lit area on the ball are wiped.
      screenAt(100, 350) = 0xFFFF;
      screenAt(30, 600) = 0xFFFF;
      // The restart and the wiping must be done when this returns, before any tick. Row 350 lies
      // above the text area, so clearing only the typing area would not be enough.
      selectTextPage(rules);
      EXPECT_EQ(text.rulesShown, rules ? 1 : 0);
      EXPECT_EQ(std::memcmp(&text.displayPage, rules ? &text.rulesPage : &text.infoPage,
                            sizeof(TextPage)),
                0);
      EXPECT_EQ(text.scrollLine, 0);
      EXPECT_EQ(text.scrollCol, 0);
      EXPECT_EQ(text.penX, 25);
      EXPECT_EQ(text.penY, 430);
      EXPECT_EQ(text.lineDone, 0);
      EXPECT_EQ(text.blinkCount, 0);
      EXPECT_EQ(screenAt(100, 350), pack(kBall));
      EXPECT_EQ(screenAt(30, 600), pack(kBall));
      // The first step types the new page's first character at the top of the area.
      scrollerTick();
      // The title of the rules begins with a blank, so there the cell must read as ' ' while
      // scrollCol still moves on.
      EXPECT_EQ(characterAt(25, 430, pack(kBlended)), text.displayPage.lines[0][0]);
      EXPECT_EQ(text.scrollCol, 1);
    }
  }
}

TEST_F(ProgramTest, GlassTextWritesOnlyTheInkedPixels) {
  startLocked();
  plainBallAndCodedFont(kBall, kInk);
  for (int y = 500; y < 512; ++y) {
    for (int x = 30; x < 60; ++x) screenAt(x, y) = 0x0001;
  }
  drawGlassText("#!", 30, 500);  // glyphs 3 and 1
  const Pixel16 inked = pack(kBlended);
  EXPECT_EQ(screenAt(30, 500), inked);
  EXPECT_EQ(screenAt(31, 500), inked);
  EXPECT_EQ(screenAt(32, 500), 0x0001);
  EXPECT_EQ(screenAt(38, 500), inked);
  EXPECT_EQ(screenAt(39, 500), 0x0001);
  EXPECT_TRUE(areaIs(30, 501, 30, 11, 0x0001));
  EXPECT_TRUE(areaIs(46, 500, 14, 1, 0x0001));
}

TEST_F(ProgramTest, TypingUnderTheHandSurvivesTheNextCursorDrawing) {
  startLocked();
  plainBallAndCodedFont(kBall, kInk);
  // Places the hand just up and left of the first cell, so that the typing happens beneath it.
  mouse.cursorX = 20;
  mouse.cursorY = 425;
  showLines({"#"});
  drawHand();
  scrollerTick();
  // Moving the hand takes its old picture off the screen. If that brought back the pixels from
  // before the tick, the new character and block would be lost, which erasing the cursor would
  // then reveal.
  drawHand();
  eraseCursor();
  EXPECT_EQ(characterAt(25, 430, pack(kBlended)), '#');
  EXPECT_TRUE(blockIs(33, 430, packRgb(40 + 63, 40 + 36, 40 + 36)));
}

// ---- the running program ---------------------------------------------------------------------------

// The strings of the JSON array that follows `key` in `line`.
std::vector<std::string> jsonArray(const std::string& line, const std::string& key) {
  std::vector<std::string> out;
  size_t i = line.find("\"" + key + "\":[");
  if (i == std::string::npos) return out;
  // Skips the key plus four characters: its two quotes, the colon and the bracket.
  i += key.size() + 4;
  while (i < line.size() && line[i] == '"') {
    std::string s;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      // Drops the backslash and keeps the next character as it is, which is right for an escaped
      // quote or backslash; other escapes are not decoded. A missing key gives an empty vector,
      // and blanks between elements would end the array early.
      if (line[i] == '\\') ++i;
      s += line[i];
    }
    out.push_back(s);
    i += 1;
    if (i < line.size() && line[i] == ',') ++i;
  }
  return out;
}

TEST_F(ProgramTest, TheStartScreenTypesTheInformationPageEverySecondTick) {
  buildTextPages();
  const std::string first = text.infoPage.lines[0];
  const int n = static_cast<int>(first.size());
  // The scroller steps in the first tick and then in every second one: 2n - 1 ticks type the
  // title line, 22 more blink it out.
  std::ostringstream script;
  script << "ticks " << 2 * n - 1 << "\ndump\nticks 22\ndump\npages\n";
  std::ostringstream out, err;
  const int status = replay::run(script.str(), testsupport::makeFixtureData(), out, err);
  ASSERT_EQ(status, 0) << err.str();
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 3u);
  auto has = [](const std::string& line, const std::string& what) {
    return line.find(what) != std::string::npos;
  };
  EXPECT_TRUE(has(lines[0], "\"scrollLine\":0,\"scrollCol\":" + std::to_string(n) +
                                ",\"penX\":" + std::to_string(25 + 8 * n) +
                                ",\"penY\":430,\"lineDone\":1,\"blinkCount\":11,\"rulesShown\":0"))
      << lines[0];
  EXPECT_TRUE(has(lines[1], "\"scrollLine\":1,\"scrollCol\":0,\"penX\":25,\"penY\":442,"
                            "\"lineDone\":0"))
      << lines[1];
  const std::vector<std::string> rules = jsonArray(lines[2], "rulesPage");
  const std::vector<std::string> info = jsonArray(lines[2], "infoPage");
  ASSERT_EQ(rules.size(), 200u);
  ASSERT_EQ(info.size(), 200u);
  EXPECT_EQ(rules[48], "   DER STEIN VOM ");
  EXPECT_EQ(info[0], first);
  EXPECT_EQ(info[113], "");
  testsupport::resetAll();
}

}  // namespace
