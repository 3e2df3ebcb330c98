/*
 * Replaces write() for the whole program: writes to matching paths take one from an atomic
 * countdown, and the write that takes the last one fails.
 */
#include "failing_writes.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace korvane::testing {
namespace {

constexpr int64_t kCounting = int64_t{1} << 62;  // a failure no job reaches
std::atomic<int64_t> gCountdown{0};
char gPathPart[256];

bool Chosen(int fd) {
  char link[64], path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  if (n <= 0) return false;
  path[n] = '\0';
  return std::strstr(path, gPathPart) != nullptr;
}

}  // namespace

// Disarms first, so that no write is matched against a half-copied path part. Longer parts are cut
// to 255 characters.
void FailNthWrite(std::string_view pathPart, int64_t n) {
  gCountdown = 0;
  const size_t length = std::min(pathPart.size(), sizeof gPathPart - 1);
  std::memcpy(gPathPart, pathPart.data(), length);
  gPathPart[length] = '\0';
  gCountdown = n;
}

bool WriteFailurePending() {
  return gCountdown > 0;
}

void CountWrites(std::string_view pathPart) {
  FailNthWrite(pathPart, kCounting);
}

int64_t WritesCounted() {
  return kCounting - gCountdown;
}

}  // namespace korvane::testing

extern "C" ssize_t write(int fd, const void* data, size_t count) {
  using namespace korvane::testing;
  // With n = 3 the matching writes fetch 3, 2 and 1, and the third fails; fetch_sub hands the 1 to
  // a single thread.
  if (gCountdown.load() > 0 && Chosen(fd) && gCountdown.fetch_sub(1) == 1) {
    errno = ENOSPC;
    return -1;
  }
  // Calling write() here would recurse.
  return ::syscall(SYS_write, fd, data, count);
}
