// Language resources, the time text and the console messages of the pipeline's failures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace korvane {

class CResourceFolder;

// A language library exports `const char* KorvanLanguageString(int32_t id)`, null for an id it
// does not hold. Until one is loaded the module's own few strings are current.
//
// Loads the language library of the system's default language from the common folder and makes
// it the current resource module: 1 when loaded, else 0.
int32_t LoadLanguageLibrary(const CResourceFolder& folder);
// 1 when a library was kept and is now released (the module's own strings are current again), else 0.
int32_t FreeLanguageLibrary();
// 0 with string id of the current resource module in out; -1 after a message box when missing
// (out keeps its content).
int32_t GetLanguageString(std::string& out, int32_t id);
// String index (from 1) of the localized table file chosen by the thread's locale: 0, or -1 when
// the string is missing or empty or the file is missing.
int32_t GetLocalizedString(const CResourceFolder& folder, std::string& out, int32_t table, int32_t index);
// The primary language id of the calling thread's locale.
int32_t ThreadLanguage();
// The letter and library of a primary language id (English for any language not listed).
char LanguageLetter(int32_t primaryLanguage);
std::string LanguageLibraryName(int32_t primaryLanguage);

// "year/month/day, hour:minute:second" without zero padding, of now or of the given time.
std::string FormatLocalTime();
std::string FormatLocalTime(const platform::LocalTime& time);
// Text in the system's ANSI code page to UTF-8 (unchanged on POSIX, whose narrow text is UTF-8).
std::string AnsiToUtf8(std::string_view text);

// Formats the message for the module's console handle, which no operation sets: it is not shown.
void ConsoleMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace korvane
