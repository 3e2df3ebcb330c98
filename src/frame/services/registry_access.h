// Registry helpers: every key lies under the machine-wide root (HKEY_LOCAL_MACHINE).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace korvane {

using RegKey = platform::RegKey;

inline constexpr std::string_view kKorvaneKey = "Software\\VANTO\\Korvane";
inline constexpr std::string_view kPrinterKey = "Software\\VANTO\\Korvane\\Printer";

// Results are the platform's registry codes, 0 for success.
int32_t CreateRegKey(std::string_view path, RegKey& out);
int32_t OpenRegKey(std::string_view path, RegKey& out);
void CloseRegKey(RegKey& key);
int32_t SetRegDword(const RegKey& key, std::string_view name, uint32_t value);
int32_t SetRegString(const RegKey& key, std::string_view name, std::string_view value);
// out := the value, or fallback when it cannot be read (the code says which).
int32_t ReadRegDword(const RegKey& key, std::string_view name, uint32_t& out, uint32_t fallback);
// Strings are cut at 259 characters, as the 260-byte buffers of the Windows side hold.
int32_t ReadRegString(const RegKey& key, std::string_view name, std::string& out, std::string_view fallback);
int32_t EnumRegSubkey(const RegKey& key, uint32_t index, std::string& name);
// Deletes the key with all its subkeys; 0 when it does not exist.
int32_t DeleteRegKeyTree(std::string_view path);

// The string value name of key path, or "" when it cannot be read.
std::string ReadRegStringAt(std::string_view path, std::string_view name);

}  // namespace korvane
