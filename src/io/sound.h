// Music and sound effects: one looping music module and five samples.
#pragma once

#include "platform/platform.h"

// Null handles until startSound has run; a file that could not be loaded keeps its 0.
struct SoundBank {
  platform::SongHandle music = 0;            // "Philosop.xm"
  platform::SampleHandle sndClick = 0;       // "w1.zub": a left-button release became a click
  platform::SampleHandle sndClone = 0;       // "w2.zub": a clone move was committed
  platform::SampleHandle sndJump = 0;        // "w3.zub": a jump move starts
  platform::SampleHandle sndFlip = 0;        // "w4.zub": one enemy stone starts to convert
  platform::SampleHandle sndResult = 0;      // "w5.zub": a game is decided
  // The player's switches (M and S), kept for the session; both on at start.
  bool musicOff = false;
  bool effectsOff = false;
  // While set, playEffect stays silent (a take-back finishing its animations at once).
  bool hushed = false;
};
extern SoundBank soundBank;
void resetSound();

constexpr float kSoundLibraryVersion = 3.2f;
constexpr int kSoundMixRate = 44100;
constexpr int kSoundChannels = 32;
constexpr int kSampleAnySlot = -1;       // the library chooses the sample slot
constexpr int kSampleLoadMode = 0x2000;
constexpr int kAnyFreeChannel = -1;

// Checks the library's version, starts it, loads the music and the five samples, and
// starts the music, which then plays, looped, until stopSound. A wrong version or a
// library that can't start ends the program with status 1 after a line on standard
// output. A music module or sample that can't be loaded is left out after a one-line
// warning on standard error; the game goes on without it.
void startSound();
// Starts one sample on a free channel and returns at once; a null handle does nothing, nor
// does any sample while the sounds are switched off or hushed.
void playEffect(platform::SampleHandle sample);
// M: stops the music (frees the module) or loads it again and starts it from its beginning.
// Returns whether the music is now switched on. A module that can't be loaded again leaves it
// silent, switched on, with the usual warning.
bool switchMusic();
// S: switches the sounds off or on. Returns whether they are now on.
bool switchEffects();
// The library's fixed text for an error code; "Unknown error" outside 0..19.
const char* soundErrorText(int code);
// Frees the music, then closes the library.
void stopSound();
