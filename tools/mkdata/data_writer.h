// korvane-mkdata: each kind of resource has a writer in a file of its own, which registers itself
// with a RegisterWriter at namespace scope. Writers run in the order of their names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace korvane::mkdata {

struct DataContext {
  std::string source;   // the readable sources: the repository's data/ folder
  std::string printer;  // the printer resource folder being written
  std::string common;   // the common resource folder being written
};

// Writes data to folder\relative (backslashes allowed), making the folders on the way.
bool WriteResource(const std::string& folder, std::string_view relative, std::span<const uint8_t> data);
bool WriteResource(const std::string& folder, std::string_view relative, std::string_view text);

using WriteFn = bool (*)(const DataContext& context);

struct RegisterWriter {
  RegisterWriter(const char* name, WriteFn write);
};

}  // namespace korvane::mkdata
