// The store is the system registry under HKEY_LOCAL_MACHINE. A RegKey keeps the key's path; each
// call opens the key for as long as it needs it, so no handle outlives a call.
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// The system header maps these names to its own calls; ours keep theirs.
#undef RegCreateKey
#undef RegOpenKey

#include <algorithm>

#include "platform/registry.h"

namespace korvane::platform {
namespace {

class Handle {
 public:
  Handle() = default;
  ~Handle() {
    if (key_) ::RegCloseKey(key_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HKEY* out() { return &key_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

int32_t Open(const std::string& path, REGSAM access, Handle& handle) {
  return static_cast<int32_t>(::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, handle.out()));
}

}  // namespace

std::string RegistryLocation() {
  return "HKEY_LOCAL_MACHINE";
}

int32_t RegCreateKey(std::string_view path, RegKey& out) {
  out.Close();
  Handle handle;
  const std::string name(path);
  const LONG result = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, handle.out(), nullptr);
  if (result != ERROR_SUCCESS) return static_cast<int32_t>(result);
  out.path_ = name;
  out.open_ = true;
  return kRegOk;
}

int32_t RegOpenKey(std::string_view path, RegKey& out) {
  out.Close();
  Handle handle;
  const std::string name(path);
  const int32_t result = Open(name, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, handle);
  if (result != kRegOk) return result;
  out.path_ = name;
  out.open_ = true;
  return kRegOk;
}

int32_t RegSetDword(const RegKey& key, std::string_view name, uint32_t value) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Handle handle;
  if (const int32_t result = Open(key.Path(), KEY_SET_VALUE, handle); result != kRegOk) return result;
  const DWORD data = value;
  return static_cast<int32_t>(::RegSetValueExA(handle.get(), std::string(name).c_str(), 0, REG_DWORD,
                                               reinterpret_cast<const BYTE*>(&data), sizeof data));
}

int32_t RegSetString(const RegKey& key, std::string_view name, std::string_view value) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Handle handle;
  if (const int32_t result = Open(key.Path(), KEY_SET_VALUE, handle); result != kRegOk) return result;
  const std::string text(value);
  return static_cast<int32_t>(::RegSetValueExA(handle.get(), std::string(name).c_str(), 0, REG_SZ,
                                               reinterpret_cast<const BYTE*>(text.c_str()),
                                               static_cast<DWORD>(text.size() + 1)));
}

int32_t RegQueryDword(const RegKey& key, std::string_view name, uint32_t& out) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Handle handle;
  if (const int32_t result = Open(key.Path(), KEY_QUERY_VALUE, handle); result != kRegOk) return result;
  DWORD type = 0;
  DWORD data = 0;
  DWORD size = sizeof data;
  const LONG result = ::RegQueryValueExA(handle.get(), std::string(name).c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(&data), &size);
  if (result != ERROR_SUCCESS) return static_cast<int32_t>(result);
  if (type != REG_DWORD || size != sizeof data) return kRegNotFound;
  out = data;
  return kRegOk;
}

int32_t RegQueryString(const RegKey& key, std::string_view name, std::string& out) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Handle handle;
  if (const int32_t result = Open(key.Path(), KEY_QUERY_VALUE, handle); result != kRegOk) return result;
  const std::string value(name);
  DWORD type = 0;
  DWORD size = 0;
  LONG result = ::RegQueryValueExA(handle.get(), value.c_str(), nullptr, &type, nullptr, &size);
  if (result != ERROR_SUCCESS) return static_cast<int32_t>(result);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return kRegNotFound;
  std::string text(size, '\0');
  result = ::RegQueryValueExA(handle.get(), value.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(text.data()), &size);
  if (result != ERROR_SUCCESS) return static_cast<int32_t>(result);
  text.resize(std::min<size_t>(size, text.size()));
  // The stored text may or may not carry its terminator.
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  out = text;
  return kRegOk;
}

int32_t RegEnumSubkey(const RegKey& key, uint32_t index, std::string& name) {
  if (!key.IsOpen()) return kRegInvalidParameter;
  Handle handle;
  if (const int32_t result = Open(key.Path(), KEY_ENUMERATE_SUB_KEYS, handle); result != kRegOk)
    return result;
  char buffer[256];
  DWORD size = sizeof buffer;
  const LONG result = ::RegEnumKeyExA(handle.get(), index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
  if (result != ERROR_SUCCESS) return static_cast<int32_t>(result);
  name.assign(buffer, size);
  return kRegOk;
}

int32_t RegDeleteSubkey(const RegKey& parent, std::string_view name) {
  if (!parent.IsOpen()) return kRegInvalidParameter;
  Handle handle;
  if (const int32_t result = Open(parent.Path(), KEY_ALL_ACCESS, handle); result != kRegOk) return result;
  const std::string child = parent.Path() + "\\" + std::string(name);
  Handle probe;
  if (Open(child, KEY_READ, probe) == kRegOk) {
    DWORD subkeys = 0;
    if (::RegQueryInfoKeyA(probe.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        subkeys > 0) {
      return kRegAccessDenied;  // as on POSIX: a key with subkeys is not deleted
    }
  }
  return static_cast<int32_t>(::RegDeleteKeyA(handle.get(), std::string(name).c_str()));
}

}  // namespace korvane::platform
