#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system.h"

namespace korvane::platform {

uint16_t SystemLanguageId() {
  return static_cast<uint16_t>(::GetSystemDefaultLangID());
}

uint16_t ThreadLanguageId() {
  return static_cast<uint16_t>(LANGIDFROMLCID(::GetThreadLocale()));
}

void ShowMessage(std::string_view text) {
  const std::string message(text);
  ::MessageBoxA(nullptr, message.c_str(), "Chromvale", MB_OK);
}

uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return ::GlobalMemoryStatusEx(&status) ? static_cast<uint64_t>(status.ullTotalPhys) : 0;
}

std::string ModulePath() {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&ModulePath), &module)) {
    return {};
  }
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

std::string HostProgramPath() {
  char path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(path, n) : std::string();
}

LocalTime CurrentLocalTime() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

void SleepMilliseconds(int milliseconds) {
  if (milliseconds > 0) ::Sleep(static_cast<DWORD>(milliseconds));
}

bool SetEnvironmentValue(const std::string& name, const std::string& value) {
  // Both the system's block and the run-time's copy, so getenv sees it too.
  return ::SetEnvironmentVariableA(name.c_str(), value.c_str()) != 0 &&
         ::_putenv_s(name.c_str(), value.c_str()) == 0;
}

}  // namespace korvane::platform
