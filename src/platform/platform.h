// The platform layer: everything the game asks of the machine goes through here.
// Game code includes only this header; one of two backends implements it:
//   sdl/       a real window, screen, mouse, keyboard, clock and sound (SDL2, SDL2_mixer)
//   headless/  memory back buffer, virtual clock, scripted input, recorded sounds,
//              injectable failures (tests and zolbax-replay)
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

// ---- start-up steps ---------------------------------------------------------------

// The steps of start-up that can fail, in the order the game takes them. A replay script
// injects a failure and a recording writes one down by the step's name (stepName).
enum class Step : uint8_t {
  None,
  Window,
  DisplayCreate, DisplayCooperative, DisplayMode, DisplayPrimary, DisplayBackBuffer,
  InputCreate, InputDevice, InputFormat, InputCooperative, InputAcquire,
  SoundInit,
};
// "window", "display-create", "display-cooperative", "display-mode", "display-primary",
// "display-backbuffer", "input-create", "input-device", "input-format", "input-cooperative",
// "input-acquire", "sound-init"; "" for None.
const char* stepName(Step step);
// The step of a name as stepName writes it; None for any other name.
Step stepNamed(const char* name);

// What an opening that can fail in several steps found: the step that failed (None when all
// went well) and what the backend says of it ("" when it says nothing).
struct Failure {
  Step step = Step::None;
  const char* message = "";
  bool failed() const { return step != Step::None; }
};

// ---- window system --------------------------------------------------------------

// Creates the one top-most full-screen window. False when it can't be created.
bool createWindow(const char* className, const char* title);
// Shows the window and paints it once.
void showWindow();
// Removes the window (and with it the picture on the screen). Safe to call twice.
void destroyWindow();

// What the window system reports to the program's message queue.
enum class EventKind { None, KeyDown, CloseRequest };
struct Event {
  EventKind kind = EventKind::None;
  int key = 0;       // virtual key code for KeyDown (27 = Escape); see keyName
  bool alt = false;  // an Alt key was held with it
};
// The keys a backend delivers, as virtual key codes: Backspace 8, Return 13, Escape 27,
// Space 32, the digits '0' to '9', the letters 'A' to 'Z', F1 to F12 as 112 to 123.
constexpr int kKeyBackspace = 8;
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyF1 = 112;
constexpr int kKeyF12 = 123;
// The name of a delivered key ("escape", "return", "backspace", "space", "f1".."f12", "a".."z",
// "0".."9"), null for any other code.
const char* keyName(int key);
// The code of a key name as keyName writes it; 0 for an unknown name.
int keyCode(const char* name);
// Takes the next pending window-system event. False when none is waiting.
bool pollEvent(Event& out);
// Sleeps until an event is waiting or `ms` milliseconds have passed, whichever is first.
void waitForEvent(uint32_t ms);

// ---- clock ----------------------------------------------------------------------

// Milliseconds on a 32-bit counter that wraps; take differences in uint32_t.
uint32_t clockMs();

// ---- display --------------------------------------------------------------------

// Opens the screen in the window: the display object, its cooperation with the window, the
// mode of `width` x `height` at `bitsPerPixel`, the primary surface and its back buffer, in
// this order. The first step that fails ends it and is named (DisplayCreate .. DisplayBackBuffer);
// what the earlier steps made stays until displayReleasePrimary / displayReleaseObject.
Failure openScreen(int width, int height, int bitsPerPixel);

struct LockedSurface {
  uint16_t* pixels = nullptr;  // pixel (0, 0)
  int32_t pitch = 0;           // bytes from one row to the next (at least 2048)
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};
// Locks the whole back buffer. False (and `out` untouched) when it can't be locked.
bool displayLock(LockedSurface& out);
// Ends the lock. False when the back buffer was not locked.
bool displayUnlock();
// A rectangle of the back buffer, in pixels.
struct Rect {
  int32_t x = 0, y = 0, w = 0, h = 0;
};
// Shows the back buffer's picture. `changed` lists `count` rectangles that together hold every
// pixel written since the previous flip; the rest of the picture is the one shown last, so only
// these need to reach the screen (the backend repaints the whole window by itself when the
// window system asks for it). The back buffer keeps its content. False when there is no
// flipping chain or the back buffer is locked.
bool displayFlip(const Rect* changed, int count);
// Releases the primary surface (with its back buffer) / the display object.
void displayReleasePrimary();
void displayReleaseObject();

// ---- mouse device and keyboard --------------------------------------------------

// What a call on the mouse device found.
enum class InputResult : uint8_t {
  Ok,
  Lost,         // input was lost: acquire again
  NotAcquired,  // the device is not acquired
  Error,        // any other failure
};

// Opens the mouse device: the input object, the device, its data format and its cooperation
// with the window, in this order. The first step that fails ends it and is named (InputCreate ..
// InputCooperative); what the earlier steps made stays until inputReleaseDevice / inputRelease.
Failure openMouse();
// Takes the device exclusively while the window has the focus.
InputResult inputAcquire();
InputResult inputUnacquire();

struct MouseReading {
  int32_t dx = 0, dy = 0, dz = 0;
  uint8_t buttons[4] = {0, 0, 0, 0};  // 0x80 while held
};
// Movement since the previous successful read and the buttons now.
// Lost when the focus was lost since; a failed read consumes nothing.
InputResult inputRead(MouseReading& out);
void inputReleaseDevice();
void inputRelease();

// True while the Right-arrow key is held down. Keeps the window responsive.
bool rightArrowHeld();

// ---- sound ----------------------------------------------------------------------

using SongHandle = int;    // 0 = none
using SampleHandle = int;  // 0 = none

// What the sound layer reports when it starts: the version of the sound library it serves
// (the game runs only with the one it was written for), and whether its mixer started; when
// it did not, `error` is the library's code for why.
struct SoundStart {
  float version = 0.0f;
  bool started = false;
  int error = 0;
};
// Starts the mixer at `mixRate` with `channels` channels.
SoundStart soundInit(int mixRate, int channels);
// The library's code for why the last sound call failed.
int soundGetError();
// Why the last music or sample file failed to load when the error code alone does not say it
// (the file is a directory, a device, a pipe or far too large): "is a directory", ...; else "".
const char* soundErrorDetail();
SongHandle musicLoad(const char* fileName);
SampleHandle sampleLoad(int index, const char* fileName, int mode);
bool musicPlay(SongHandle song);
// Starts a sample on a free channel; the channel number, or -1 when none was free.
int samplePlay(int channel, SampleHandle sample);
void musicFree(SongHandle song);
void soundClose();

// ---- process, files and diagnostics ---------------------------------------------

void writeStdout(const char* text);
void writeStderr(const char* text);
void debugOutput(const char* text);
// Shows a modal error box owned by the window.
void messageBox(const char* text, const char* caption);
// Why the session's recording stopped being written (the system's words, e.g. "File too
// large"); nullptr while it is written, or when the session is not recorded.
const char* recordingFailure();
// Ends the process at once with `status`.
[[noreturn]] void exitProcess(int status);

// Changes the directory that relative file names are taken from. False on failure.
bool changeDirectory(const char* path);

// What opening a data file found.
enum class FileFault { None, Missing, CannotOpen, Directory, NotRegular, TooLarge };
struct DataFile {
  std::FILE* file = nullptr;  // open for binary reading when fault is None; the caller closes it
  FileFault fault = FileFault::None;
  int error = 0;              // the system's error number for Missing and CannotOpen
  uint64_t size = 0;          // the file's size as the file system reports it
};
// Opens a data file, relative to the current directory, for binary reading. It never blocks
// and never reads anything first: only a regular file (links followed) of at most `maxBytes`
// bytes is opened; a directory, a device, a pipe or a larger file is refused at once.
DataFile openDataFile(const char* name, uint64_t maxBytes);
// What is wrong with a refused file, for a message that names it first: "is a directory",
// "is not a regular file", "is 4 GB, larger than KIND can be", "cannot be opened: REASON".
// `kind` is what the file should hold, e.g. "a picture".
const char* dataFileFaultText(const DataFile& file, const char* kind);
// "cannot be read: REASON" for the system's error number `error`.
const char* dataFileReadErrorText(int error);

}  // namespace platform
