#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/library.h"
#include "platform/system.h"
#include "platform/win32/text.h"

namespace korvane::platform {

bool Library::Load(const std::string& path) {
  Unload();
  // A library that is missing must answer false quietly, not stop the host with a system box.
  const UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  handle_ = ::LoadLibraryExW(Widen(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ::SetErrorMode(old);
  return handle_ != nullptr;
}

bool Library::LoadByName(const std::string& base) {
  // The folder of the module first, as on POSIX; never the current folder, which anyone may fill.
  const std::string module = ModulePath();
  const size_t slash = module.find_last_of("\\/");
  if (slash == std::string::npos) return false;
  return Load(module.substr(0, slash + 1) + LibraryFileName(base));
}

void* Library::Symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name)) : nullptr;
}

void Library::Unload() {
  if (handle_) ::FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

std::string LibraryFileName(const std::string& base) {
  return base + ".dll";
}

}  // namespace korvane::platform
