// The command line shared by the game and the replay tool's `option` lines, and the locale's
// choice of language when --lang is not given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Each row is parsed into fresh options and compared by verdict; the other columns checked depend
// on that verdict. Later options override earlier ones, yet both stay in the recorded list:
// "--lang en --lang de" ends in German with two recorded entries.
TEST(Options, CommandLinesAreReadOrRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    OptionsVerdict verdict;
    Language language;
    bool languageGiven;
    // The options expected to be carried into a recording, in one spelling: "--lang=de" is listed
    // as "--lang de". --record and its file are left out, as the row with f.txt shows.
    std::vector<std::string> recorded;
    const char* problem;  // a part of the refusal's line
  };
  const Case cases[] = {
      {"nothing", {}, OptionsVerdict::Play, Language::German, false, {}, ""},
      {"English", {"--lang", "en"}, OptionsVerdict::Play, Language::English, true, {"--lang en"}, ""},
      {"German with =", {"--lang=de"}, OptionsVerdict::Play, Language::German, true, {"--lang de"}, ""},
      {"the last --lang counts", {"--lang", "en", "--lang", "de"}, OptionsVerdict::Play, Language::German, true,
       {"--lang en", "--lang de"}, ""},
      {"window, sound and a recording", {"--window", "--record", "f.txt", "--no-sound", "--lang", "en"},
       OptionsVerdict::Play, Language::English, true, {"--window", "--no-sound", "--lang en"}, ""},
      {"unknown language", {"--lang", "fr"}, OptionsVerdict::Refused, Language::German, false, {}, "not 'fr'"},
      {"upper-case language", {"--lang", "EN"}, OptionsVerdict::Refused, Language::German, false, {}, "not 'EN'"},
      {"no language", {"--lang"}, OptionsVerdict::Refused, Language::German, false, {}, "--lang takes de or en"},
      {"empty language", {"--lang="}, OptionsVerdict::Refused, Language::German, false, {}, "--lang takes de or en"},
      {"no file", {"--window", "--record"}, OptionsVerdict::Refused, Language::German, false, {"--window"},
       "--record needs"},
      {"unknown option", {"--fullscreen"}, OptionsVerdict::Refused, Language::German, false, {},
       "unknown option '--fullscreen'"},
      {"a word that is no option", {"en"}, OptionsVerdict::Refused, Language::German, false, {}, "unknown option 'en'"},
      {"help wins over what follows", {"--help", "--bogus"}, OptionsVerdict::Help, Language::German, false, {}, ""},
      {"short help", {"-h"}, OptionsVerdict::Help, Language::German, false, {}, ""},
      {"version", {"--version"}, OptionsVerdict::Version, Language::German, false, {}, ""},
  };
  for (const Case& c : cases) {
    // Made anew for each row, so that a language or recorded entry from one command line cannot
    // leak into the next.
    GameOptions options;
    std::string problem;
    EXPECT_EQ(parseOptions(c.args, options, problem), c.verdict) << c.name;
    if (c.verdict == OptionsVerdict::Refused) {
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
      // A refused row ends here: its language, languageGiven and recorded columns are not
      // compared. Help and Version rows go on and must show the defaults.
      continue;
    }
    EXPECT_EQ(options.language, c.language) << c.name;
    EXPECT_EQ(options.languageGiven, c.languageGiven) << c.name;
    EXPECT_EQ(options.recorded, c.recorded) << c.name;
  }
  GameOptions options;
  std::string problem;
  // The table has no column for the path or the two switches, so they are checked here, along with
  // the "=" form of --record.
  ASSERT_EQ(parseOptions({"--record=game.txt", "--window"}, options, problem), OptionsVerdict::Play);
  EXPECT_EQ(options.recordPath, "game.txt");
  EXPECT_TRUE(options.window);
  EXPECT_FALSE(options.silent);
}

TEST(Options, TheUsageNamesEveryOption) {
  // The placeholders LANG and FILE are part of the searched text, so the usage must show that
  // these two options take a value.
  for (const char* option : {"--window", "--no-sound", "--lang LANG", "--record FILE", "--help", "--version"}) {
    EXPECT_NE(std::string(kUsage).find(option), std::string::npos) << option;
  }
}

// An empty variable is passed over like a null one, and the first remaining value decides alone.
// No value, "C" and "POSIX" mean German, as do the German names; other languages give English. For
// example, LC_ALL "C" beats LANG "en_US.UTF-8" and gives German, while LANGUAGE ":fr" counts as
// set and gives English despite LANG "de_DE".
TEST(Options, TheFirstLocaleVariableThatIsSetChoosesTheLanguage) {
  struct Case {
    const char* name;
    // Filled by position, so the rows depend on this order, which is also the order of precedence.
    LocaleVariables locale;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    Language expected;
  };
  constexpr Language de = Language::German, en = Language::English;
  const Case cases[] = {
      {"none set", {}, de},
      {"C", {nullptr, nullptr, nullptr, "C"}, de},
      {"C with a character set", {nullptr, nullptr, nullptr, "C.UTF-8"}, de},
      {"POSIX", {nullptr, nullptr, nullptr, "POSIX"}, de},
      {"German", {nullptr, nullptr, nullptr, "de_DE.UTF-8"}, de},
      {"Austrian German with a modifier", {nullptr, nullptr, nullptr, "de_AT@euro"}, de},
      {"German alone", {nullptr, nullptr, nullptr, "de"}, de},
      {"the system's alias", {nullptr, nullptr, nullptr, "german"}, de},
      {"British English", {nullptr, nullptr, nullptr, "en_GB.UTF-8"}, en},
      {"French is not German", {nullptr, nullptr, nullptr, "fr_FR.UTF-8"}, en},
      {"Danish starts with d", {nullptr, nullptr, nullptr, "da_DK"}, en},
      {"LANGUAGE before everything", {"en_US", "de_DE.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8"}, en},
      {"LANGUAGE's first entry", {"de:en", nullptr, nullptr, "en_US.UTF-8"}, de},
      {"LANGUAGE's first entry, English", {"en:de", nullptr, nullptr, "de_DE.UTF-8"}, en},
      {"LANGUAGE beginning with a colon", {":fr", nullptr, nullptr, "de_DE"}, en},
      {"an empty variable is not set", {"", "", nullptr, "en_US.UTF-8"}, en},
      {"LC_ALL before LC_MESSAGES", {nullptr, "C", "en_US.UTF-8", "en_US.UTF-8"}, de},
      {"LC_MESSAGES before LANG", {nullptr, nullptr, "en_US.UTF-8", "de_DE.UTF-8"}, en},
      {"LC_MESSAGES German", {nullptr, nullptr, "de_CH.UTF-8", "en_US.UTF-8"}, de},
  };
  for (const Case& c : cases) EXPECT_EQ(localeLanguage(c.locale), c.expected) << c.name;
}

// Covers the three ways a language is settled: an English locale, a German locale, and --lang
// against a contrary locale. settleLanguage runs after parsing, since it has to know whether
// --lang was given.
TEST(Options, WithoutLangTheLocaleChoosesAndARecordingRepeatsAChoiceOtherThanGerman) {
  const LocaleVariables english{nullptr, nullptr, nullptr, "en_US.UTF-8"};
  const LocaleVariables german{nullptr, nullptr, nullptr, "de_DE.UTF-8"};

  GameOptions fromLocale;
  settleLanguage(fromLocale, english);
  EXPECT_EQ(fromLocale.language, Language::English);
  // The locale's choice is written down as if it had been typed, because a replay starts in German
  // and would otherwise show other texts than the recorded game.
  EXPECT_EQ(fromLocale.recorded, std::vector<std::string>{"--lang en"});

  GameOptions germanLocale;
  settleLanguage(germanLocale, german);
  EXPECT_EQ(germanLocale.language, Language::German);
  EXPECT_TRUE(germanLocale.recorded.empty()) << "the replay speaks German by itself";

  GameOptions given;
  std::string problem;
  ASSERT_EQ(parseOptions({"--lang", "de"}, given, problem), OptionsVerdict::Play);
  // With --lang already given, this call must change neither the language nor the recorded list.
  settleLanguage(given, english);
  EXPECT_EQ(given.language, Language::German) << "--lang wins over the locale";
  // Exactly one entry: an explicit German is recorded, unlike German taken from the locale, and
  // the English locale adds nothing.
  EXPECT_EQ(given.recorded, std::vector<std::string>{"--lang de"});
}

}  // namespace
