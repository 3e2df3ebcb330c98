// The file, pipe or device that the printer's name names, opened for appending. One body per
// system (port_device_posix.cpp, port_device_win32.cpp); the transport's codes stay in one place.
#pragma once

#include <cstdint>
#include <string>

class PortDevice {
 public:
  enum OpenResult { kOpened, kBusy, kMissing };
  static constexpr int32_t kWriteBusy = -1;    // a pipe whose reader is not keeping up
  static constexpr int32_t kWriteFailed = -2;  // the device refused the data (full, gone)

  PortDevice() = default;
  ~PortDevice() { Close(); }
  PortDevice(const PortDevice&) = delete;
  PortDevice& operator=(const PortDevice&) = delete;

  // A pipe nobody reads yet is busy rather than a wait that would hang the host.
  OpenResult Open(const std::string& name);
  bool IsOpen() const { return handle_ != kNone; }
  // Bytes taken (at least one), or kWriteBusy or kWriteFailed.
  int32_t Write(const uint8_t* data, int32_t count);
  // False when the last bytes could not be delivered.
  bool Close();
  // Waits a little for a device that is not keeping up.
  static void Pause(int milliseconds);

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;
};
