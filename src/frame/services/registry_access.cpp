/*
 * Passes registry work to the platform layer and adds what its callers rely on: a fallback for
 * values that cannot be read, a length limit for strings, and the deletion of whole key trees.
 * Result codes come back unchanged from the platform, except where DeleteRegKeyTree treats a key
 * it cannot open as already gone.
 */
#include "frame/services/registry_access.h"

namespace korvane {

namespace {
constexpr size_t kRegStringLimit = 259;  // a 260-byte buffer with its zero
}  // namespace

int32_t CreateRegKey(std::string_view path, RegKey& out) {
  return platform::RegCreateKey(path, out);
}

int32_t OpenRegKey(std::string_view path, RegKey& out) {
  return platform::RegOpenKey(path, out);
}

void CloseRegKey(RegKey& key) {
  key.Close();
}

int32_t SetRegDword(const RegKey& key, std::string_view name, uint32_t value) {
  return platform::RegSetDword(key, name, value);
}

int32_t SetRegString(const RegKey& key, std::string_view name, std::string_view value) {
  return platform::RegSetString(key, name, value);
}

int32_t ReadRegDword(const RegKey& key, std::string_view name, uint32_t& out, uint32_t fallback) {
  const int32_t result = platform::RegQueryDword(key, name, out);
  if (result != platform::kRegOk) out = fallback;
  return result;
}

int32_t ReadRegString(const RegKey& key, std::string_view name, std::string& out, std::string_view fallback) {
  std::string value;
  const int32_t result = platform::RegQueryString(key, name, value);
  if (result != platform::kRegOk) {
    out = fallback;
    return result;
  }
  if (value.size() > kRegStringLimit) value.resize(kRegStringLimit);
  out = value;
  return result;
}

int32_t EnumRegSubkey(const RegKey& key, uint32_t index, std::string& name) {
  return platform::RegEnumSubkey(key, index, name);
}

// Works from the leaves up: the subkeys go first, then the key itself through its parent. A path
// without a backslash has no parent to open, so it ends with kRegNotFound.
int32_t DeleteRegKeyTree(std::string_view path) {
  RegKey key;
  if (OpenRegKey(path, key) != 0) return 0;
  const std::string base(path);
  for (;;) {
    std::string name;
    // Index 0 is asked for each time, because deleting a subkey moves the next one into its place.
    if (EnumRegSubkey(key, 0, name) != 0) break;
    std::string child = base;
    child.append("\\").append(name);
    // A subkey that cannot be deleted would come back at index 0 for ever, so the loop stops here.
    if (DeleteRegKeyTree(child) != 0) break;
  }
  const size_t slash = base.rfind('\\');
  RegKey parent;
  int32_t result = platform::kRegNotFound;
  if (slash != std::string::npos && OpenRegKey(base.substr(0, slash), parent) == 0) {
    result = platform::RegDeleteSubkey(parent, base.substr(slash + 1));
  }
  CloseRegKey(parent);
  CloseRegKey(key);
  return result;
}

std::string ReadRegStringAt(std::string_view path, std::string_view name) {
  RegKey key;
  std::string value;
  if (OpenRegKey(path, key) == 0) ReadRegString(key, name, value, "");
  CloseRegKey(key);
  return value;
}

}  // namespace korvane
