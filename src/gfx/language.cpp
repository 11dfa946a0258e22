/*
 * Holds the language chosen on the current thread and gives the name of the file to load for a
 * picture, swapped only on an exact match.
 */
#include "gfx/language.h"

#include <cstring>

thread_local LanguageState words;

void resetLanguage() { words = LanguageState{}; }

const char* languageCode(Language language) { return language == Language::English ? "en" : "de"; }

namespace {

// The pictures that hold words, and their English stand-ins.
struct Variant {
  const char* german;
  const char* english;
};
constexpr Variant kEnglishPictures[] = {
    {"H_grund_3.pcx", "en/H_grund_3.pcx"},
    {"glaskugel.pcx", "en/glaskugel.pcx"},
    {"kula_leu.pcx", "en/kula_leu.pcx"},
    {"leucht_1.pcx", "en/leucht_1.pcx"},
};

}  // namespace

const char* pictureFileFor(const char* file, Language language) {
  if (language != Language::English) return file;
  for (const Variant& v : kEnglishPictures) {
    if (std::strcmp(v.german, file) == 0) return v.english;
  }
  // A picture outside the table keeps its name, so "pix.pcx" is loaded for both languages.
  return file;
}
