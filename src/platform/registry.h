// The settings store under the machine-wide root (HKEY_LOCAL_MACHINE on Windows).
//
// Key paths are relative to that root, backslash-separated and matched without regard to case, as
// the Windows registry does. Results are the Windows registry's codes, 0 for success, so callers
// pass them on unchanged whichever side they run on.
//
// On POSIX the whole store is one text file, replaced atomically on every change, so a reader sees
// the old or the new store, never half of one. Its path is the environment variable
// KORVANE_REGISTRY, else $HOME/.korvane/registry.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::platform {

inline constexpr int32_t kRegOk = 0;
inline constexpr int32_t kRegNotFound = 2;
inline constexpr int32_t kRegAccessDenied = 5;
inline constexpr int32_t kRegInvalidParameter = 87;
inline constexpr int32_t kRegMoreData = 234;
inline constexpr int32_t kRegNoMoreItems = 259;
inline constexpr int32_t kRegCannotWrite = 1013;
inline constexpr int32_t kRegKeyDeleted = 1018;

// An open key. It holds no system resource on POSIX; closing only forgets the key.
class RegKey {
 public:
  bool IsOpen() const { return open_; }
  const std::string& Path() const { return path_; }
  void Close() {
    open_ = false;
    path_.clear();
  }

 private:
  friend int32_t RegCreateKey(std::string_view path, RegKey& out);
  friend int32_t RegOpenKey(std::string_view path, RegKey& out);
  std::string path_;
  bool open_ = false;
};

// Opens the key, creating it and every missing level above it.
int32_t RegCreateKey(std::string_view path, RegKey& out);
// Opens an existing key; kRegNotFound when it does not exist.
int32_t RegOpenKey(std::string_view path, RegKey& out);
int32_t RegSetDword(const RegKey& key, std::string_view name, uint32_t value);
int32_t RegSetString(const RegKey& key, std::string_view name, std::string_view value);
// kRegNotFound when the value is missing or of the other type.
int32_t RegQueryDword(const RegKey& key, std::string_view name, uint32_t& out);
int32_t RegQueryString(const RegKey& key, std::string_view name, std::string& out);
// The name of subkey index in creation order; kRegNoMoreItems past the last.
int32_t RegEnumSubkey(const RegKey& key, uint32_t index, std::string& name);
// Deletes the subkey name of parent with its values; refuses (kRegAccessDenied) while it has subkeys.
int32_t RegDeleteSubkey(const RegKey& parent, std::string_view name);

// Where the store lives on this system (a file path on POSIX).
std::string RegistryLocation();

}  // namespace korvane::platform
