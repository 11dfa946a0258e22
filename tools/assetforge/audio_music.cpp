// "Philosop": a slow piece in A minor, 72 beats a minute, four sections of eight bars:
//   A   the theme on a glass bell with its echo, over a pad and a round bass;
//   B   a flute sings a brighter answer in the relative major, a harp breaks the chords;
//   A'  the theme returns, higher, with a quiet flute descant and the harp;
//   C   a bridge over D minor and B-flat that closes on E and so leads back to A minor.
// The player starts the module over from its first order and stops every voice there,
// so the last bar lets everything die away before the end: the join is a breath in time.
#include <cstdio>
#include <sstream>
#include <string>

#include "audio_music.h"

namespace forge::audio {

namespace {

constexpr int kRowsPerBar = 16;
constexpr int kSectionBars = 8;
constexpr int kSectionRows = kRowsPerBar * kSectionBars;
constexpr int kPatternRows = 64;
constexpr int kSections = 4;
constexpr int kSongRows = kSectionRows * kSections;

// Each voice owns a group of channels; its notes take turns on them so that a note can
// ring on (or release) while the next one starts.
struct Group {
  int first;
  int count;
  uint8_t instrument;
  int releaseRows;  // rows a note still sounds after its key is released
};
constexpr Group kPadGroup{0, 6, kPad, 5};
constexpr Group kBassGroup{6, 2, kBass, 5};
constexpr Group kBellGroup{8, 2, kBell, 3};
constexpr Group kEchoGroup{10, 2, kBell, 3};
constexpr Group kFluteGroup{12, 2, kFlute, 3};
constexpr Group kPluckGroup{14, 4, kPluck, 4};
constexpr int kChannels = 18;

// Stereo places (effect 8xx): the pad spread, the bell left and its echo right.
constexpr uint8_t kPadPan[3] = {0x60, 0x80, 0xA0};
constexpr uint8_t kBassPan = 0x80;
constexpr uint8_t kBellPan = 0x64;
constexpr uint8_t kEchoPan = 0xB8;
constexpr uint8_t kFlutePan = 0x78;
constexpr uint8_t kPluckPan = 0x9C;

struct Note {
  int row;  // start
  int end;  // the row of its key release
  uint8_t note;
  uint8_t volume;
  uint8_t pan;
  uint8_t instrument;
};

struct Score {
  std::vector<Note> channel[kChannels];
  bool ok = true;
};

void fail(Score& score, const std::string& what) {
  std::fprintf(stderr, "assetforge: music: %s\n", what.c_str());
  score.ok = false;
}

// "C#4" -> 1 + 12 * 4 + 1; sharps only (B-flat is A#).
int parseNoteName(const std::string& name) {
  static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int semitone = kSemitone[name[0] - 'A'];
  size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  }
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '7') return -1;
  const int note = (name[i] - '0') * 12 + semitone + 1;
  return note >= 1 && note <= 96 ? note : -1;
}

// One written event: a note, a chord ("A3.C4.E4") or a rest ("-"), and its length in rows.
struct Token {
  int row = 0;  // from the start of the song
  int rows = 0;
  std::vector<int> notes;  // empty for a rest
};

// Reads "NOTE:ROWS" tokens; "|" marks a bar line and is checked against the running count.
std::vector<Token> parseLine(Score& score, const char* text, int sectionStart, const char* what) {
  std::vector<Token> out;
  std::istringstream in(text);
  std::string word;
  int row = 0;
  while (in >> word) {
    if (word == "|") {
      if (row % kRowsPerBar != 0) fail(score, std::string(what) + ": bar line off the beat");
      continue;
    }
    const size_t colon = word.find(':');
    if (colon == std::string::npos) {
      fail(score, std::string(what) + ": bad token " + word);
      continue;
    }
    Token t;
    t.row = sectionStart + row;
    t.rows = std::atoi(word.c_str() + colon + 1);
    const std::string pitch = word.substr(0, colon);
    if (pitch != "-") {
      std::istringstream parts(pitch);
      std::string one;
      while (std::getline(parts, one, '.')) {
        const int n = parseNoteName(one);
        if (n < 0) fail(score, std::string(what) + ": bad note " + one);
        t.notes.push_back(n);
      }
    }
    if (t.rows <= 0) fail(score, std::string(what) + ": bad length in " + word);
    row += t.rows;
    out.push_back(t);
  }
  if (row != kSectionRows) {
    fail(score, std::string(what) + ": " + std::to_string(row) + " rows instead of " +
                    std::to_string(kSectionRows));
  }
  return out;
}

// Puts a note on the group's channel that has been free longest. If that channel still
// holds a note, the note is released two rows early (or cut) to make room.
void place(Score& score, const Group& g, int row, int rows, int note, int volume, uint8_t pan) {
  int best = g.first;
  int bestEnd = 1 << 30;
  for (int c = g.first; c < g.first + g.count; ++c) {
    const int end = score.channel[c].empty() ? -(1 << 30) : score.channel[c].back().end;
    if (end < bestEnd) {
      bestEnd = end;
      best = c;
    }
  }
  std::vector<Note>& ch = score.channel[best];
  if (!ch.empty() && ch.back().end > row - 2) {
    Note& last = ch.back();
    const int early = std::max(last.row + 1, row - 2);
    if (last.end > early) last.end = early;
  }
  int end = row + rows;
  if (end > kSongRows - g.releaseRows) end = kSongRows - g.releaseRows;
  if (end <= row) {
    fail(score, "a note starts too close to the end of the song");
    return;
  }
  ch.push_back(Note{row, end, static_cast<uint8_t>(note), static_cast<uint8_t>(volume), pan,
                    g.instrument});
}

struct Section {
  const char* chords;  // pad voicings, three notes each
  const char* bass;
  const char* bell;  // written an octave below where the bell sounds
  int bellVolume;
  const char* flute;
  int fluteVolume;
  int pluckStep;  // 2: broken chords in eighths, 4: in quarters, 0: no harp
  int pluckBars;
  int pluckVolume;
};

const char* const kChordsA =
    "A3.C4.E4:16 | A3.C4.F4:16 | G3.C4.E4:16 | G3.B3.D4:16 | "
    "A3.C4.E4:16 | A3.D4.F4:16 | A3.C4.E4:16 | A3.B3.E4:8 G#3.B3.E4:8";

const Section kSong[kSections] = {
    // A: Am F C G | Am Dm7 Fmaj7 Esus4-E
    {kChordsA,
     "A2:14 -:2 | F2:14 -:2 | C3:14 -:2 | G2:14 -:2 | A2:14 -:2 | D3:14 -:2 | F2:14 -:2 | E2:14 -:2",
     "-:4 A4:4 C5:4 E5:4 | E5:6 D5:2 C5:8 | -:4 G4:4 C5:4 E5:4 | D5:12 -:4 | "
     "-:4 A4:4 C5:4 E5:4 | F5:6 E5:2 D5:4 C5:4 | A4:4 C5:4 F5:4 E5:4 | E5:8 D5:4 B4:4",
     34, nullptr, 0, 0, 0, 0},
    // B: F G Em7 Am | Dm7 G Cmaj7 E7sus4-E7
    {"A3.C4.F4:16 | B3.D4.G4:16 | G3.B3.E4:16 | A3.C4.E4:16 | "
     "A3.C4.F4:16 | G3.B3.D4:16 | G3.B3.E4:16 | A3.B3.D4:8 G#3.B3.D4:8",
     "F2:10 C3:6 | G2:10 D3:6 | E2:10 B2:6 | A2:10 E3:6 | D3:10 A2:6 | G2:10 D3:6 | C3:10 G2:6 | E2:16",
     nullptr, 0,
     "C5:8 A4:4 C5:4 | D5:8 B4:4 D5:4 | E5:12 G5:4 | E5:8 C5:8 | "
     "F5:8 E5:4 D5:4 | D5:6 C5:2 B4:8 | C5:4 E5:4 G5:8 | A5:8 G#5:8",
     30, 2, 8, 16},
    // A': the theme again, climbing in its second half
    {kChordsA,
     "A2:10 E3:6 | F2:10 C3:6 | C3:10 G2:6 | G2:10 D3:6 | A2:10 E3:6 | D3:10 A2:6 | F2:10 C3:6 | E2:16",
     "-:4 A4:4 C5:4 E5:4 | A5:6 G5:2 E5:8 | -:4 G4:4 C5:4 G5:4 | D5:6 E5:2 D5:4 B4:4 | "
     "-:4 E5:4 A5:4 C6:4 | A5:6 G5:2 F5:4 E5:4 | D5:4 C5:4 A4:4 C5:4 | E5:8 B4:8",
     34, "-:16 | C5:16 | -:16 | G4:16 | -:16 | A4:16 | -:16 | B4:16", 20, 2, 8, 12},
    // C: Dm9 Am/C Bbmaj7 F/A | Dm Am Bbmaj7 Esus4-E; the bell's last G-sharp points to
    // the A that opens the piece
    {"F3.A3.E4:16 | A3.C4.E4:16 | A3.D4.F4:16 | A3.C4.F4:16 | "
     "F3.A3.D4:16 | A3.C4.E4:16 | A3.D4.F4:16 | A3.B3.E4:6 G#3.B3.E4:5 -:5",
     "D3:16 | C3:16 | A#2:16 | A2:16 | D3:16 | A2:16 | A#2:16 | E2:11 -:5",
     "-:12 E5:4 | -:16 | -:12 D5:4 | -:16 | -:12 A4:4 | -:16 | -:12 D5:4 | -:12 G#4:1 -:3", 24,
     "A4:8 C5:4 D5:4 | E5:12 D5:2 C5:2 | D5:8 F5:4 E5:4 | C5:16 | "
     "A4:8 C5:4 D5:4 | E5:8 A5:8 | F5:6 E5:2 D5:8 | E5:8 -:8",
     28, 4, 7, 16},
};

constexpr int kBellTranspose = 12;
constexpr int kBellRing = 4;   // rows a bell note rings past its written length
constexpr int kEchoDelay = 3;  // rows
constexpr int kPadVolume = 20;
constexpr int kBassVolume = 40;

void arrangeSection(Score& score, const Section& s, int start) {
  const std::vector<Token> chords = parseLine(score, s.chords, start, "chords");
  for (const Token& t : chords) {
    for (size_t v = 0; v < t.notes.size() && v < 3; ++v) {
      place(score, kPadGroup, t.row, t.rows, t.notes[v], kPadVolume, kPadPan[v]);
    }
  }
  for (const Token& t : parseLine(score, s.bass, start, "bass")) {
    if (!t.notes.empty()) place(score, kBassGroup, t.row, t.rows, t.notes[0], kBassVolume, kBassPan);
  }
  if (s.bell) {
    const std::vector<Token> bell = parseLine(score, s.bell, start, "bell");
    for (const Token& t : bell) {
      if (t.notes.empty()) continue;
      const int note = t.notes[0] + kBellTranspose;
      place(score, kBellGroup, t.row, t.rows + kBellRing, note, s.bellVolume, kBellPan);
    }
    for (const Token& t : bell) {
      // The pickup in the last beat has no echo: it would still sound at the restart.
      if (t.notes.empty() || t.row + kEchoDelay >= kSongRows - kEchoGroup.releaseRows - 1) continue;
      const int note = t.notes[0] + kBellTranspose;
      place(score, kEchoGroup, t.row + kEchoDelay, t.rows + kBellRing, note, s.bellVolume * 2 / 5,
            kEchoPan);
    }
  }
  if (s.flute) {
    for (const Token& t : parseLine(score, s.flute, start, "flute")) {
      if (!t.notes.empty()) place(score, kFluteGroup, t.row, t.rows, t.notes[0], s.fluteVolume, kFlutePan);
    }
  }
  if (s.pluckStep > 0) {
    // Broken chords over the pad's voicing and its octave.
    static const int kEighths[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    static const int kQuarters[4] = {0, 2, 4, 3};
    for (int r = 0; r < s.pluckBars * kRowsPerBar; r += s.pluckStep) {
      const Token* chord = nullptr;
      for (const Token& t : chords) {
        if (t.row <= start + r && start + r < t.row + t.rows) chord = &t;
      }
      if (!chord || chord->notes.size() < 3) continue;
      const int step = r / s.pluckStep;
      const int index = s.pluckStep == 2 ? kEighths[step % 8] : kQuarters[step % 4];
      const int note = chord->notes[index % 3] + 12 * (index / 3);
      place(score, kPluckGroup, start + r, s.pluckStep * 2 + 2, note, s.pluckVolume, kPluckPan);
    }
  }
}

}  // namespace

XmModule composeMusic(bool& ok) {
  Score score;
  for (int i = 0; i < kSections; ++i) arrangeSection(score, kSong[i], i * kSectionRows);

  std::vector<XmCell> grid(static_cast<size_t>(kSongRows) * kChannels);
  for (int c = 0; c < kChannels; ++c) {
    const std::vector<Note>& notes = score.channel[c];
    for (size_t i = 0; i < notes.size(); ++i) {
      const Note& n = notes[i];
      XmCell& cell = grid[static_cast<size_t>(n.row) * kChannels + c];
      cell.note = n.note;
      cell.instrument = n.instrument;
      cell.volume = static_cast<uint8_t>(0x10 + n.volume);
      cell.effect = 0x08;  // set panning
      cell.param = n.pan;
      const int next = i + 1 < notes.size() ? notes[i + 1].row : kSongRows;
      if (n.end < next) grid[static_cast<size_t>(n.end) * kChannels + c].note = kXmKeyOff;
    }
  }

  XmModule m;
  m.name = "Philosop";
  m.channels = kChannels;
  m.speed = 6;
  m.tempo = 72;
  m.instruments = makeInstruments();
  for (int p = 0; p < kSongRows / kPatternRows; ++p) {
    XmPattern pattern;
    pattern.rows = kPatternRows;
    const auto from = grid.begin() + static_cast<long>(p) * kPatternRows * kChannels;
    pattern.cells.assign(from, from + kPatternRows * kChannels);
    m.patterns.push_back(std::move(pattern));
    m.orders.push_back(static_cast<uint8_t>(p));
  }
  ok = score.ok;
  return m;
}

}  // namespace forge::audio
