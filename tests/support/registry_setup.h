// The module's settings store for one test. On POSIX the registry is one file named by
// KORVANE_REGISTRY; the object points it into the test's own folder and puts the variable back
// when it goes.
#pragma once

#include <string>

#include "environment.h"

namespace korvane::test_support {

class PrivateRegistry {
 public:
  explicit PrivateRegistry(const std::string& file) { env_.Set("KORVANE_REGISTRY", file); }

 private:
  ScopedEnvironment env_;
};

// What an installed printer leaves in the registry: this version has started before, so the
// first-start clean-up stays away from the resource folders, and the printer's name, which the
// port library opens as its file. False when a value cannot be written.
bool RecordInstalledPrinter(const std::string& printerName);

}  // namespace korvane::test_support
