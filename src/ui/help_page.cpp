/*
 * Covers a fixed rectangle of the screen with help text and later puts the covered pixels back.
 * openHelp copies those pixels to help.saved while it darkens them, then writes the lines that
 * helpLines picks by language; closeHelp copies them back. The flag help.shown pairs the two, so a
 * repeated open or close does nothing. Both erase the cursor before they touch the pixels and
 * capture what lies under it once they are done.
 */
#include "ui/help_page.h"

#include "gfx/blit.h"
#include "gfx/cursor.h"
#include "gfx/language.h"

thread_local HelpState help;

// Clears the flag alone and draws nothing. The saved pixels may stay stale, because closeHelp
// reads them only while the flag is set and openHelp fills them all before that.
void resetHelp() { help.shown = false; }

namespace {

// The font has capitals, digits and a few signs only: the words are written in capitals, the
// German ones with AE, OE, UE and SS.
const char* const kGermanHelp[] = {
    "ZOLBAX: HILFE",
    "",
    "TASTEN",
    "F1             DIESE HILFE (EINE TASTE ODER EIN KLICK SCHLIESST SIE)",
    "H              EIN TIPP: DER STEIN LEUCHTET AUF, SEIN ZIEL HELL;",
    "               EIN KLICK AUF DAS ZIEL SPIELT DEN ZUG",
    "RUECKTASTE     DEN LETZTEN ZUG ZURUECKNEHMEN (GEGEN DEN COMPUTER",
    "               AUCH SEINE ANTWORT), AUCH MITTEN IM ZUG",
    "1 BIS 4        DIE STAERKE DES COMPUTERS, WENN KEIN SPIEL LAEUFT",
    "M              MUSIK AUS UND WIEDER AN",
    "S              GERAEUSCHE AUS UND WIEDER AN",
    "PFEIL RECHTS   GEDRUECKT HALTEN: ALLES STEHT STILL",
    "ALT+ENTER      FENSTER ODER GANZER BILDSCHIRM",
    "ESC            DAS SPIEL SOFORT BEENDEN",
    "W              NACH EINEM NETZWERKSPIEL: WIEDER WARTEN (BEITRETEN)",
    "",
    "MAUS",
    "RECHTSKLICK AUF DAS GESICHT DES COMPUTERS, WENN KEIN SPIEL LAEUFT:",
    "               DIE STAERKE 1, 2, 3, 4, DANN WIEDER 1",
    "",
    "OPTIONEN BEIM START (KLEIN GESCHRIEBEN)",
    "--WINDOW       IM FENSTER STATT AUF DEM GANZEN BILDSCHIRM",
    "--NO-SOUND     OHNE TON",
    "--LANG DE/EN   DIE SPRACHE: DEUTSCH ODER ENGLISCH",
    "--LEVEL N      DIE STAERKE DES COMPUTERS, 1 BIS 4",
    "--SEED S       DER STARTWERT, MIT DEM DIE STARKEN STUFEN VARIIEREN",
    "--RECORD DATEI DIE SITZUNG ALS SKRIPT FUER ZOLBAX-REPLAY AUFZEICHNEN",
    "--HOST (PORT)  AUF EINEN SPIELER AN EINEM ANDEREN RECHNER WARTEN",
    "--JOIN H(:P)   DEM SPIEL BEITRETEN, DAS AUF RECHNER H WARTET",
    "--HELP         ALLE OPTIONEN ZEIGEN",
    "--VERSION      DIE VERSION ZEIGEN",
    "",
    "EINE TASTE ODER EIN KLICK: WEITER",
    nullptr,
};

// Entry for entry the same 33 lines as the German table, so both pages have the same height. The
// null at the end stops the drawing loop; an empty string is a blank line and does not stop it.
const char* const kEnglishHelp[] = {
    "ZOLBAX: HELP",
    "",
    "KEYS",
    "F1             THIS HELP (ANY KEY OR CLICK CLOSES IT)",
    "H              A HINT: THE STONE LIGHTS UP, ITS TARGET BRIGHTLY;",
    "               A CLICK ON THE TARGET PLAYS THE MOVE",
    "BACKSPACE      TAKE BACK THE LAST MOVE (AGAINST THE COMPUTER ITS",
    "               REPLY TOO), EVEN WHILE IT MOVES",
    "1 TO 4         THE COMPUTER'S LEVEL, WHILE NO GAME RUNS",
    "M              MUSIC OFF AND ON AGAIN",
    "S              SOUNDS OFF AND ON AGAIN",
    "RIGHT ARROW    HOLD IT DOWN: EVERYTHING STANDS STILL",
    "ALT+ENTER      A WINDOW OR THE WHOLE SCREEN",
    "ESCAPE         END THE GAME AT ONCE",
    "W              AFTER A NETWORK GAME: WAIT (OR JOIN) AGAIN",
    "",
    "MOUSE",
    "RIGHT CLICK ON THE COMPUTER'S FACE WHILE NO GAME RUNS:",
    "               THE LEVEL 1, 2, 3, 4, THEN 1 AGAIN",
    "",
    "OPTIONS AT START (IN SMALL LETTERS)",
    "--WINDOW       IN A WINDOW INSTEAD OF THE WHOLE SCREEN",
    "--NO-SOUND     WITHOUT SOUND",
    "--LANG DE/EN   THE LANGUAGE: GERMAN OR ENGLISH",
    "--LEVEL N      THE COMPUTER'S LEVEL, 1 TO 4",
    "--SEED S       THE SEED WITH WHICH THE STRONG LEVELS VARY THEIR PLAY",
    "--RECORD FILE  RECORD THE SESSION AS A SCRIPT FOR ZOLBAX-REPLAY",
    "--HOST (PORT)  WAIT FOR A PLAYER ON ANOTHER MACHINE",
    "--JOIN H(:P)   JOIN THE GAME WAITING ON MACHINE H",
    "--HELP         SHOW EVERY OPTION",
    "--VERSION      SHOW THE VERSION",
    "",
    "ANY KEY OR CLICK: GO ON",
    nullptr,
};

// Line i starts at kMargin + i * kLineStep below the page's top: the last one, i = 32, at 16 + 480
// = 496 of 610 rows. Check this sum when adding lines, as the drawing loop has no limit of its
// own.
constexpr int32_t kMargin = 16;
constexpr int32_t kLineStep = 15;
constexpr int32_t kBorder = 2;

}  // namespace

// Any language other than English gets the German lines.
const char* const* helpLines() {
  return words.language == Language::English ? kEnglishHelp : kGermanHelp;
}

void openHelp() {
  // A second opening would save the darkened page over the board's pixels, and closing could no
  // longer bring the board back.
  if (help.shown) return;
  help.shown = true;
  // The cursor goes first, or its image would be saved as part of the board and come back with it.
  eraseCursor();
  markChanged(kHelpLeft, kHelpTop, kHelpWidth, kHelpHeight);
  // The board shows through darkened to a quarter; a frame in the font's gold around it.
  const Pixel16 frame = packRgb(200, 160, 64);
  for (int32_t y = 0; y < kHelpHeight; ++y) {
    Pixel16* row = screenRow(kHelpTop + y) + kHelpLeft;
    for (int32_t x = 0; x < kHelpWidth; ++x) {
      const Pixel16 p = row[x];
      // Saved before the write below: dividing by 4 drops the low bits (203 gives 50, as 200
      // does), so the board cannot be worked out again from the page.
      help.saved[y][x] = p;
      // With a border of 2 the frame takes columns 0, 1, 618 and 619, and rows 0, 1, 608 and 609.
      const bool edge = x < kBorder || y < kBorder || x >= kHelpWidth - kBorder ||
                        y >= kHelpHeight - kBorder;
      row[x] = edge ? frame
                    : packRgb(channelOf(p, "r") / 4, channelOf(p, "g") / 4, channelOf(p, "b") / 4);
    }
  }
  const char* const* lines = helpLines();
  for (int32_t i = 0; lines[i] != nullptr; ++i) {
    drawText(lines[i], kHelpLeft + kMargin, kHelpTop + kMargin + i * kLineStep);
  }
  captureUnderCursor();
}

void closeHelp() {
  if (!help.shown) return;
  help.shown = false;
  eraseCursor();
  markChanged(kHelpLeft, kHelpTop, kHelpWidth, kHelpHeight);
  for (int32_t y = 0; y < kHelpHeight; ++y) {
    Pixel16* row = screenRow(kHelpTop + y) + kHelpLeft;
    // Whatever was drawn inside this rectangle while the page stood is overwritten by the older
    // pixels.
    for (int32_t x = 0; x < kHelpWidth; ++x) row[x] = help.saved[y][x];
  }
  captureUnderCursor();
}
