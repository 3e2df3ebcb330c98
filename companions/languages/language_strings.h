// A language library's texts by string id, in UTF-8.
#pragma once

#include <cstdint>

struct LanguageString {
  int32_t id;
  const char* text;
};
extern const LanguageString kLanguageStrings[];
extern const int kLanguageStringCount;
