// The game's command line. The game reads its arguments with it and the replay tool its
// `option` lines, so a recorded session starts the game exactly as it was started.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/levels.h"
#include "gfx/language.h"
#include "net/address.h"
#include "net/messages.h"

struct GameOptions {
  bool window = false;         // start in a window (only the real window knows one)
  bool silent = false;         // open no sound device (only the real sound has one)
  std::string recordPath;      // write the session there as a replay script ("" for none)
  bool languageGiven = false;  // --lang was given; otherwise the locale decides
  Language language = Language::German;
  int level = 1;              // the computer's level, 1 (the original computer) to kMaxLevel
  bool seedGiven = false;     // --seed was given; otherwise the game draws one at start-up
  uint64_t seed = kDefaultSeed;  // the strong levels' seed
  // --host [PORT] or --join HOST[:PORT]: a network game as player 1 (waiting) or player 2.
  // Not among `recorded`: a recording replays the other side from its own lines instead.
  bool netGame = false;
  net::Role netRole = net::Role::Host;
  net::Address netAddress;
  // Every option that changes what the game does, with its value, as a recording repeats
  // it: "--window", "--lang en". --record itself is left out.
  std::vector<std::string> recorded;
};

enum class OptionsVerdict { Play, Help, Version, Refused };

// Reads the words after the program's name into `options`. Help and Version come as soon as
// they are seen; Refused comes with `problem`, one line that says what was wrong.
OptionsVerdict parseOptions(const std::vector<std::string>& args, GameOptions& options,
                            std::string& problem);

// What --help prints, and what a refused command line is answered with on standard error.
extern const char* const kUsage;
// What --version prints.
extern const char* const kVersionLine;

// The locale's variables, each null when it is not set.
struct LocaleVariables {
  const char* language = nullptr;    // LANGUAGE
  const char* lcAll = nullptr;       // LC_ALL
  const char* lcMessages = nullptr;  // LC_MESSAGES
  const char* lang = nullptr;        // LANG
};
// The language the locale asks for: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that
// is set and not empty decides. German when its language is German, when it is C or POSIX,
// or when none is set; English for any other.
Language localeLanguage(const LocaleVariables& locale);
// Without --lang the locale chooses. A choice other than German is recorded as an option,
// because a replay reads no locale.
void settleLanguage(GameOptions& options, const LocaleVariables& locale);

// Puts the options that the game itself acts on into effect; before start-up.
void applyOptions(const GameOptions& options);
