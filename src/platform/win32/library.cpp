#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/file.h"
#include "platform/library.h"
#include "platform/system.h"
#include "platform/win32/text.h"

namespace korvane::platform {
namespace {

// The safe searches: a library by its full path takes what it needs from its own folder and the
// default places; a library by name comes from the default places alone (the program's folder and
// the system folder). The current folder and PATH are in neither.
constexpr DWORD kByPath = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
constexpr DWORD kByName = LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;

void* LoadQuietly(const std::wstring& name, DWORD flags) {
  // A library that is missing must answer false quietly, not stop the host with a system box.
  const UINT old = ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE module = ::LoadLibraryExW(name.c_str(), nullptr, flags);
  ::SetErrorMode(old);
  return module;
}

// The folder of the module, with its separator; empty when the module does not know its file.
std::string ModuleFolder() {
  const std::string module = ModulePath();
  const size_t slash = module.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : module.substr(0, slash + 1);
}

}  // namespace

bool Library::Load(const std::string& path) {
  Unload();
  // The search flags take full paths only; a relative one is made full here, once.
  const std::wstring wide = Widen(NativePath(path));
  const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return false;
  std::wstring full(n, L'\0');
  const DWORD written = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return false;
  full.resize(written);
  handle_ = LoadQuietly(full, kByPath);
  return handle_ != nullptr;
}

bool Library::LoadByName(const std::string& base) {
  const std::string folder = ModuleFolder();
  if (!folder.empty() && Load(folder + LibraryFileName(base))) return true;
  Unload();
  handle_ = LoadQuietly(Widen(LibraryFileName(base)), kByName);
  return handle_ != nullptr;
}

bool Library::LoadSystemLibrary(const std::string& base) {
  const std::string folder = ModuleFolder();
  if (!folder.empty() && Load(folder + LibraryFileName(base))) return true;
  const std::string system = SystemFolder();
  if (system.empty()) return false;
  return Load(system + "\\" + LibraryFileName(base));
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
