// A language library: the module asks it for texts by id and shows them as they are, in UTF-8.
#include "language_strings.h"

#define LANGUAGE_EXPORT extern "C" __attribute__((visibility("default")))

// The text of id, or null for an id this library does not hold.
LANGUAGE_EXPORT const char* KorvanLanguageString(int32_t id) {
  for (int i = 0; i < kLanguageStringCount; ++i) {
    if (kLanguageStrings[i].id == id) return kLanguageStrings[i].text;
  }
  return nullptr;
}
