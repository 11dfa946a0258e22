/*
 * Stands in for the window, screen, mouse, sound and process calls of the platform layer by
 * reading and updating one in-memory record, so a program can run with no real devices. The driver
 * sets inputs and injected failures in that record, the program calls the platform functions, and
 * the driver reads back the pixels, messages and sounds left there. Start-up order matters: the
 * screen must be opened before a lock or flip succeeds, the mouse opened and acquired before a
 * read, and sound started before a load. File names are the exception to the simulation, since
 * they are resolved and checked on the real disk.
 */
#include "platform/headless/headless.h"
#include "platform/data_file.h"
#include "platform/sound_files.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace headless {

// Each thread has its own copy, so set-up, the program run and the reading back must happen on the
// same thread.
thread_local Machine machine;

// Replaces the whole record, so settings made earlier are lost and must be applied after this
// call. Only the exact value "1" turns the region check on.
void reset() {
  machine = Machine{};
  const char* check = std::getenv("ZOLBAX_CHECK_REGION");
  machine.checkRegion = check != nullptr && std::strcmp(check, "1") == 0;
}

// Needs a back buffer already sized by openScreen and coordinates inside it. With pitch 2048,
// pixel (3, 2) is read at byte 2 * 2048 + 2 * 3 = 4102.
uint16_t pixel(int x, int y) {
  uint16_t value;
  std::memcpy(&value, machine.backBuffer.data() + static_cast<size_t>(y) * machine.pitch + 2 * x, 2);
  return value;
}

// The match is on the exact text, so a name with a directory in front, or one not in the table,
// comes back unchanged.
std::string sampleName(const std::string& file) {
  static const char* const kNames[][2] = {
      {"w1.zub", "click"}, {"w2.zub", "clone"}, {"w3.zub", "jump"},
      {"w4.zub", "flip"},  {"w5.zub", "result"},
  };
  for (const auto& entry : kNames) {
    if (file == entry[0]) return entry[1];
  }
  return file;
}

namespace {

// An absolute name bypasses both directories; a relative one follows the simulated directory, not
// the one the process is really in.
std::filesystem::path resolve(const char* name) {
  std::filesystem::path p(name);
  if (p.is_absolute()) return p;
  return std::filesystem::path(machine.baseDirectory) / machine.currentDirectory / p;
}

// Right and bottom edges are exclusive: x = 10 with w = 5 covers 10 to 14. With a count of 0 no
// pixel is inside.
bool inRegion(const platform::Rect* rects, int count, int x, int y) {
  for (int i = 0; i < count; ++i) {
    const platform::Rect& r = rects[i];
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  }
  return false;
}

// Compares the back buffer with the previous flip's picture, counts what changed outside the
// region, and keeps the new picture for the next flip.
void checkFlip(const platform::Rect* rects, int count) {
  // Only the 1024 visible pixels of a row are compared; with a larger pitch the bytes after them
  // are ignored.
  const size_t rowBytes = 1024 * 2;
  for (int y = 0; y < 768; ++y) {
    uint8_t* now = machine.backBuffer.data() + static_cast<size_t>(y) * machine.pitch;
    uint8_t* was = machine.flipped.data() + static_cast<size_t>(y) * machine.pitch;
    if (std::memcmp(now, was, rowBytes) == 0) continue;
    for (int x = 0; x < 1024; ++x) {
      if (now[2 * x] == was[2 * x] && now[2 * x + 1] == was[2 * x + 1]) continue;
      ++machine.changedPixels;
      if (inRegion(rects, count, x, y)) continue;
      // Only the first miss is located and printed; later ones just raise the count, which keeps
      // one bad region from flooding the output.
      if (machine.missedPixels++ == 0) {
        machine.firstMissFlip = machine.flips;
        machine.firstMissX = x;
        machine.firstMissY = y;
        std::ostream& err = machine.standardError != nullptr ? *machine.standardError : std::cerr;
        err << "zolbax: flip " << machine.flips << ": pixel " << x << "," << y
            << " changed outside the changed region\n";
      }
    }
    // Copied only after the row is compared, so a change counts once, at the flip that first shows
    // it.
    std::memcpy(was, now, rowBytes);
  }
}

}  // namespace
}  // namespace headless

namespace platform {

using headless::machine;

bool createWindow(const char*, const char*) {
  if (machine.fail.window) return false;
  machine.windowExists = true;
  return true;
}
void showWindow() {}
void destroyWindow() { machine.windowExists = false; }

// Events come out in the order they were queued; `out` is left untouched when there are none.
bool pollEvent(Event& out) {
  if (machine.events.empty()) return false;
  out = machine.events.front();
  machine.events.erase(machine.events.begin());
  return true;
}
// Returns at once and leaves the clock alone.
void waitForEvent(uint32_t) {}

uint32_t clockMs() { return machine.clock; }

namespace {
Failure failed(Step step) { return Failure{step, "injected by the script"}; }
}  // namespace

// A failed step leaves the flags of earlier steps set, so the caller still has those parts to
// release.
Failure openScreen(int width, int height, int bits) {
  if (machine.fail.displayCreate) return failed(Step::DisplayCreate);
  machine.displayObject = true;
  if (machine.fail.displayCooperative) return failed(Step::DisplayCooperative);
  if (machine.fail.displayMode) return failed(Step::DisplayMode);
  if (width != 1024 || height != 768 || bits != 16) {
    return Failure{Step::DisplayMode, "only 1024 x 768 at 16 bits"};
  }
  if (machine.fail.displayPrimary) return failed(Step::DisplayPrimary);
  machine.primarySurface = true;
  machine.backBuffer.assign(static_cast<size_t>(machine.pitch) * 768, 0);
  // The first flip is therefore compared with an all-zero picture. If the check is switched on
  // only later, the sizes differ and displayFlip skips it.
  if (machine.checkRegion) machine.flipped = machine.backBuffer;
  if (machine.fail.displayBackBuffer) return failed(Step::DisplayBackBuffer);
  machine.backBufferAttached = true;
  return Failure{};
}
// Locks don't nest: a second one fails until displayUnlock. The pointer handed out goes straight
// into the back buffer, so writes need no copying back.
bool displayLock(LockedSurface& out) {
  if (machine.fail.lock || !machine.backBufferAttached || machine.locked) return false;
  machine.locked = true;
  out.pixels = reinterpret_cast<uint16_t*>(machine.backBuffer.data());
  out.pitch = machine.pitch;
  out.redMask = machine.redMask;
  out.greenMask = machine.greenMask;
  out.blueMask = machine.blueMask;
  return true;
}
bool displayUnlock() {
  if (!machine.locked) return false;
  machine.locked = false;
  return true;
}
bool displayFlip(const Rect* changed, int count) {
  if (!machine.primarySurface || machine.locked) return false;
  ++machine.flips;
  // Only the stored list is cut short. Given 70 rectangles, 64 are kept, but the check below still
  // uses all 70.
  machine.changedCount = count < headless::Machine::kRegionRoom ? count : headless::Machine::kRegionRoom;
  for (int i = 0; i < machine.changedCount; ++i) machine.changed[i] = changed[i];
  if (machine.checkRegion && machine.flipped.size() == machine.backBuffer.size()) {
    headless::checkFlip(changed, count);
  }
  return true;
}
// The pixel bytes stay, so the last picture can still be read afterwards.
void displayReleasePrimary() {
  machine.primarySurface = false;
  machine.backBufferAttached = false;
}
void displayReleaseObject() { machine.displayObject = false; }

// The device counts as created before the format and cooperative steps, so a failure there leaves
// it to be released. Success doesn't acquire it.
Failure openMouse() {
  if (machine.fail.inputCreate) return failed(Step::InputCreate);
  machine.inputObject = true;
  if (machine.fail.inputDevice) return failed(Step::InputDevice);
  machine.inputDevice = true;
  if (machine.fail.inputFormat) return failed(Step::InputFormat);
  if (machine.fail.inputCooperative) return failed(Step::InputCooperative);
  return Failure{};
}
InputResult inputAcquire() {
  if (!machine.inputDevice || machine.fail.inputAcquire || machine.fail.acquire) {
    return InputResult::Error;
  }
  machine.acquired = true;
  return InputResult::Ok;
}
InputResult inputUnacquire() {
  machine.acquired = false;
  return InputResult::Ok;
}
// An injected failure is used up by one read. Code 1 also drops the acquisition, so reads report
// NotAcquired until inputAcquire succeeds; code 2 keeps it. Pending movement survives a failed
// read.
InputResult inputRead(MouseReading& out) {
  if (machine.fail.readFail == 1) {
    machine.fail.readFail = 0;
    machine.acquired = false;
    return InputResult::Lost;
  }
  if (machine.fail.readFail == 2) {
    machine.fail.readFail = 0;
    return InputResult::Error;
  }
  if (!machine.acquired) return InputResult::NotAcquired;
  out = MouseReading{};
  out.dx = machine.pendingDX;
  out.dy = machine.pendingDY;
  out.buttons[0] = machine.leftDown ? 0x80 : 0;
  out.buttons[1] = machine.rightDown ? 0x80 : 0;
  // Movement is handed over once, while the button states are repeated at each read.
  machine.pendingDX = 0;
  machine.pendingDY = 0;
  return InputResult::Ok;
}
void inputReleaseDevice() {
  machine.inputDevice = false;
  machine.acquired = false;
}
void inputRelease() { machine.inputObject = false; }

// Each held poll moves the clock on by one. With arrowPolls = 3, three calls return true, the
// clock gains 3, and the fourth returns false.
bool rightArrowHeld() {
  if (machine.arrowPolls > 0) {
    --machine.arrowPolls;
    machine.clock += 1;
    return true;
  }
  return false;
}

// The version is filled in even when starting fails.
SoundStart soundInit(int, int) {
  SoundStart start;
  start.version = machine.soundVersion;
  if (machine.fail.soundInit) {
    machine.lastSoundError = machine.fail.soundInitError;
    start.error = machine.lastSoundError;
    return start;
  }
  machine.soundRunning = true;
  start.started = true;
  return start;
}
int soundGetError() { return machine.lastSoundError; }
const char* soundErrorDetail() { return machine.lastSoundDetail.c_str(); }
namespace {

// A sound file as the mixer would take it; false (with the error code and detail) otherwise.
bool soundFileLoads(const char* fileName, bool module) {
  const char* detail = "";
  const int fault = checkSoundFile(headless::resolve(fileName).string().c_str(), module, &detail);
  // Overwritten at each check, while the error code changes only on a failure and otherwise keeps
  // its earlier value.
  machine.lastSoundDetail = detail;
  if (fault == kSoundFileOk) return true;
  machine.lastSoundError = fault;
  return false;
}

}  // namespace

// The handle is the list size after adding, so the first is 1 and 0 can mean failure. Loading one
// file twice gives two handles.
SongHandle musicLoad(const char* fileName) {
  if (!machine.soundRunning) return 0;
  if (!soundFileLoads(fileName, true)) return 0;
  machine.songFiles.emplace_back(fileName);
  return static_cast<SongHandle>(machine.songFiles.size());
}
SampleHandle sampleLoad(int, const char* fileName, int) {
  if (!machine.soundRunning) return 0;
  if (!soundFileLoads(fileName, false)) return 0;
  machine.sampleFiles.emplace_back(fileName);
  return static_cast<SampleHandle>(machine.sampleFiles.size());
}
bool musicPlay(SongHandle song) {
  if (!machine.soundRunning || song <= 0 || song > static_cast<int>(machine.songFiles.size())) {
    return false;
  }
  machine.musicPlaying = true;
  return true;
}
int samplePlay(int, SampleHandle sample) {
  if (!machine.soundRunning || sample <= 0 ||
      sample > static_cast<int>(machine.sampleFiles.size())) {
    return -1;
  }
  machine.sounds.push_back(headless::sampleName(machine.sampleFiles[sample - 1]));
  // The result runs from 0 to 31: the first sound gives 1, the 32nd gives 0. So 0 is a success and
  // only -1 a failure.
  return static_cast<int>(machine.sounds.size() % 32);
}
// A positive handle stops the music whichever song it names; the list keeps its entry, so other
// handles stay valid.
void musicFree(SongHandle song) {
  if (song > 0) machine.musicPlaying = false;
}
void soundClose() {
  machine.soundRunning = false;
  machine.musicPlaying = false;
}

void writeStdout(const char* text) { machine.stdoutWrites.emplace_back(text); }
void writeStderr(const char* text) {
  if (machine.standardError != nullptr) {
    *machine.standardError << text;
  } else {
    std::fputs(text, stderr);
  }
}
void debugOutput(const char* text) { machine.debugWrites.emplace_back(text); }
void messageBox(const char* text, const char* caption) {
  machine.messageBoxes.emplace_back(text, caption);
}
// The replay records nothing.
const char* recordingFailure() { return nullptr; }

// Throwing unwinds the program's stack back to the driver instead of ending the process.
[[noreturn]] void exitProcess(int status) { throw headless::ProcessExit{status}; }

// The error code overload makes a bad path return false instead of throwing. The directory changes
// only on success, and the process's real one never does.
bool changeDirectory(const char* path) {
  std::error_code ec;
  const std::filesystem::path next = std::filesystem::path(machine.currentDirectory) / path;
  if (!std::filesystem::is_directory(std::filesystem::path(machine.baseDirectory) / next, ec)) {
    return false;
  }
  machine.currentDirectory = next.string();
  return true;
}
DataFile openDataFile(const char* name, uint64_t maxBytes) {
  return openDataFileAt(headless::resolve(name).string().c_str(), maxBytes);
}

}  // namespace platform
