// What the module asks of the system beside files and libraries: languages, the message box, the
// memory figure, where the module and its host live, the clock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::platform {

// Language ids in the Windows form: primary language in the low 10 bits, sub-language above.
// On POSIX the system language comes from LANG and the thread's from LC_ALL, LC_MESSAGES or LANG,
// the first that is set; an unset or "C" locale is English (0x0409).
uint16_t SystemLanguageId();
uint16_t ThreadLanguageId();

// A message box that needs no answer; a line on standard error on POSIX.
void ShowMessage(std::string_view text);

// Physical memory of the machine in bytes; 0 when the system does not say.
uint64_t PhysicalMemoryBytes();

// The file of the module that holds this code (the shared library, or the program it is linked
// into), and the host's executable.
std::string ModulePath();
std::string HostProgramPath();
// The system's own folder (on Windows the system directory, where the system keeps its libraries
// and, below spool\drivers\color, its colour profiles), without a trailing separator; empty where
// the system has none (POSIX).
std::string SystemFolder();

// Text in the system's ANSI code page as UTF-8. POSIX systems' narrow text is UTF-8 already and
// passes unchanged.
std::string AnsiToUtf8(std::string_view text);

struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalTime CurrentLocalTime();

// Sets an environment variable of this process (and of the programs it starts).
bool SetEnvironmentValue(const std::string& name, const std::string& value);

// Gives the processor away; the pause between retries of a busy port.
void SleepMilliseconds(int milliseconds);

}  // namespace korvane::platform
