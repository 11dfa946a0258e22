/*
 * Starts the sound library, loads the music and five effects, and plays, switches and stops them.
 * startSound comes first and ends the program when the library has another version or does not
 * start. A file that can't be loaded only costs a warning: its handle in soundBank stays 0, which
 * the later calls take as nothing to play or free. Music is switched by freeing and reloading it,
 * effects by a flag that playEffect checks.
 */
#include "io/sound.h"

thread_local SoundBank soundBank;

void resetSound() { soundBank = SoundBank{}; }

namespace {

constexpr const char* kMusicFile = "Philosop.xm";

// A fixed-size text builder: start-up may not allocate, and the game never formats
// through printf.
struct Line {
  char text[256];
  int length = 0;
  Line() { text[0] = '\0'; }
  // Text that does not fit is cut without notice: at most 255 characters are kept, so that the
  // last byte is left for the terminator. Returning the line lets calls be chained.
  Line& add(const char* s) {
    while (*s != '\0' && length < static_cast<int>(sizeof(text)) - 1) text[length++] = *s++;
    text[length] = '\0';
    return *this;
  }
  Line& addChar(char c) {
    const char s[2] = {c, '\0'};
    return add(s);
  }
  // The value with two decimals, rounded half away from zero, as "%.02f" prints it.
  Line& addFixed2(float value) {
    double v = value;
    if (v < 0) {
      addChar('-');
      v = -v;
    }
    // Rounding the whole value to hundredths first lets a carry reach the whole part: 3.999
    // becomes 400 and prints as "4.00".
    const long long hundredths = static_cast<long long>(v * 100.0 + 0.5);
    const long long whole = hundredths / 100;
    char digits[24];
    int n = 0;
    long long w = whole;
    do {
      // Digits come out lowest first and are added in reverse below. The do loop runs at least
      // once, so 0.05 still gets its leading 0.
      digits[n++] = static_cast<char>('0' + w % 10);
      w /= 10;
    } while (w > 0);
    while (n > 0) addChar(digits[--n]);
    addChar('.');
    addChar(static_cast<char>('0' + (hundredths / 10) % 10));
    addChar(static_cast<char>('0' + hundredths % 10));
    return *this;
  }
};

void warnNotLoaded(const char* file, const char* without) {
  Line line;
  // A file refused before loading (a directory, a device, a giant file) says what it is; any
  // other failure gives the library's text for its error code.
  const char* detail = platform::soundErrorDetail();
  const char* reason = detail[0] != '\0' ? detail : soundErrorText(platform::soundGetError());
  line.add("Warning: can't load \"").add(file).add("\" (");
  line.add(reason).add("); playing on without ").add(without);
  line.add(".\n");
  platform::writeStderr(line.text);
}

platform::SampleHandle loadSample(const char* file, const char* without) {
  const platform::SampleHandle handle = platform::sampleLoad(kSampleAnySlot, file, kSampleLoadMode);
  if (handle == 0) warnNotLoaded(file, without);
  return handle;
}

}  // namespace

void startSound() {
  const platform::SoundStart start = platform::soundInit(kSoundMixRate, kSoundChannels);
  // Another library than the one the game was written for is refused first, and stopped
  // again before anything is loaded.
  if (start.version != kSoundLibraryVersion) {
    if (start.started) platform::soundClose();
    Line line;
    line.add("Error : You are using the wrong DLL version!  You should be using FMOD ");
    line.addFixed2(kSoundLibraryVersion).add("\n");
    platform::writeStdout(line.text);
    platform::exitProcess(1);
  }
  if (!start.started) {
    Line line;
    line.add(soundErrorText(start.error)).add("\n");
    platform::writeStdout(line.text);
    platform::exitProcess(1);
  }
  soundBank.music = platform::musicLoad(kMusicFile);
  if (soundBank.music == 0) warnNotLoaded(kMusicFile, "music");
  soundBank.sndClick = loadSample("w1.zub", "the click sound");
  soundBank.sndClone = loadSample("w2.zub", "the clone sound");
  soundBank.sndJump = loadSample("w3.zub", "the jump sound");
  soundBank.sndFlip = loadSample("w4.zub", "the conversion sound");
  soundBank.sndResult = loadSample("w5.zub", "the result sound");
  if (soundBank.music != 0) platform::musicPlay(soundBank.music);
}

void playEffect(platform::SampleHandle sample) {
  if (sample == 0) return;  // its file could not be loaded
  // The two flags are independent: switchEffects leaves hushed alone, so effects switched on stay
  // silent while it is set.
  if (soundBank.effectsOff || soundBank.hushed) return;
  platform::samplePlay(kAnyFreeChannel, sample);
}

// The library's error code is the index into the table, so the order of the texts must not change:
// 9 gives "File not found". Codes below 0 or past the end get "Unknown error".
const char* soundErrorText(int code) {
  static const char* const kTexts[] = {
      "No errors",
      "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
      "This command failed because FSOUND_Init was not called",
      "Error initializing output device.",
      "The output device is already in use and cannot be reused.",
      "Playing the sound failed.",
      "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
      "Error setting cooperative level for hardware.",
      "Error creating hardware sound buffer.",
      "File not found",
      "Unknown file format",
      "Error loading file",
      "Not enough memory ",
      "The version number of this file format is not supported",
      "Incorrect mixer selected",
      "An invalid parameter was passed to this function",
      "Tried to use an EAX command on a non EAX enabled channel or output.",
      "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
      "Failed to allocate a new channel",
      "Recording not supported on this device",
  };
  constexpr int kCount = static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0]));
  if (code < 0 || code >= kCount) return "Unknown error";
  return kTexts[code];
}

// Returns whether music is now switched on, which is true even when the file could not be loaded
// again.
bool switchMusic() {
  if (!soundBank.musicOff) {
    soundBank.musicOff = true;
    if (soundBank.music != 0) platform::musicFree(soundBank.music);
    // Cleared so that stopSound does not free the same music a second time.
    soundBank.music = 0;
    return false;
  }
  soundBank.musicOff = false;
  soundBank.music = platform::musicLoad(kMusicFile);
  if (soundBank.music == 0) {
    warnNotLoaded(kMusicFile, "music");
  } else {
    platform::musicPlay(soundBank.music);
  }
  return true;
}

bool switchEffects() {
  soundBank.effectsOff = !soundBank.effectsOff;
  // The new state: true when effects are switched on.
  return !soundBank.effectsOff;
}

void stopSound() {
  // The music is freed while the library is still open, so this has to come before soundClose.
  if (soundBank.music != 0) platform::musicFree(soundBank.music);
  platform::soundClose();
}
