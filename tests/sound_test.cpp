// The sound's start (version check, library start, music and samples), the effects,
// missing files and the shutdown, on the headless backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "io/sound.h"
#include "support/fixture.h"

using headless::machine;
using testsupport::ProgramTest;

namespace {

// Compared character for character, including the two spaces after the exclamation mark and the
// final newline.
const char* const kWrongVersionText =
    "Error : You are using the wrong DLL version!  You should be using FMOD 3.20\n";

// Runs startSound from the forged data directory; the exit status if it ended the program.
std::optional<int> startSoundInData() {
  // The sound files are opened by bare name, so the directory has to change first. EXPECT is used
  // because ASSERT can't return from a function that has a result.
  EXPECT_TRUE(platform::changeDirectory("data"));
  try {
    // On this backend the end of the program arrives as an exception, which lets the test go on
    // and look at the state left behind. A normal return gives an empty optional.
    startSound();
  } catch (const headless::ProcessExit& exit) {
    return exit.status;
  }
  return std::nullopt;
}

// Joins the writes so that the whole start-up is judged by its text alone, however many writes
// produced it.
std::string joined(const std::vector<std::string>& writes) {
  std::string all;
  for (const std::string& w : writes) all += w;
  return all;
}

using SoundTest = ProgramTest;

// ---- the version check ------------------------------------------------------------

struct VersionCase {
  const char* name;
  float version;
  bool accepted;
};
// Floats near 3.2 lie about 0.00000024 apart, so 3.2000003f is the very next value after 3.2f. Its
// refusal shows that the comparison is exact and allows no tolerance.
const VersionCase kVersions[] = {
    {"exactly 3.2", 3.2f, true},
    {"3.21 is too new", 3.21f, false},
    {"3.19 is too old", 3.19f, false},
    {"next float above 3.2", 3.2000003f, false},
    {"no library", 0.0f, false},
};

// Checked by the sound's own start, and the whole start-up ends with it.
TEST_F(SoundTest, OnlyVersionThreePointTwoIsAccepted) {
  for (const VersionCase& c : kVersions) {
    testsupport::resetAll();
    machine.soundVersion = c.version;
    const std::optional<int> wholeStartUp = testsupport::startUp();
    // An empty optional means that start-up came through and the program would go on; a refusal
    // must give status 1.
    EXPECT_EQ(wholeStartUp, c.accepted ? std::nullopt : std::optional<int>(1)) << c.name;
    EXPECT_EQ(joined(machine.stdoutWrites), c.accepted ? "" : kWrongVersionText) << c.name;
    // The first half has already run a whole start-up, so the sound's own start gets a fresh state
    // and needs the version set again.
    testsupport::resetAll();
    machine.soundVersion = c.version;
    const std::optional<int> ended = startSoundInData();
    if (c.accepted) {
      EXPECT_FALSE(ended.has_value()) << c.name;
      EXPECT_TRUE(machine.stdoutWrites.empty()) << c.name;
      EXPECT_TRUE(machine.soundRunning) << c.name;
    } else {
      // ASSERT, because the next line reads the optional and must not do so when it is empty.
      ASSERT_TRUE(ended.has_value()) << c.name;
      EXPECT_EQ(*ended, 1) << c.name;
      // Compared as a list this time, so the message has to come in exactly one write.
      EXPECT_EQ(machine.stdoutWrites, std::vector<std::string>{kWrongVersionText}) << c.name;
      // Refused with the library stopped again and nothing loaded.
      EXPECT_FALSE(machine.soundRunning) << c.name;
      EXPECT_TRUE(machine.songFiles.empty()) << c.name;
      EXPECT_TRUE(machine.sampleFiles.empty()) << c.name;
    }
  }
}

// ---- the library's start ------------------------------------------------------------

struct InitFailureCase {
  int code;
  const char* line;
};
// Each line is the library's error text plus a newline, which is why code 12 shows a blank before
// its line end. 20 and -1 lie just outside the known codes 0 to 19 and fall back to the general
// text.
const InitFailureCase kInitFailures[] = {
    {3, "Error initializing output device.\n"},
    {4, "The output device is already in use and cannot be reused.\n"},
    {12, "Not enough memory \n"},
    {20, "Unknown error\n"},
    {-1, "Unknown error\n"},
};

TEST_F(SoundTest, LibraryThatCannotStartPrintsItsErrorAndEndsWithStatusOne) {
  for (const InitFailureCase& c : kInitFailures) {
    testsupport::resetAll();
    machine.fail.soundInit = true;
    machine.fail.soundInitError = c.code;
    const std::optional<int> ended = startSoundInData();
    ASSERT_TRUE(ended.has_value()) << c.code;
    EXPECT_EQ(*ended, 1) << c.code;
    EXPECT_EQ(machine.stdoutWrites, std::vector<std::string>{c.line}) << c.code;
    // The start has to end before any loading: not even an attempt at the music may be recorded.
    EXPECT_TRUE(machine.songFiles.empty()) << c.code;
    EXPECT_FALSE(machine.musicPlaying) << c.code;
  }
}

// The sound layer reports its version and its failure to start together; the version is
// judged first, so the player hears only of the wrong library.
TEST_F(SoundTest, WrongVersionIsTheRefusalEvenWhenTheLibraryCannotStart) {
  // Both faults are set at once. If the failed start were judged first, the output would be the
  // text of code 3; the single expected write also rules out both messages appearing together.
  machine.soundVersion = 2.5f;
  machine.fail.soundInit = true;
  machine.fail.soundInitError = 3;
  const std::optional<int> ended = startSoundInData();
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, 1);
  EXPECT_EQ(machine.stdoutWrites, std::vector<std::string>{kWrongVersionText});
  EXPECT_FALSE(machine.soundRunning);
}

struct ErrorTextCase {
  int code;
  const char* text;
};
// Besides known codes the table holds the values just outside the range and both ends of int,
// which would read far outside a table if the code were used as an index unchecked. The lowest int
// is written as a subtraction because 2147483648 doesn't fit an int.
const ErrorTextCase kErrorTexts[] = {
    {0, "No errors"},
    {1, "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first."},
    {3, "Error initializing output device."},
    {9, "File not found"},
    {12, "Not enough memory "},  // the library's text ends in a blank
    {19, "Recording not supported on this device"},
    {20, "Unknown error"},
    {-1, "Unknown error"},
    {-2147483647 - 1, "Unknown error"},
    {2147483647, "Unknown error"},
};

TEST(SoundErrorText, KnownCodesAndEverythingElse) {
  for (const ErrorTextCase& c : kErrorTexts) EXPECT_STREQ(soundErrorText(c.code), c.text) << c.code;
}

TEST(SoundErrorText, EveryCodeBelowTwentyHasItsOwnText) {
  // Compares each pair once, 190 in all, so an entry that was copied twice shows up with both of
  // its codes.
  for (int a = 0; a < 20; ++a) {
    EXPECT_STRNE(soundErrorText(a), "Unknown error") << a;
    for (int b = a + 1; b < 20; ++b) EXPECT_STRNE(soundErrorText(a), soundErrorText(b)) << a << " " << b;
  }
}

// ---- music and samples --------------------------------------------------------------

// By the sound's own start and at the end of the whole start-up.
TEST_F(SoundTest, StartLoadsTheMusicAndTheFiveSamplesAndPlaysTheMusic) {
  struct Case {
    const char* name;
    // A plain function pointer, so that the same expectations run over both ways of starting.
    std::optional<int> (*start)();
  };
  const Case cases[] = {{"the sound's start", startSoundInData}, {"the whole start-up", testsupport::startUp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    ASSERT_FALSE(c.start().has_value());
    // Lists are compared whole, so a file loaded twice, left out or loaded out of order fails.
    EXPECT_EQ(machine.songFiles, std::vector<std::string>{"Philosop.xm"});
    EXPECT_EQ(machine.sampleFiles,
              (std::vector<std::string>{"w1.zub", "w2.zub", "w3.zub", "w4.zub", "w5.zub"}));
    EXPECT_TRUE(machine.musicPlaying);
    // A handle of 0 marks a sound that was not loaded.
    EXPECT_NE(soundBank.music, 0);
    EXPECT_TRUE(machine.sounds.empty()) << "no effect sounds at start";
  }
}

struct EffectCase {
  // A pointer to the member, not the handle itself: handles get their values only when the sound
  // starts, long after this table is built. Reading soundBank.*handle at the time of play gives
  // the current one.
  platform::SampleHandle SoundBank::*handle;
  const char* name;
};
const EffectCase kEffects[] = {
    {&SoundBank::sndClick, "click"}, {&SoundBank::sndClone, "clone"}, {&SoundBank::sndJump, "jump"},
    {&SoundBank::sndFlip, "flip"},   {&SoundBank::sndResult, "result"},
};

// Each effect starts its own sample, every time it is played, and leaves the music alone.
TEST_F(SoundTest, EachEffectStartsItsOwnSampleEveryTime) {
  ASSERT_FALSE(startSoundInData().has_value());
  struct Case {
    const char* name;
    std::vector<platform::SampleHandle SoundBank::*> played;
    std::vector<std::string> heard;
  };
  std::vector<Case> cases;
  // One case for each effect alone, then a mixed one. Three flips in a row must be recorded three
  // times, so a repeat may not be dropped or merged with the one before.
  for (const EffectCase& c : kEffects) cases.push_back({c.name, {c.handle}, {c.name}});
  cases.push_back({"repeated",
                   {&SoundBank::sndJump, &SoundBank::sndFlip, &SoundBank::sndFlip, &SoundBank::sndFlip},
                   {"jump", "flip", "flip", "flip"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record grows with each sample started; emptied here, it holds only what this case plays.
    machine.sounds.clear();
    for (const auto handle : c.played) playEffect(soundBank.*handle);
    EXPECT_EQ(machine.sounds, c.heard);
    EXPECT_TRUE(machine.musicPlaying) << "effects leave the music alone";
  }
}

// A data directory with only some of the sound files, next to a data/ of its own.
class MissingSoundFiles : public ProgramTest {
 protected:
  // Leaves out Philosop.xm and w3.zub, so the music and the jump sound are the ones missing.
  void SetUp() override {
    ProgramTest::SetUp();
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("zolbax-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "data");
    for (const char* file : {"w1.zub", "w2.zub", "w4.zub", "w5.zub"}) {
      fs::copy_file(fs::path(ZOLBAX_DATA_DIR) / file, dir_ / "data" / file,
                    fs::copy_options::overwrite_existing);
    }
    machine.baseDirectory = dir_.string();
    // The machine keeps only a pointer to this stream, which dies with the fixture, so TearDown
    // has to take it back.
    machine.standardError = &err_;
  }
  void TearDown() override {
    machine.standardError = nullptr;
    std::error_code ec;
    // The form with an error code doesn't throw, so a failed clean-up can't fail the test.
    std::filesystem::remove_all(dir_, ec);
  }
  std::filesystem::path dir_;
  std::ostringstream err_;
};

TEST_F(MissingSoundFiles, GameRunsOnWithoutThemAfterOneWarningEach) {
  ASSERT_FALSE(startSoundInData().has_value());
  EXPECT_TRUE(machine.stdoutWrites.empty());
  // The warnings come in loading order, the music before the samples.
  EXPECT_EQ(err_.str(),
            "Warning: can't load \"Philosop.xm\" (File not found); playing on without music.\n"
            "Warning: can't load \"w3.zub\" (File not found); playing on without the jump sound.\n");
  EXPECT_EQ(soundBank.music, 0);
  EXPECT_EQ(soundBank.sndJump, 0);
  EXPECT_FALSE(machine.musicPlaying);

  // The missing sound is silent, the others still play.
  for (const EffectCase& c : kEffects) playEffect(soundBank.*c.handle);
  // All five effects were played, but jump has handle 0 and leaves no entry; the rest keep their
  // order.
  EXPECT_EQ(machine.sounds, (std::vector<std::string>{"click", "clone", "flip", "result"}));

  stopSound();
  EXPECT_FALSE(machine.soundRunning);
}

// Damaged files: each fails to load as it would in the mixer, with one warning naming the
// file and the reason, and the rest of the sound plays on.
struct DamagedCase {
  // One file to spoil, what to put in its place, and the complete error output expected from that.
  const char* name;
  const char* file;
  std::string content;  // empty: an empty file
  const char* warning;
};

TEST_F(MissingSoundFiles, DamagedFilesAreLeftOutAfterOneWarningEach) {
  namespace fs = std::filesystem;
  // 4000 bytes is well above the length at which a module is refused for being too short, so here
  // the content itself must be what is refused.
  const std::string garbage(4000, '\x5A');
  // Returns the first bytes of an intact file, so the signature is genuine and the file simply
  // stops early.
  auto head = [](const char* file, size_t bytes) {
    std::ifstream in(fs::path(ZOLBAX_DATA_DIR) / file, std::ios::binary);
    std::string s(bytes, '\0');
    in.read(s.data(), static_cast<std::streamsize>(bytes));
    return s;
  };
  const DamagedCase cases[] = {
      {"empty module", "Philosop.xm", "",
       "Warning: can't load \"Philosop.xm\" (Unknown file format); playing on without music.\n"},
      {"garbage module", "Philosop.xm", garbage,
       "Warning: can't load \"Philosop.xm\" (Unknown file format); playing on without music.\n"},
      {"module cut inside its header", "Philosop.xm", head("Philosop.xm", 40),
       "Warning: can't load \"Philosop.xm\" (Unknown file format); playing on without music.\n"},
      {"empty sample", "w3.zub", "",
       "Warning: can't load \"w3.zub\" (Unknown file format); playing on without the jump sound.\n"},
      {"garbage sample", "w3.zub", garbage,
       "Warning: can't load \"w3.zub\" (Unknown file format); playing on without the jump sound.\n"},
      {"sample cut inside its header", "w3.zub", head("w3.zub", 30),
       "Warning: can't load \"w3.zub\" (Unknown file format); playing on without the jump sound.\n"},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::resetAll();
    // Set again after each reset, so that the start reads this directory and its warnings land in
    // err_.
    machine.baseDirectory = dir_.string();
    machine.standardError = &err_;
    // Drops the warnings of the case before; otherwise the exact comparison below would see both.
    err_.str("");
    // Copies all six files each time. This repairs what the previous case spoiled and adds the two
    // that SetUp left out, so exactly one file is bad.
    for (const char* file : {"Philosop.xm", "w1.zub", "w2.zub", "w3.zub", "w4.zub", "w5.zub"}) {
      fs::copy_file(fs::path(ZOLBAX_DATA_DIR) / file, dir_ / "data" / file,
                    fs::copy_options::overwrite_existing);
    }
    // Truncating matters even when the content is empty: it turns the good copy into a file of no
    // bytes. The stream closes at the end of the statement, before the start reads the file.
    std::ofstream(dir_ / "data" / c.file, std::ios::binary | std::ios::trunc) << c.content;

    ASSERT_FALSE(startSoundInData().has_value());
    EXPECT_EQ(err_.str(), c.warning);
    EXPECT_TRUE(machine.stdoutWrites.empty());
    // Made a std::string first, since comparing two char pointers would compare addresses.
    const bool moduleDamaged = std::string(c.file) == "Philosop.xm";
    EXPECT_EQ(machine.musicPlaying, !moduleDamaged);
    for (const EffectCase& e : kEffects) playEffect(soundBank.*e.handle);
    const std::vector<std::string> all{"click", "clone", "jump", "flip", "result"};
    const std::vector<std::string> withoutJump{"click", "clone", "flip", "result"};
    // A bad module costs only the music and all five effects are heard; a bad w3.zub costs only
    // the jump while the music plays.
    EXPECT_EQ(machine.sounds, moduleDamaged ? all : withoutJump);
    stopSound();
  }
}

// ---- shutdown -------------------------------------------------------------------------

TEST_F(SoundTest, StopEndsTheMusicAndClosesTheLibrary) {
  ASSERT_FALSE(startSoundInData().has_value());
  // Without this the check after stopSound would also pass if the music had never started.
  ASSERT_TRUE(machine.musicPlaying);
  stopSound();
  EXPECT_FALSE(machine.musicPlaying);
  EXPECT_FALSE(machine.soundRunning);
  // Emptied first, so that an empty list afterwards proves that the call itself started nothing.
  machine.sounds.clear();
  playEffect(soundBank.sndClick);
  EXPECT_TRUE(machine.sounds.empty()) << "nothing plays once the library is closed";
}

}  // namespace
