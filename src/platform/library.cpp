// What every system's library side does alike.
#include "platform/library.h"

namespace korvane::platform {

Library& Library::operator=(Library&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

}  // namespace korvane::platform
