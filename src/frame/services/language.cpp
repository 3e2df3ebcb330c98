#include "frame/services/language.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "frame/services/file_services.h"
#include "frame/services/memory.h"
#include "frame/services/resource_folder.h"
#include "platform/file.h"
#include "platform/library.h"
#include "platform/system.h"

namespace korvane {
namespace {

struct Language {
  int32_t primary;
  char letter;
};
// Index order of the language libraries; English stands for every language not listed.
constexpr Language kLanguages[] = {{0, 'E'}, {12, 'F'}, {7, 'G'}, {16, 'I'}, {17, 'J'}, {22, 'P'}, {10, 'S'}};

// The strings the module itself carries, for the moments no language library is current: the
// page-size entry that the PPD reader appends for a paper the user defines.
const std::map<int32_t, const char*>& ModuleStrings() {
  static const std::map<int32_t, const char*> strings = {
      {806, "User Defined Size"},
      {807, "UserDefined"},
      {808, "\n<</PageSize [0 0] /ImagingBBox null>> setpagedevice"},
  };
  return strings;
}

// The current resource module: a loaded language library, or the module's own strings.
platform::Library& LanguageLibrary() {
  static platform::Library library;
  return library;
}

using LanguageStringFn = const char* (*)(int32_t id);

// The module's console handle; nothing sets it, so console messages are formatted and dropped.
std::FILE* ConsoleHandle() {
  return nullptr;
}

}  // namespace

char LanguageLetter(int32_t primaryLanguage) {
  for (const Language& language : kLanguages) {
    if (language.primary == primaryLanguage) return language.letter;
  }
  return 'E';
}

std::string LanguageLibraryName(int32_t primaryLanguage) {
  return platform::LibraryFileName(std::string("Korvan") + LanguageLetter(primaryLanguage));
}

int32_t LoadLanguageLibrary(const CResourceFolder& folder) {
  const std::string* common = folder.CommonRoot();
  if (!common) return 0;
  const int32_t primary = platform::SystemLanguageId() & 1023;
  platform::Library library;
  if (!library.Load(platform::JoinPath(*common, LanguageLibraryName(primary)))) return 0;
  LanguageLibrary() = std::move(library);
  return 1;
}

int32_t FreeLanguageLibrary() {
  if (!LanguageLibrary().IsLoaded()) return 0;
  LanguageLibrary().Unload();
  return 1;
}

int32_t GetLanguageString(std::string& out, int32_t id) {
  const char* text = nullptr;
  if (LanguageLibrary().IsLoaded()) {
    if (auto fn = LanguageLibrary().Entry<LanguageStringFn>("KorvanLanguageString")) text = fn(id);
  } else {
    const auto& strings = ModuleStrings();
    const auto found = strings.find(id);
    if (found != strings.end()) text = found->second;
  }
  if (!text) {
    char message[64];
    std::snprintf(message, sizeof message, "Not Found String in Language DLL [ID:%d]", static_cast<int>(id));
    platform::ShowMessage(message);
    return -1;
  }
  out = text;
  return 0;
}

int32_t ThreadLanguage() {
  return platform::ThreadLanguageId() & 1023;
}

int32_t GetLocalizedString(const CResourceFolder& folder, std::string& out, int32_t table, int32_t index) {
  const std::string relative = std::string("STR\\") + LanguageLetter(ThreadLanguage()) + "\\STR00000";
  MemBlock file;
  for (const bool common : {true, false}) {
    auto root = folder.MakeResourcePath(kResRoot, common);
    if (!root) return -1;
    std::string path = *root + relative;
    WriteNumberAtEnd(path, table);
    file = ReadTextFile(path);
    if (file) break;
  }
  if (!file) return -1;
  // A missing string, an unclosed quote and an empty string all leave the caller without a text.
  std::string found;
  if (FindQuotedString(std::string_view(file.text(), file.size()), index, found) != 0) return -1;
  if (found.size() > 511) found.resize(511);
  if (found.empty()) return -1;
  out = found;
  return 0;
}

std::string FormatLocalTime() {
  return FormatLocalTime(platform::CurrentLocalTime());
}

std::string FormatLocalTime(const platform::LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%d/%d/%d, %d:%d:%d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

std::string AnsiToUtf8(std::string_view text) {
  return platform::AnsiToUtf8(text);
}

void ConsoleMessage(const char* format, ...) {
  char message[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (std::FILE* console = ConsoleHandle()) std::fputs(message, console);
}

}  // namespace korvane
