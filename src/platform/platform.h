// The platform layer: everything the game asks of the machine goes through here.
// Game code includes only this header; one of two backends implements it:
//   sdl/       a real window, screen, mouse, keyboard, clock and sound (SDL2, SDL2_mixer)
//   headless/  memory back buffer, virtual clock, scripted input, recorded sounds,
//              injectable failures (tests and zolbax-replay)
#pragma once

#include <cstdint>
#include <cstdio>

namespace platform {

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

// The set-up steps, in the order the game calls them. Each is false on failure.
bool displayCreate();
bool displaySetCooperative();
bool displaySetMode(int width, int height, int bitsPerPixel);
bool displayCreatePrimary();
bool displayGetBackBuffer();

struct LockedSurface {
  uint16_t* pixels = nullptr;  // pixel (0, 0)
  int32_t pitch = 0;           // bytes from one row to the next (at least 2048)
  uint32_t redMask = 0, greenMask = 0, blueMask = 0;
};
// Locks the whole back buffer. False (and `out` untouched) when it can't be locked.
bool displayLock(LockedSurface& out);
// Ends the lock. False when the back buffer was not locked.
bool displayUnlock();
// Shows the back buffer's picture. The back buffer keeps its content.
bool displayFlip();
// Releases the primary surface (with its back buffer) / the display object.
void displayReleasePrimary();
void displayReleaseObject();

// ---- mouse device and keyboard --------------------------------------------------

constexpr int kInputOk = 0;
constexpr int kInputLost = -2147024866;          // input was lost: acquire again
constexpr int kInputNotAcquired = -2147024884;   // the device is not acquired
constexpr int kInputGenericError = -2147467259;  // any other failure

// Set-up steps in order; each returns kInputOk or an error code.
int inputCreate();
int inputCreateDevice();
int inputSetDataFormat();
int inputSetCooperative();
// Takes the device exclusively while the window has the focus.
int inputAcquire();
int inputUnacquire();

struct MouseReading {
  int32_t dx = 0, dy = 0, dz = 0;
  uint8_t buttons[4] = {0, 0, 0, 0};  // 0x80 while held
};
// Movement since the previous successful read and the buttons now.
// kInputLost when the focus was lost since; a failed read consumes nothing.
int inputRead(MouseReading& out);
void inputReleaseDevice();
void inputRelease();

// True while the Right-arrow key is held down. Keeps the window responsive.
bool rightArrowHeld();

// ---- sound ----------------------------------------------------------------------

using SongHandle = int;    // 0 = none
using SampleHandle = int;  // 0 = none

float soundGetVersion();
// Starts the mixer. False on failure; soundGetError() then tells why.
bool soundInit(int mixRate, int channels, int flags);
int soundGetError();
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
// Ends the process at once with `status`.
[[noreturn]] void exitProcess(int status);

// Changes the directory that relative file names are taken from. False on failure.
bool changeDirectory(const char* path);
// Opens a file for binary reading, relative to the current directory. Null on failure.
std::FILE* openFile(const char* name);

}  // namespace platform
