/*
 * Makes folders that are deleted with their contents when the owning object goes, and reads and
 * writes whole files for tests. An empty path_ or top_ means there is nothing to delete, and the
 * destructors check for it first.
 */
#include "temp_folder.h"

#include <stdlib.h>

#include "platform/file.h"

namespace korvane::test_support {

TempFolder::TempFolder(std::string_view prefix) {
  std::string name = platform::TempFolder() + "/" + std::string(prefix) + "-XXXXXX";
  // mkdtemp replaces the X characters in place, so name holds the real path afterwards; path_ is
  // set only on success.
  if (::mkdtemp(name.data()) != nullptr) path_ = name;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  platform::EmptyDirectory(path_);
  platform::RemoveDirectory(path_);
}

std::string TempFolder::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

MadeFolders::MadeFolders(const std::string& path) {
  // Walk up to the first level that exists; the one below it is the top of what is made here.
  std::string level = path;
  // If only /a exists and /a/b/c is asked for, top_ becomes /a/b/c, then /a/b, and the walk stops
  // at /a.
  while (!level.empty() && !platform::IsDirectory(level)) {
    top_ = level;
    const size_t slash = level.rfind('/');
    level = slash == std::string::npos || slash == 0 ? std::string() : level.substr(0, slash);
  }
  // top_ is set by now, so levels made before a failure are removed too.
  ok_ = platform::MakeDirectories(path);
}

MadeFolders::~MadeFolders() {
  if (top_.empty()) return;
  platform::EmptyDirectory(top_);
  platform::RemoveDirectory(top_);
}

bool WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  const std::string native = platform::NativePath(path);
  const size_t slash = native.rfind('/');
  // A bare file name, or one directly below the root, has no folder to make.
  if (slash != std::string::npos && slash > 0 && !platform::MakeDirectories(native.substr(0, slash)))
    return false;
  return platform::WriteFileAtomically(native, bytes);
}

bool WriteText(const std::string& path, std::string_view text) {
  const std::vector<uint8_t> bytes(text.begin(), text.end());
  return WriteFile(path, bytes);
}

std::string ReadText(const std::string& path) {
  auto bytes = platform::ReadWholeFile(platform::NativePath(path));
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
}

}  // namespace korvane::test_support
