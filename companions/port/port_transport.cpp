// The port transport: printer data goes to the file, pipe or device node that the printer's name
// (the registry's "PrinterName") names. Every call that fails answers a negative code, so the
// module can tell a job that never arrived from one that did.
//
//   Init_Xprt (record, 0, 0, name)  keeps the name
//   Open_Xprt (params)              opens it for appending (a file is created); 0 or a code
//   Write_Xprt (data, count)        count once the whole block is out, or a code
//   Close_Xprt (0), Dispose_Xprt (0)
//
// A pipe without a reader yet answers busy (-3259): the module pauses and tries again.
#include <cstdint>
#include <string>

#include "port_device.h"

#define PORT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int32_t kBusy = -3259;
constexpr int32_t kNoPrinter = -3262;  // no name, or it names nothing we can open
constexpr int32_t kNotOpen = -3263;
constexpr int32_t kWriteFailed = -3264;  // the device refused the data (full, gone)
// A device that stalls in the middle of a block is waited for, but not for ever.
constexpr int kBusyTriesInBlock = 200;
constexpr int kBusyPauseMs = 50;

struct TransportRecord {
  uint8_t bytes[72];
};

std::string printerName;
PortDevice port;

}  // namespace

PORT_EXPORT int32_t Init_Xprt(TransportRecord, int32_t, int32_t, const char* name) {
  printerName = name ? name : "";
  return 0;
}

PORT_EXPORT int32_t Open_Xprt(int32_t*) {
  if (port.IsOpen()) return 0;
  if (printerName.empty()) return kNoPrinter;
  switch (port.Open(printerName)) {
    case PortDevice::kOpened:
      return 0;
    case PortDevice::kBusy:
      return kBusy;
    default:
      return kNoPrinter;
  }
}

// The module sends a block again only when it was refused, so a block is either refused before any
// of it is out or delivered whole: a device that takes part of it gets the rest before we answer.
PORT_EXPORT int32_t Write_Xprt(const uint8_t* data, int32_t count) {
  if (!port.IsOpen()) return kNotOpen;
  if (count <= 0) return 0;
  int32_t done = 0;
  int busyTries = 0;
  while (done < count) {
    const int32_t n = port.Write(data + done, count - done);
    if (n > 0) {
      done += n;
      busyTries = 0;
      continue;
    }
    if (n != PortDevice::kWriteBusy) return kWriteFailed;
    if (done == 0) return kBusy;
    if (++busyTries > kBusyTriesInBlock) return kWriteFailed;
    port.Pause(kBusyPauseMs);
  }
  return count;
}

PORT_EXPORT int32_t Close_Xprt(int32_t) {
  if (!port.IsOpen()) return 0;
  return port.Close() ? 0 : kWriteFailed;
}

PORT_EXPORT int32_t Dispose_Xprt(int32_t) {
  Close_Xprt(0);
  printerName.clear();
  return 0;
}

// The transport's own status query: not used by the module, answered for completeness of the set.
PORT_EXPORT int32_t Status_Xprt(uint8_t*, int32_t* size) {
  if (size) *size = 0;
  return port.IsOpen() ? 0 : kNotOpen;
}
