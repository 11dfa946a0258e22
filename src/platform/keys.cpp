// The names of the keys, shared by both backends, the recorder and the replay tool.
#include <cstring>

#include "platform/platform.h"

namespace platform {

// Translates between virtual key codes and script names, with keyName as the one table for both
// directions. Letter codes are the upper-case ones but names are lower case, so 65 gives "a"; F12,
// 123, lands on index 11.
const char* keyName(int key) {
  static const char* const kLetters[26] = {"a", "b", "c", "d", "e", "f", "g", "h", "i",
                                           "j", "k", "l", "m", "n", "o", "p", "q", "r",
                                           "s", "t", "u", "v", "w", "x", "y", "z"};
  static const char* const kDigits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const kFunctions[12] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                             "f7", "f8", "f9", "f10", "f11", "f12"};
  switch (key) {
    case kKeyBackspace: return "backspace";
    case kKeyReturn: return "return";
    case kKeyEscape: return "escape";
    case kKeySpace: return "space";
    default: break;
  }
  if (key >= 'A' && key <= 'Z') return kLetters[key - 'A'];
  if (key >= '0' && key <= '9') return kDigits[key - '0'];
  if (key >= kKeyF1 && key <= kKeyF12) return kFunctions[key - kKeyF1];
  return nullptr;
}

// Searches by asking keyName about each code, so the two can't disagree. It starts at 1 because 0
// means unknown, and the match is exact: "F1" gives 0.
int keyCode(const char* name) {
  for (int key = 1; key < 256; ++key) {
    const char* known = keyName(key);
    if (known != nullptr && std::strcmp(known, name) == 0) return key;
  }
  return 0;
}

}  // namespace platform
