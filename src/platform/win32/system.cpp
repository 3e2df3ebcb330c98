#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/system.h"
#include "platform/win32/text.h"

namespace korvane::platform {

uint16_t SystemLanguageId() {
  return static_cast<uint16_t>(::GetSystemDefaultLangID());
}

uint16_t ThreadLanguageId() {
  return static_cast<uint16_t>(LANGIDFROMLCID(::GetThreadLocale()));
}

void ShowMessage(std::string_view text) {
  // Our texts are UTF-8; the narrow box would read them in the ANSI code page.
  ::MessageBoxW(nullptr, Widen(text).c_str(), L"Chromvale", MB_OK);
}

uint64_t PhysicalMemoryBytes() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return ::GlobalMemoryStatusEx(&status) ? static_cast<uint64_t>(status.ullTotalPhys) : 0;
}

namespace {

// The file of a module by its handle (null: the program), as UTF-8 whatever the code page.
std::string ModuleFile(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    const DWORD n = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) return Narrow(std::wstring_view(path.data(), n));
    path.resize(path.size() * 2);  // cut short: a longer path than MAX_PATH
  }
  return {};
}

}  // namespace

std::string ModulePath() {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&ModulePath), &module)) {
    return {};
  }
  return ModuleFile(module);
}

std::string HostProgramPath() {
  return ModuleFile(nullptr);
}

std::string SystemFolder() {
  wchar_t path[MAX_PATH + 1];
  const UINT n = ::GetSystemDirectoryW(path, MAX_PATH + 1);
  if (n == 0 || n > MAX_PATH) return {};
  std::string out = Narrow(std::wstring_view(path, n));
  while (out.size() > 3 && (out.back() == '\\' || out.back() == '/')) out.pop_back();
  return out;
}

std::string AnsiToUtf8(std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  if (n <= 0) return std::string(text);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), n);
  return Narrow(wide);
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
  const std::wstring wideName = Widen(name), wideValue = Widen(value);
  return ::SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str()) != 0 &&
         ::_wputenv_s(wideName.c_str(), wideValue.c_str()) == 0;
}

}  // namespace korvane::platform
