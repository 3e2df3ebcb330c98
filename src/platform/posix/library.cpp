#include "platform/library.h"

#include <dlfcn.h>

#include "platform/file.h"
#include "platform/system.h"

namespace korvane::platform {

bool Library::Load(const std::string& path) {
  Unload();
  handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ != nullptr;
}

bool Library::LoadByName(const std::string& base) {
  const std::string module = ModulePath();
  const size_t slash = module.rfind('/');
  if (slash != std::string::npos && Load(module.substr(0, slash + 1) + LibraryFileName(base))) return true;
  // A name without a folder goes through the loader's search path, which holds no current folder.
  return Load(LibraryFileName(base));
}

bool Library::LoadSystemLibrary(const std::string& base) {
  return LoadByName(base);
}

void* Library::Symbol(const char* name) const {
  return handle_ ? ::dlsym(handle_, name) : nullptr;
}

void Library::Unload() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
}

std::string LibraryFileName(const std::string& base) {
  return "lib" + base + ".so";
}

}  // namespace korvane::platform
