/*
 * Records a variable's value, or its absence, before the first change to it and writes it back
 * later, and does the same for the process's current folder.
 */
#include "environment.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

namespace korvane::test_support {

ScopedEnvironment::~ScopedEnvironment() {
  Restore();
}

void ScopedEnvironment::Save(const std::string& name) {
  const bool known =
      std::any_of(saved_.begin(), saved_.end(), [&](const auto& s) { return s.first == name; });
  // Keeping the first record means that Set to "a" and then to "b" still restores the value from
  // before both.
  if (known) return;
  const char* value = std::getenv(name.c_str());
  // nullopt marks a variable that was not set, which Restore unsets, whereas an empty string is a
  // value and is set again.
  saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void ScopedEnvironment::Set(const std::string& name, const std::string& value) {
  Save(name);
  ::setenv(name.c_str(), value.c_str(), 1);
}

void ScopedEnvironment::Unset(const std::string& name) {
  Save(name);
  ::unsetenv(name.c_str());
}

void ScopedEnvironment::Restore() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  saved_.clear();
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& path) {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return;
  old_ = cwd;
  ok_ = ::chdir(path.c_str()) == 0;
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  if (ok_ && ::chdir(old_.c_str()) != 0) std::abort();  // later tests would run in a removed folder
}

}  // namespace korvane::test_support
