// What every system's file side does alike, built on the calls each side provides.
#include "platform/file.h"

namespace korvane::platform {

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  auto file = File::Open(path, File::Mode::kRead);
  if (!file) return std::nullopt;
  const int64_t size = file->Size();
  if (size < 0) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file->Read(bytes) != size) return std::nullopt;
  return bytes;
}

}  // namespace korvane::platform
