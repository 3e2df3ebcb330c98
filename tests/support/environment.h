// Changes to the process's environment and current folder that last as long as the object: each
// variable and the folder come back as they were on every way out of a test, an early return of a
// failed ASSERT included.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvane::test_support {

class ScopedEnvironment {
 public:
  ScopedEnvironment() = default;
  ~ScopedEnvironment();  // restores every variable it changed, last change first
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  void Set(const std::string& name, const std::string& value);
  void Unset(const std::string& name);
  // Puts every variable back now; the object may be used again afterwards.
  void Restore();

 private:
  void Save(const std::string& name);
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;  // values before the first change
};

class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& path);
  ~ScopedWorkingFolder();
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

}  // namespace korvane::test_support
