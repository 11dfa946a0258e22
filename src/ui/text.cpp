#include "ui/text.h"

#include <cstring>

#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/display.h"
#include "gfx/language.h"
#include "gfx/pcx.h"
#include "ui/pages_english.h"
#include "gfx/layout.h"

thread_local TextState text;

void resetText() { text = TextState{}; }

using layout::kBallTop;

namespace {

constexpr int kRulesLines = 79;
constexpr int kInfoLines = 114;

// The rules of the game, typed by the glass ball. Leading and trailing blanks are part of
// the layout.
const char* const kRulesText[kRulesLines] = {
    " ZOLBAX V1.0 REGELN",  // 0
    "",  // 1
    "    SPIELERWAHL:",  // 2
    "    DIE BUTTONS",  // 3
    " GESICHT + COMPUTER",  // 4
    "        BZW.",  // 5
    " GESICHT + GESICHT",  // 6
    "  SIND DAFUER DA.",  // 7
    "",  // 8
    "  SPIELSTEINFARBE:",  // 9
    "  DIE RGB BUTTONS",  // 10
    "   BESTIMMEN DEN",  // 11
    "  (R)OT, (G)RUEN,",  // 12
    " (B)LAU ANTEIL DER",  // 13
    "       STEINE",  // 14
    "  LINKSKLICK: (+)",  // 15
    " RECHTSKLICK: (-)",  // 16
    "",  // 17
    "  SPIELFELDGROESSE:",  // 18
    "  MIT DEN (+), (-)",  // 19
    "BUTTONS LAESST SICH",  // 20
    "DIE HORIZONTALE UND",  // 21
    " VERTIKALE GROESSE",  // 22
    "  DES SPIELFELDES",  // 23
    "    EINSTELLEN",  // 24
    "",  // 25
    "     SPIELZIEL:",  // 26
    "AM ENDE MEHR STEINE",  // 27
    "   ALS DER GEGNER",  // 28
    "    ZU BESITZEN",  // 29
    "",  // 30
    "    SPIELZUEGE:",  // 31
    "  ES GIBT 2 ARTEN",  // 32
    "  VON SPIELZUEGEN",  // 33
    "",  // 34
    "1.   STEIN KLONEN",  // 35
    " DABEI ENTSTEHT AM",  // 36
    "   ZIELFELD EIN",  // 37
    "EIGENER SPIELSTEIN.",  // 38
    "  MAN KLONT EINEN",  // 39
    "  STEIN, WENN MAN",  // 40
    "SICH NICHT MEHR ALS",  // 41
    "   1 FELD BEWEGT.",  // 42
    " DAS SIND DIE HELL",  // 43
    "MARKIERTEN FELDER.",  // 44
    "",  // 45
    "2.     SPRUNG",  // 46
    " HIER VERSCHWINDET",  // 47
    "   DER STEIN VOM ",  // 48
    "  ANFANGSFELD UND",  // 49
    "  LANDET AUF DEM",  // 50
    "     ZIELFELD.",  // 51
    "  MAN SPRINGT MIT",  // 52
    " EINEM STEIN, WENN",  // 53
    " MAN SICH 2 FELDER",  // 54
    " WEIT BEWEGT. DAS",  // 55
    " SIND DIE DUNKLER",  // 56
    "MARKIERTEN FELDER.",  // 57
    "",  // 58
    "BEFINDEN SICH NACH",  // 59
    " DEM KLONEN ODER",  // 60
    "     SPRINGEN",  // 61
    "GEGNERISCHE STEINE",  // 62
    " IN DER NAEHE DES",  // 63
    "  ZIELFELDES, SO",  // 64
    "   WEREN DIESE",  // 65
    "   UEBERNOMMEN.",  // 66
    "",  // 67
    "",  // 68
    "SO DAS WAR ES SCHON",  // 69
    "",  // 70
    " WER 20 MAL HINER-",  // 71
    "EINANDER GEGEN DEN",  // 72
    " COMPUTER GEWINNT,",  // 73
    "WIRD UEBERRASCHT...",  // 74
    "       :-)))",  // 75
    "",  // 76
    "",  // 77
    "(C) 2026 ZOLBAX TEAM",  // 78
};

// The information page: title, licence, a pointer to the rules, what the game is, an
// invitation to programmers, greetings to what the game is made with and runs on, credits,
// contact and two tips. Its last screenful
// ends with the rights notice on line 112; line 113 stays empty.
const char* const kInfoText[kInfoLines] = {
    "    ZOLBAX V1.0",  // 0
    "   VOM 14.03.2026",  // 1
    "",  // 2
    "ZOLBAX IST FREEWARE",  // 3
    " UND KOSTET NICHTS.",  // 4
    "    DU DARFST ES",  // 5
    "  KOPIEREN UND AN",  // 6
    "  FREUNDE WEITER-",  // 7
    "   GEBEN, SOLANGE",  // 8
    "    ALLE DATEIEN",  // 9
    "    UNVERAENDERT",  // 10
    " BLEIBEN. VERKAUFEN",  // 11
    " DARF MAN ES NICHT.",  // 12
    "    VIEL SPASS!",  // 13
    "",  // 14
    "  FUER DIE REGELN",  // 15
    " OBEN IN DER KUGEL",  // 16
    "AUF REGELN KLICKEN.",  // 17
    "",  // 18
    "  WAS IST ZOLBAX?",  // 19
    "EIN BRETTSPIEL FUER",  // 20
    "  ZWEI SPIELER, ZU",  // 21
    "ZWEIT AM TISCH ODER",  // 22
    "  ALLEIN GEGEN DEN",  // 23
    "     COMPUTER.",  // 24
    "  JEDER ZUG KLONT",  // 25
    " ODER SPRINGT EINEN",  // 26
    "   STEIN, UND DIE",  // 27
    "GEGNERISCHEN STEINE",  // 28
    "  RINGSUM WECHSELN",  // 29
    "     DIE FARBE.",  // 30
    "  WER AM ENDE MEHR",  // 31
    "  STEINE BESITZT,",  // 32
    "      GEWINNT.",  // 33
    " DAS SPIELFELD HAT",  // 34
    " 5 BIS 10 FELDER IN",  // 35
    " JEDE RICHTUNG, UND",  // 36
    "   DIE FARBEN DER",  // 37
    " STEINE STELLT IHR",  // 38
    "    SELBST EIN.",  // 39
    " EINE RUNDE DAUERT",  // 40
    "NUR WENIGE MINUTEN,",  // 41
    "   ABER SIE MACHT",  // 42
    "SCHNELL SUECHTIG...",  // 43
    "",  // 44
    "   PROGRAMMIERER,",  // 45
    "    AUFGEPASST:",  // 46
    " ZOLBAX IST IN C++",  // 47
    "  GESCHRIEBEN UND",  // 48
    " OFFEN FUER JEDEN,",  // 49
    "DER MITMACHEN WILL.",  // 50
    "NEUE IDEEN, BESSERE",  // 51
    "  GRAFIK ODER EIN",  // 52
    "KLUEGERER COMPUTER-",  // 53
    " GEGNER SIND IMMER",  // 54
    "    WILLKOMMEN.",  // 55
    "   MELDET EUCH IM",  // 56
    "   TICKETSYSTEM!",  // 57
    "",  // 58
    " GRUESSE GEHEN AN:",  // 59
    "        SDL",  // 60
    "     SDL MIXER",  // 61
    "        GCC",  // 62
    "       CMAKE",  // 63
    "       DEBIAN",  // 64
    "       LINUX",  // 65
    "     LIBMODPLUG",  // 66
    "       X.ORG",  // 67
    "       LIBPNG",  // 68
    "        ZLIB",  // 69
    "        ALSA",  // 70
    "     PULSEAUDIO",  // 71
    "        GIT",  // 72
    "        MESA",  // 73
    "      GNU MAKE",  // 74
    "        BASH",  // 75
    "    ALLE SPIELER",  // 76
    "",  // 77
    " CODE: ZOLBAX TEAM",  // 78
    "GRAFIK: ZOLBAX TEAM",  // 79
    " IDEE: ZOLBAX TEAM",  // 80
    " HILFE: ZOLBAX TEAM",  // 81
    " MUSIK: ZOLBAX TEAM",  // 82
    "",  // 83
    " EIN GROSSES DANKE",  // 84
    " AN DIE MUSIKER IM",  // 85
    "   TEAM FUER DIE",  // 86
    " MUSIK, DIE ZOLBAX",  // 87
    "     BEGLEITET.",  // 88
    "",  // 89
    "UND NUN: VIEL SPASS",  // 90
    "   BEIM SPIELEN!",  // 91
    "",  // 92
    " FRAGEN UND FEHLER",  // 93
    "  INS TICKETSYSTEM",  // 94
    "",  // 95
    "   DES PROJEKTS.",  // 96
    "SCHREIBT AUF DEUTSCH",  // 97
    "   ODER ENGLISCH.",  // 98
    "",  // 99
    "",  // 100
    "    LINKTIPP 1:",  // 101
    "        SDL",  // 102
    "MACHT FENSTER, MAUS",  // 103
    "  UND TON LEICHT.",  // 104
    "",  // 105
    "    LINKTIPP 2:",  // 106
    "     LIBMODPLUG",  // 107
    "  SPIELT DIE MUSIK",  // 108
    "    VON ZOLBAX.",  // 109
    "",  // 110
    "",  // 111
    "(C) 2026 ZOLBAX TEAM",  // 112
    "",  // 113
};

// ---- geometry of the ball's text display
constexpr int kTextLeft = 25;
constexpr int kTextTop = 430;
constexpr int kTextWidth = 170;
constexpr int kTextHeight = 270;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 12;
constexpr int kLineStep = 12;
constexpr int kBlockHeight = 10;
constexpr int kShownLines = 20;
constexpr int kLastPageLine = 113;  // reaching it clears the display and starts over
constexpr int kBlinkSteps = 11;

uint16_t capped(int value) { return static_cast<uint16_t>(value > 255 ? 255 : value); }

// The glass ball's own colour at a screen pixel; never read back from the screen, so a
// redrawn cell never accumulates.
Pixel16 ballPixel(int x, int y) {
  const Picture& ball = pictures.glassBallImage;
  return ball.colours[ball.image.pixels[(y - kBallTop) * ball.image.width + x]];
}

// The ball's pixel with the given amounts added to its channels.
Pixel16 litBall(int x, int y, int addR, int addG, int addB) {
  const Pixel16 b = ballPixel(x, y);
  return packRgb(capped(channelOf(b, "r") + addR), capped(channelOf(b, "g") + addG),
                 capped(channelOf(b, "b") + addB));
}

// A font pixel over the glass: only a fraction of the letter's colour shows, more of its red.
Pixel16 glassBlend(Pixel16 glyph, int x, int y) {
  const Pixel16 b = ballPixel(x, y);
  return packRgb(capped(channelOf(glyph, "r") / 4 + channelOf(b, "r")),
                 capped(channelOf(glyph, "g") / 7 + channelOf(b, "g")),
                 capped(channelOf(glyph, "b") / 7 + channelOf(b, "b")));
}

// The font's colour of pixel (column, row) of character `c`'s cell; 0 (transparent) for a
// character the font does not have.
Pixel16 glyphPixel(char c, int column, int row) {
  const int g = static_cast<unsigned char>(c) - 32;
  if (g < 0 || g > 58) return 0;
  const Picture& font = pictures.fontImage;
  return font.colours[font.image.pixels[row * font.image.width + g * kCellWidth + column]];
}

void drawBlock(int left, int top, int addR, int addG, int addB) {
  markChanged(left, top, kCellWidth, kBlockHeight);
  for (int y = top; y < top + kBlockHeight; ++y) {
    for (int x = left; x < left + kCellWidth; ++x) screenAt(x, y) = litBall(x, y, addR, addG, addB);
  }
}

void drawRunningBlock(int left, int top) { drawBlock(left, top, 63, 36, 36); }
void drawBlinkingBlock(int left, int top) { drawBlock(left, top, 63, 51, 42); }
void drawUnlitBlock(int left, int top) { drawBlock(left, top, 0, 0, 0); }

void clearTextArea() {
  const Picture& ball = pictures.glassBallImage;
  blitKeyed(kTextLeft, kTextTop - kBallTop, kTextWidth, kTextHeight, kTextLeft, kTextTop,
            ball.image.pixels, ball.colours, ball.image.width, 0);
}

void restartScroller() {
  text.scrollLine = 0;
  text.scrollCol = 0;
  text.penX = kTextLeft;
  text.penY = kTextTop;
  text.lineDone = 0;
  text.blinkCount = 0;
}

void fillPage(TextPage& page, const char* const* lines, int count) {
  std::memset(&page, 0, sizeof page);
  for (int i = 0; i < count; ++i) std::strncpy(page.lines[i], lines[i], kLineBytes - 1);
}

// Types character `c` into the cell at (left, top): the plain ball first, then the letter.
void typeCharacter(char c, int left, int top) {
  markChanged(left, top, kCellWidth, kCellHeight);
  for (int row = 0; row < kCellHeight; ++row) {
    for (int column = 0; column < kCellWidth; ++column) {
      const int x = left + column, y = top + row;
      const Pixel16 glyph = glyphPixel(c, column, row);
      screenAt(x, y) = glyph != 0 ? glassBlend(glyph, x, y) : ballPixel(x, y);
    }
  }
}

}  // namespace

void buildTextPages() {
  if (words.language == Language::English) {
    fillPage(text.rulesPage, kEnglishRulesText, kEnglishRulesLines);
    fillPage(text.infoPage, kEnglishInfoText, kEnglishInfoLines);
  } else {
    fillPage(text.rulesPage, kRulesText, kRulesLines);
    fillPage(text.infoPage, kInfoText, kInfoLines);
  }
  text.scrollCol = 0;
  text.scrollLine = 0;
  text.penX = kTextLeft;
  text.penY = kTextTop;
}

void copyShownPage() {
  text.displayPage = text.rulesShown ? text.rulesPage : text.infoPage;
}

void selectTextPage(bool rules) {
  // The whole ball is redrawn: that clears the text and any lit area at once.
  const Picture& ball = pictures.glassBallImage;
  blitKeyed(0, 0, ball.image.width, ball.image.height, 0, kBallTop, ball.image.pixels,
            ball.colours, ball.image.width, 0);
  text.rulesShown = rules ? 1 : 0;
  restartScroller();
  copyShownPage();
}

void drawGlassText(const char* line, int32_t x, int32_t y) {
  for (; *line != '\0'; ++line, x += kCellWidth) {
    markChanged(x, y, kCellWidth, kCellHeight);
    for (int row = 0; row < kCellHeight; ++row) {
      for (int column = 0; column < kCellWidth; ++column) {
        const Pixel16 glyph = glyphPixel(*line, column, row);
        if (glyph != 0) screenAt(x + column, y + row) = glassBlend(glyph, x + column, y + row);
      }
    }
  }
}

void scrollerTick() {
  eraseCursor();
  if (!text.lineDone) {
    typeCharacter(text.displayPage.lines[text.scrollLine][text.scrollCol], text.penX, text.penY);
    drawRunningBlock(text.penX + kCellWidth, text.penY);
    text.scrollCol += 1;
    text.penX += kCellWidth;
  } else {
    // The block is lit in the steps that begin with 9, 6 and 3 left.
    if (text.blinkCount % 3 == 0) {
      drawBlinkingBlock(text.penX, text.penY);
    } else {
      drawUnlitBlock(text.penX, text.penY);
    }
    text.blinkCount -= 1;
    if (text.blinkCount == 0) {
      text.lineDone = 0;
      text.scrollLine += 1;
      text.scrollCol = 0;
      text.penX = kTextLeft;
      text.penY += kLineStep;
    }
  }
  // One step before a line below the twentieth ends, the last twenty lines move up at once,
  // so that the next line is typed again just below them.
  if (text.lineDone && text.blinkCount == 1 && text.scrollLine >= kShownLines) {
    clearTextArea();
    for (int k = 0; k < kShownLines; ++k) {
      drawGlassText(text.displayPage.lines[text.scrollLine - (kShownLines - 1) + k], kTextLeft,
                    kTextTop + kLineStep * k);
    }
    text.penY = kTextTop + kLineStep * (kShownLines - 1);
  }
  if (!text.lineDone && text.displayPage.lines[text.scrollLine][text.scrollCol] == '\0') {
    text.blinkCount = kBlinkSteps;
    text.lineDone = 1;
  }
  // After the page's last line: an empty display, with the block blinking just above it.
  if (text.scrollLine >= kLastPageLine) {
    clearTextArea();
    text.scrollLine = -1;
    text.penY = kTextTop - kLineStep;
    text.penX = kTextLeft;
  }
  captureUnderCursor();
}
