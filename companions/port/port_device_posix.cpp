/*
 * Opens the named path with POSIX calls and keeps its descriptor in handle_, which Write and Close
 * then use. Each errno is folded into the busy, missing or failed answer.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "port_device.h"

PortDevice::OpenResult PortDevice::Open(const std::string& name) {
  // Non-blocking, so a pipe nobody reads yet is reported busy instead of hanging the host.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
  // ENXIO is what a write-only, non-blocking open gives for a pipe without a reader.
  if (fd < 0) return errno == ENXIO || errno == EAGAIN || errno == EBUSY ? kBusy : kMissing;
  // Back to blocking once open, so a full pipe makes write wait instead of failing with EAGAIN.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  handle_ = fd;
  return kOpened;
}

int32_t PortDevice::Write(const uint8_t* data, int32_t count) {
  for (;;) {
    const ssize_t n = ::write(static_cast<int>(handle_), data, static_cast<size_t>(count));
    if (n > 0) return static_cast<int32_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kWriteBusy;
    return kWriteFailed;
  }
}

bool PortDevice::Close() {
  if (handle_ == kNone) return true;
  const int result = ::close(static_cast<int>(handle_));
  handle_ = kNone;
  return result == 0;
}

void PortDevice::Pause(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // nanosleep leaves the remaining time in pause, so a signal does not restart the full wait.
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}
