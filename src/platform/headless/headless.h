// Control of the headless backend: the script (or a test) sets what the "machine" does and
// reads back what the program did. Nothing here touches a real window, clock or sound device.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace headless {

// Thrown by platform::exitProcess so that the driver can report the status.
struct ProcessExit {
  int status;
};

struct Failures {
  bool window = false;
  bool displayCreate = false, displayCooperative = false, displayMode = false;
  bool displayPrimary = false, displayBackBuffer = false;
  bool inputCreate = false, inputDevice = false, inputFormat = false;
  bool inputCooperative = false, inputAcquire = false;
  bool lock = false;               // every lock fails while set
  bool acquire = false;            // every acquisition after start-up fails while set
  int readFail = 0;                // next read: 0 none, 1 lost input, 2 another error
  bool soundInit = false;
  int soundInitError = 0;
};

struct Machine {
  // ---- set-up
  uint32_t redMask = 0xF800, greenMask = 0x07E0, blueMask = 0x001F;
  int32_t pitch = 2048;
  float soundVersion = 3.2f;     // what the sound layer reports when it starts
  Failures fail;
  std::string baseDirectory = ".";  // where relative file names start before start-up moves
  std::ostream* standardError = nullptr;  // where the program's standard error goes (null: stderr)

  // ---- the machine's state
  uint32_t clock = 100000;
  std::vector<uint8_t> backBuffer;  // pitch * 768 bytes
  bool windowExists = false;
  bool displayObject = false, primarySurface = false, backBufferAttached = false;
  bool locked = false;
  int flips = 0;
  // The changed region the last successful flip was given (at most kRegionRoom rectangles kept).
  static constexpr int kRegionRoom = 64;
  platform::Rect changed[kRegionRoom];
  int changedCount = 0;
  bool inputObject = false, inputDevice = false, acquired = false;
  int32_t pendingDX = 0, pendingDY = 0;
  bool leftDown = false, rightDown = false;
  int arrowPolls = 0;  // polls of the Right-arrow key that still read it as held
  std::vector<platform::Event> events;
  std::string currentDirectory;  // relative to baseDirectory, "" at first
  bool soundRunning = false;
  bool musicPlaying = false;
  int lastSoundError = 0;
  std::string lastSoundDetail;  // what was wrong with the last file refused, else ""
  std::vector<std::string> songFiles;    // handle h is songFiles[h - 1]
  std::vector<std::string> sampleFiles;  // handle h is sampleFiles[h - 1]

  // ---- the region check, a debug mode: each flip compares the back buffer with the picture
  // of the previous flip, as a screen that sends every changed pixel would, and counts each
  // changed pixel that lies outside the region the flip was given. Set before start-up (the
  // copy is made with the back buffer), or by ZOLBAX_CHECK_REGION=1 in the environment.
  bool checkRegion = false;
  std::vector<uint8_t> flipped;  // the back buffer as the previous flip showed it
  long changedPixels = 0;        // changed pixels seen by the check, inside the region or not
  long missedPixels = 0;         // of those, the ones outside the region
  int firstMissFlip = 0, firstMissX = -1, firstMissY = -1;  // where the first one was

  // ---- what the program did
  std::vector<std::string> stdoutWrites;
  std::vector<std::string> debugWrites;
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // text, caption
  std::vector<std::string> sounds;  // click, clone, jump, flip, result in order started
};

extern thread_local Machine machine;

// Back to a freshly booted machine with default settings.
void reset();

// Pixel (x, y) of the back buffer as the program last left it.
uint16_t pixel(int x, int y);
// The name a sample is recorded under (click, clone, jump, flip, result), from its file.
std::string sampleName(const std::string& file);

}  // namespace headless
