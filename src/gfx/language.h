// The language of every word a player reads: the pictures with words (the panel, the faces'
// name plate, the glass ball's plates), the pages typed in the ball and the result words.
// Chosen once before start-up; German is the game as it always was.
#pragma once

#include <cstdint>

enum class Language : uint8_t { German, English };

struct LanguageState {
  Language language = Language::German;
};
extern thread_local LanguageState words;
void resetLanguage();

// "de" or "en".
const char* languageCode(Language language);

// The file that start-up loads for picture `file` of the asset table: the German picture
// itself, or its English stand-in from the folder "en" where the picture holds words.
const char* pictureFileFor(const char* file, Language language);
