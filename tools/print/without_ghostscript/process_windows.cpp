// The host's process on Windows: Ctrl-C arrives as SIGINT; there are no named pipes to tell apart
// by a path, and writes to a closed pipe fail without a signal.
#include <signal.h>

#include <cstdio>

#include "platform/file.h"
#include "process.h"

namespace korvane::print {

void CatchInterrupts(void (*handler)(int)) {
  ::signal(SIGINT, handler);
  ::signal(SIGTERM, handler);
}

std::string StandardOutputName() {
  return "CONOUT$";
}

bool StandardOutputIsPipe() {
  return false;
}

bool IsPipe(const std::string&) {
  return false;
}

bool IsRegularFile(const std::string& path) {
  return platform::FileExists(path) && !platform::IsDirectory(path);
}

bool PathExists(const std::string& path) {
  return platform::FileExists(path) || platform::IsDirectory(path);
}

bool IsReadableFile(const std::string& path) {
  return !platform::IsDirectory(path) && platform::File::Open(path, platform::File::Mode::kRead).has_value();
}

}  // namespace korvane::print
