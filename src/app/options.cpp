/*
 * Turns command-line words into GameOptions, chooses a language from the locale and hands the
 * results to the game's globals. The order matters: parseOptions runs first, settleLanguage then
 * fills in a language that was not given, and applyOptions copies the settled values. Along the
 * way `recorded` collects the options a replay has to repeat. Parsing changes only the GameOptions
 * it is given, so a refused command line leaves the globals alone.
 */
#include "app/options.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/net_game.h"
#include "game/levels.h"
#include "rules/engine.h"

#ifndef ZOLBAX_VERSION
// Must be a string literal, because kVersionLine joins it to its neighbours at compile time.
#define ZOLBAX_VERSION "1.0.0"
#endif

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this source file.
const char* const kUsage =
    "Usage: zolbax [OPTION]...\n"
    "A board game for two players, or one player against the computer.\n"
    "\n"
    "Options:\n"
    "  --window         start in a 1024 x 768 window (it can be resized; the picture\n"
    "                   is scaled with its aspect kept) instead of full screen\n"
    "  --no-sound       play without sound; no sound device is opened\n"
    "  --lang LANG      the language of every word on the screen: de (German) or\n"
    "                   en (English); without it the locale decides (LANGUAGE,\n"
    "                   LC_ALL, LC_MESSAGES, LANG), and German where none is set\n"
    "  --level N        the computer's level: 1 (the default) to 4; 2 and up think\n"
    "                   further ahead, 4 is the strongest\n"
    "  --seed S         the seed with which the strong levels vary their play\n"
    "                   (0 to 18446744073709551615); drawn at start-up without it\n"
    "  --record FILE    write the whole session to FILE as a zolbax-replay script\n"
  "  --host [PORT]    a game over the network: wait for the other player on PORT\n"
  "                   (every interface; 7411 without it) and play player 1\n"
  "  --join HOST[:PORT]  join the game waiting at HOST (port 7411 without one)\n"
  "                   and play player 2\n"
    "  --help           show this help and end\n"
    "  --version        show the version and end\n"
    "\n"
    "While playing:\n"
    "  Escape           end the game at once\n"
    "  Right arrow      hold it down to pause everything until it is released\n"
    "  F1               a page of every key and option; any key or click closes it\n"
    "  1 to 4           choose the computer's level while no game runs; once chosen\n"
    "                   the level shows beside the computer's face (a right click\n"
    "                   on that face steps it too: 1, 2, 3, 4, 1)\n"
    "  H                a hint: the strongest level's way of choosing finds a move\n"
    "                   for the player to move; its stone lights up and its target\n"
    "                   shines (click the target to play it)\n"
    "  Backspace        take back the last move (against the computer, its reply\n"
    "                   and your move before it), also while stones still move or\n"
    "                   the computer thinks\n"
    "  M, S             switch the music, the sounds off and on again\n"
    "  Alt+Enter        switch between a window and full screen\n"
  "  W                after a network game has ended: wait (or join) again\n"
    "\n"
    "The pictures, music and samples are read from data/ in the current directory,\n"
    "or else from where the game is installed. Without a sound device the game\n"
    "plays silently.\n";

static_assert(rules::kMaxLevel == 4, "the usage text names the levels 1 to 4");

const char* const kVersionLine = "zolbax " ZOLBAX_VERSION "\n";

namespace {

// Accepts exactly the two lower-case codes and leaves `out` untouched for anything else.
bool readLanguage(const std::string& code, Language& out) {
  if (code == "de") {
    out = Language::German;
  } else if (code == "en") {
    out = Language::English;
  } else {
    return false;
  }
  return true;
}


// compare looks at no more characters than `s` has, so a word shorter than the prefix is simply
// unequal and needs no length check.
bool startsWith(const std::string& s, const char* prefix) {
  return s.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

// Words are handled from left to right and take effect at once, so a refusal leaves the options
// before it already stored. For the same reason "--help --bogus" shows the help while "--bogus
// --help" is refused. When --level, --lang or --seed is repeated, the last one wins; `recorded`
// keeps them all in order, so reading it again ends at the same values.
OptionsVerdict parseOptions(const std::vector<std::string>& args, GameOptions& options,
                            std::string& problem) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The value of an option that takes one: after "=" or the next word.
    auto value = [&](const char* name, std::string& out) {
      const std::string joined = std::string(name) + "=";
      if (startsWith(arg, joined.c_str())) {
        out = arg.substr(joined.size());
      } else if (i + 1 < args.size()) {
        // Advancing `i` makes the loop skip the value, while `arg` still refers to the option's
        // own word. The next word is taken whatever it looks like: "--lang --window" is refused
        // with "--window" as the language.
        out = args[++i];
      } else {
        return false;
      }
      // An empty value, as in "--lang=", counts as a missing one.
      return !out.empty();
    };
    if (arg == "--help" || arg == "-h") return OptionsVerdict::Help;
    if (arg == "--version") return OptionsVerdict::Version;
    if (arg == "--window") {
      options.window = true;
      options.recorded.push_back(arg);
    } else if (arg == "--no-sound") {
      options.silent = true;
      options.recorded.push_back(arg);
    } else if (arg == "--record" || startsWith(arg, "--record=")) {
      if (!value("--record", options.recordPath)) {
        problem = "zolbax: --record needs the name of a file";
        return OptionsVerdict::Refused;
      }
    } else if (arg == "--lang" || startsWith(arg, "--lang=")) {
      std::string code;
      if (!value("--lang", code) || !readLanguage(code, options.language)) {
        problem = "zolbax: --lang takes de or en";
        // The text is empty when no value came at all; then there is nothing to quote in the
        // message.
        if (!code.empty()) problem += ", not '" + code + "'";
        return OptionsVerdict::Refused;
      }
      options.languageGiven = true;
      options.recorded.push_back("--lang " + code);
    } else if (arg == "--level" || startsWith(arg, "--level=")) {
      std::string text;
      // Exactly one digit is allowed, so "10" and "02" are refused before the range is looked at.
      // This check, and the conversion below, work only while kMaxLevel is a single digit.
      if (!value("--level", text) || text.size() != 1 || text[0] < '1' ||
          text[0] > '0' + rules::kMaxLevel) {
        problem = "zolbax: --level takes 1 to " + std::to_string(rules::kMaxLevel);
        if (!text.empty()) problem += ", not '" + text + "'";
        return OptionsVerdict::Refused;
      }
      options.level = text[0] - '0';
      options.recorded.push_back("--level " + text);
    } else if (arg == "--seed" || startsWith(arg, "--seed=")) {
      std::string text;
      if (!value("--seed", text) || !rules::parseUnsigned(text, options.seed)) {
        problem = "zolbax: --seed takes a number from 0 to 18446744073709551615";
        if (!text.empty()) problem += ", not '" + text + "'";
        return OptionsVerdict::Refused;
      }
      options.seedGiven = true;
      // Written from the number that was read, not from the word as typed.
      options.recorded.push_back("--seed " + std::to_string(options.seed));
    } else if (arg == "--host" || startsWith(arg, "--host=")) {
      // The port is optional: the next word is taken only when it is one.
      std::string text;
      if (arg != "--host") {
        // Skips the seven characters of "--host=".
        text = arg.substr(7);
      } else if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] >= '0' &&
                 args[i + 1][0] <= '9') {
        // Only a word that starts with a digit is taken: "--host 7500" uses up both words, while
        // in "--host --window" the second word stays an option of its own.
        text = args[++i];
      }
      uint16_t port = net::kDefaultPort;
      // A bare --host keeps the default port. "--host=" names a port but leaves it empty, so it
      // still goes through parsePort.
      if ((arg != "--host" || !text.empty()) && !net::parsePort(text, port)) {
        problem = "zolbax: --host takes a port from 1 to 65535, not '" + text + "'";
        return OptionsVerdict::Refused;
      }
      // `netGame` doubles as the sign that a role has been chosen. A second --host or --join is
      // refused, because one session has only one side.
      if (options.netGame) {
        problem = "zolbax: --host and --join are given more than once";
        return OptionsVerdict::Refused;
      }
#ifdef __EMSCRIPTEN__
      // A page, and node's WebSocket under the replay tool, can only connect.
      problem = "zolbax: --host is not possible here (a browser or node can only join): a desktop game hosts, use --join HOST:PORT";
      return OptionsVerdict::Refused;
#endif
      options.netGame = true;
      options.netRole = net::Role::Host;
      options.netAddress = net::Address{"", port};
    } else if (arg == "--join" || startsWith(arg, "--join=")) {
      std::string text;
      net::Address address;
      // Parsed into a local first, so a refused address never reaches the options.
      if (!value("--join", text) || !net::parseAddress(text, address)) {
        problem = "zolbax: --join takes HOST or HOST:PORT";
        if (!text.empty()) problem += ", not '" + text + "'";
        return OptionsVerdict::Refused;
      }
      if (options.netGame) {
        problem = "zolbax: --host and --join are given more than once";
        return OptionsVerdict::Refused;
      }
      options.netGame = true;
      options.netRole = net::Role::Guest;
      options.netAddress = address;
    } else {
      // Flags are compared as whole words, so "--window=1" ends up here too, as does a stray word
      // without an option.
      problem = "zolbax: unknown option '" + arg + "'";
      return OptionsVerdict::Refused;
    }
  }
  return OptionsVerdict::Play;
}

// The first variable with a usable name decides alone; later ones are not asked even when its
// language is neither German nor English. With LANGUAGE unset and LC_ALL "fr_FR", LANG "de_DE" is
// never reached and the answer is English.
Language localeLanguage(const LocaleVariables& locale) {
  for (const char* value : {locale.language, locale.lcAll, locale.lcMessages, locale.lang}) {
    if (value == nullptr) continue;
    // LANGUAGE may list several languages ("de:en"); the first one counts.
    std::string name = value;
    // Leading colons are empty list entries. A value of nothing but colons becomes empty here and
    // is passed over below.
    name.erase(0, name.find_first_not_of(':'));
    // Without a colon find gives npos, and erase throws for a position beyond the end; min turns
    // that into erasing nothing.
    name.erase(std::min(name.size(), name.find(':')));
    if (name.empty()) continue;
    // "de_AT.UTF-8@euro": the language is what comes before the territory, the character
    // set and the modifier. "german" and "deutsch" are the system's aliases of de_DE.
    const std::string language = name.substr(0, name.find_first_of("_.@-"));
    // The name is cut at the hyphen as well, so a browser's "de-CH" arrives as "de". The
    // comparison is case-sensitive, and "C.UTF-8" counts as "C".
    if (language == "de" || language == "german" || language == "deutsch" || language == "C" ||
        language == "POSIX") {
      return Language::German;
    }
    return Language::English;
  }
  return Language::German;
}

// Has to run before applyOptions, which copies the language. A language given with --lang is
// already in `recorded`.
void settleLanguage(GameOptions& options, const LocaleVariables& locale) {
  if (options.languageGiven) return;
  options.language = localeLanguage(locale);
  // German is the default of GameOptions, so leaving it out of `recorded` still replays in German.
  if (options.language != Language::German) {
    options.recorded.push_back(std::string("--lang ") + languageCode(options.language));
  }
}

// Copies only what the game's globals need. The window, sound and recording options stay in
// `options` for the caller to pass to the platform. Language and seed must be settled by now,
// since later changes to `options` are not seen.
void applyOptions(const GameOptions& options) {
  words.language = options.language;
  levels.level = options.level;
  levels.seed = options.seed;
  if (options.netGame) configureNetGame(options.netRole, options.netAddress);
}
