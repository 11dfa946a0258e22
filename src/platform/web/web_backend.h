// The browser backend: the platform layer over a page. The window is a canvas, the back buffer
// a 1024 x 768 5-6-5 picture in the module's memory, the clock performance.now(), the keys and
// the pointer come from the page's events (web/zolbax.js hands them over through the functions
// below), the files from the data packed with the page, and the sound from our own mixer, whose
// frames the page pulls for Web Audio.
//
// The page calls these (exported from the module; everything untrusted is checked here):
//   zolbax_key(code, alt)         a key went down: code is the game's key code (keyName knows it)
//   zolbax_right_arrow(held)      the Right arrow's state
//   zolbax_pointer(x, y)          the pointer's position in the picture's coordinates
//   zolbax_buttons(left, right)   the buttons' state
//   zolbax_focus(has)             the page gained or lost the focus
//   zolbax_audio(frames)          the next frames of sound (a pointer to 2 x frames values)
#pragma once

#include <cstdint>

namespace webbackend {

// The picture's size; the back buffer's rows lie kWidth pixels apart.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The range the game keeps its cursor in (io/mouse.h says the same; the entry checks that
// they agree): the backend hands over the movement to a pointer position clamped to it, so
// that the game's cursor is always exactly where the pointer is.
constexpr int32_t kCursorMaxX = 1014;
constexpr int32_t kCursorMaxY = 758;
// Where the game's cursor starts.
constexpr int32_t kCursorStartX = 512;
constexpr int32_t kCursorStartY = 384;

// Whether the Right arrow is held now: while it is, the page runs no pass of the main loop
// (the game's pause, without blocking the page).
bool rightArrowDown();

// Most samples at once, as the desktop's mixer has them.
constexpr int kMaxSampleHandles = 32;
// The most frames the page may ask for at once.
constexpr int kMaxAudioFrames = 16384;

}  // namespace webbackend

extern "C" {
void zolbax_key(int code, int alt);
void zolbax_right_arrow(int held);
void zolbax_pointer(int x, int y);
void zolbax_buttons(int left, int right);
void zolbax_focus(int has);
// Null when no sound is playing (the mixer is not started); else 2 x frames values, valid until
// the next call. `frames` is clamped to 1..kMaxAudioFrames.
const int16_t* zolbax_audio(int frames);
}
