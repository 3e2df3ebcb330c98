#include "platform/system.h"

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace korvane::platform {
namespace {

struct LanguageName {
  const char* prefix;
  uint16_t id;
};
// Two-letter codes to Windows language ids with their main sub-language.
constexpr LanguageName kLanguages[] = {
    {"en", 0x0409}, {"fr", 0x040C}, {"de", 0x0407}, {"it", 0x0410},
    {"ja", 0x0411}, {"pt", 0x0416}, {"es", 0x0C0A},
};
constexpr uint16_t kEnglish = 0x0409;

uint16_t LanguageOf(const char* locale) {
  if (!locale || !*locale) return kEnglish;
  for (const LanguageName& language : kLanguages) {
    if (std::strncmp(locale, language.prefix, 2) == 0 &&
        !std::isalpha(static_cast<unsigned char>(locale[2]))) {
      return language.id;
    }
  }
  return kEnglish;
}

const char* FirstSet(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return nullptr;
}

}  // namespace

uint16_t SystemLanguageId() {
  return LanguageOf(FirstSet({"LANG"}));
}

uint16_t ThreadLanguageId() {
  return LanguageOf(FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"}));
}

void ShowMessage(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(size);
}

std::string ModulePath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<const void*>(&ModulePath), &info) == 0 || !info.dli_fname) return {};
  std::string name = info.dli_fname;
  if (!name.empty() && name[0] == '/') return name;
  // A relative name is the one a program was started or loaded under; the main program's real path
  // comes from the kernel, anything else is resolved now, before the folder changes.
  std::string program = HostProgramPath();
  const auto base = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
  if (name.empty() || base(name) == base(program)) return program;
  char resolved[PATH_MAX];
  return ::realpath(name.c_str(), resolved) ? std::string(resolved) : name;
}

std::string HostProgramPath() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

std::string SystemFolder() {
  return {};
}

std::string AnsiToUtf8(std::string_view text) {
  return std::string(text);
}

LocalTime CurrentLocalTime() {
  const time_t now = ::time(nullptr);
  struct tm parts {};
  ::localtime_r(&now, &parts);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  struct timespec pause {
    milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L
  };
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  return ::setenv(name.c_str(), value.c_str(), 1) == 0;
}

}  // namespace korvane::platform
