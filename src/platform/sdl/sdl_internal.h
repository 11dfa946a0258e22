// Shared between the files of the SDL backend only: the one backend object, the checks every
// file makes, the few steps one concern asks of another, and the calls the recording wraps.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/scaler.h"
#include "platform/sdl/sdl_backend.h"

namespace sdlbackend {

const Options& options();

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Backend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  std::string title;
  bool fullScreen = true;  // covering the screen, or a window the player can size
  // How the picture reaches the window. Without a graphics card (or on a full screen of exactly
  // 1024 x 768) the game scales only the changed rectangles itself into the window's own
  // surface and sends just those; where a real graphics card serves, a renderer scales the
  // whole picture from a texture that receives only the changed rectangles.
  bool direct = false;               // the window surface, scaled by the game; else the renderer
  bool presenting = false;           // the game has set its display up (renderer or surface)
  bool created = false;              // the flipping chain exists
  std::vector<uint16_t> backBuffer;  // what the game draws into
  std::vector<uint32_t> staging;     // changed rectangles converted for the texture
  uint32_t toArgb[65536];            // 5-6-5 pixel to ARGB8888 (texture)
  uint32_t toSurface[65536];         // 5-6-5 pixel to the window surface's format
  // The window surface the table and the scale maps below were made for, and its size.
  SDL_Surface* surfaceMapped = nullptr;
  SDL_PixelFormatEnum mappedFormat = SDL_PIXELFORMAT_UNKNOWN;
  int mappedW = 0, mappedH = 0;
  // Where the picture lies in the window surface (the rest is black bars), and for each of
  // its columns and rows the back buffer's column and row it shows (nearest neighbour).
  SDL_Rect picture{0, 0, 0, 0};
  std::vector<uint16_t> sourceColumn, sourceRow;
  // The first column (row) of the picture that shows back-buffer column (row) i or one after
  // it; [firstColumn[x0], firstColumn[x1]) is what shows columns [x0, x1).
  int32_t firstColumn[kWidth + 1];
  int32_t firstRow[kHeight + 1];
  // A picture smaller than the back buffer averages what it can't show pixel for pixel; the
  // scaler also says which picture pixels show a changed rectangle then.
  Scaler scaler;
  // The renderer's output size its texture's scale mode was chosen for.
  int rendererW = 0, rendererH = 0;
  bool locked = false;
  bool needPresent = true;           // the window must be painted again even if nothing changed
  bool windowLost = false;           // a new window could not be made: the game must end

  bool inputDevice = false;
  bool acquired = false;
  bool focusLost = false;  // since the last acquisition
  bool hasFocus = true;
  int32_t pendingDX = 0, pendingDY = 0;
};

// ---- sdl_system.cpp: the backend object and the checks

// The backend, made on first use with the options given to configure.
Backend& b();
extern FlipCounters counters;
// Every SDL call that can fail is reported here, with SDL's own text. Returns `ok`.
bool check(bool ok, const char* what);
// A step of opening the screen or the mouse that failed, with SDL's word on it.
platform::Failure failedStep(platform::Step step);

// ---- sdl_recording.cpp: the session's recording

// Opens the recording file (never one in `dataFolders`) and starts the recorder with the
// options' recorded lines. False, after a line on standard error, when it can't be created.
bool startRecording(const Options& options, const std::vector<std::string>& dataFolders);

// ---- the platform calls a recording sees, as the backend answers them; sdl_recording.cpp
// implements the platform operations of the same names by calling these and telling the
// recorder what they found.

// sdl_video.cpp
bool createWindow(const char* title);
platform::Failure openScreen(int width, int height, int bitsPerPixel);
bool displayLock(platform::LockedSurface& out);
// sdl_input.cpp
bool pollEvent(platform::Event& out);
void waitForEvent(uint32_t ms);
platform::Failure openMouse();
platform::InputResult inputAcquire();
platform::InputResult inputRead(platform::MouseReading& out);
bool rightArrowHeld();
// sdl_sound.cpp
platform::SoundStart soundInit(int mixRate, int channels);

// ---- sdl_wm.cpp: the window manager

// Whether a window manager runs that can act on a full-screen request.
bool windowManagerRuns(SDL_Window* window);
// Keeps a wake-up event that SDL sends to a window just closed from ending the program.
void forgiveLateWakeups();
// The X connection's file descriptor, -1 when not on X11.
int windowSystemConnection(SDL_Window* window);

// ---- sdl_video.cpp: the window, the presentation path and the scaler

// Alt+Enter: the same picture, in a window instead of full screen or the other way round.
void switchScreenMode(Backend& s);

// ---- sdl_scale.cpp: the game's own scaler into the window's surface

// The colour table and the scale maps for a window surface of a new size or format. Runs
// when the window is made or resized, never per tick.
void mapSurface(Backend& s, SDL_Surface* surface);
// Where a rectangle of the back buffer lands on the window surface.
SDL_Rect onSurface(const Backend& s, const platform::Rect& r);
// Scales what the surface rectangle `d` shows from the back buffer into the surface.
void paintSurface(Backend& s, SDL_Surface* surface, const SDL_Rect& d);

// ---- sdl_input.cpp: keys, window events and the mouse

// Forgets the motion gathered so far.
void flushMotion(Backend& s);
// Leaves relative mouse mode and forgets the motion gathered so far.
void releaseMouseMode(Backend& s);

}  // namespace sdlbackend
