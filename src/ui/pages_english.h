// The English pages of the glass ball. The information page keeps the German one's layout:
// the same empty lines and blocks, its rights notice on line 112 and an empty line 113.
#pragma once

constexpr int kEnglishRulesLines = 84;
constexpr int kEnglishInfoLines = 114;

extern const char* const kEnglishRulesText[kEnglishRulesLines];
extern const char* const kEnglishInfoText[kEnglishInfoLines];
