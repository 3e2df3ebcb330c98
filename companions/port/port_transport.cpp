// The port transport: printer data goes to the file, pipe or device node that the printer's name
// (the registry's "PrinterName") names. Every call that fails answers a negative code, so the
// module can tell a job that never arrived from one that did.
//
//   Init_Xprt (record, 0, 0, name)  keeps the name
//   Open_Xprt (params)              opens it for appending (a file is created); 0 or a code
//   Write_Xprt (data, count)        bytes taken (at least one), or a code
//   Close_Xprt (0), Dispose_Xprt (0)
//
// A pipe without a reader yet answers busy (-3259): the module pauses and tries again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#define PORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kBusy = -3259;
constexpr int32_t kNoPrinter = -3262;  // no name, or it names nothing we can open
constexpr int32_t kNotOpen = -3263;
constexpr int32_t kWriteFailed = -3264;  // the device refused the data (full, gone)

struct TransportRecord {
  uint8_t bytes[72];
};

std::string printerName;
int port = -1;

}  // namespace

PORT_EXPORT int32_t Init_Xprt(TransportRecord, int32_t, int32_t, const char* name) {
  printerName = name ? name : "";
  return 0;
}

PORT_EXPORT int32_t Open_Xprt(int32_t*) {
  if (port >= 0) return 0;
  if (printerName.empty()) return kNoPrinter;
  // Non-blocking, so a pipe nobody reads yet is reported busy instead of hanging the host.
  const int fd = ::open(printerName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) return errno == ENXIO || errno == EAGAIN || errno == EBUSY ? kBusy : kNoPrinter;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  port = fd;
  return 0;
}

PORT_EXPORT int32_t Write_Xprt(const uint8_t* data, int32_t count) {
  if (port < 0) return kNotOpen;
  if (count <= 0) return 0;
  for (;;) {
    const ssize_t n = ::write(port, data, static_cast<size_t>(count));
    if (n > 0) return static_cast<int32_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return kBusy;
    return kWriteFailed;
  }
}

PORT_EXPORT int32_t Close_Xprt(int32_t) {
  if (port < 0) return 0;
  const int result = ::close(port);
  port = -1;
  return result == 0 ? 0 : kWriteFailed;
}

PORT_EXPORT int32_t Dispose_Xprt(int32_t) {
  Close_Xprt(0);
  printerName.clear();
  return 0;
}

// The transport's own status query: not used by the module, answered for completeness of the set.
PORT_EXPORT int32_t Status_Xprt(uint8_t*, int32_t* size) {
  if (size) *size = 0;
  return port >= 0 ? 0 : kNotOpen;
}
