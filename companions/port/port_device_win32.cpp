/*
 * Opens the named path with the wide Win32 calls and keeps its HANDLE as an integer in handle_,
 * which Write and Close cast back through AsHandle.
 */
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <string>

#include "port_device.h"

namespace {

std::wstring Widen(const std::string& text) {
  // The length of -1 makes n count the terminating zero: "LPT1" gives 5. Text that cannot be
  // converted gives 0, and the result then reads as an empty name.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 1), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, out.data(), n);
  return out;
}

HANDLE AsHandle(intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

PortDevice::OpenResult PortDevice::Open(const std::string& name) {
  // Appending only: a file keeps what earlier jobs wrote, as a printer queue would.
  HANDLE h = ::CreateFileW(Widen(name).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A sharing violation means another opener's access conflicts with ours, which may pass, so it
    // counts as busy.
    return error == ERROR_PIPE_BUSY || error == ERROR_SHARING_VIOLATION ? kBusy : kMissing;
  }
  handle_ = reinterpret_cast<intptr_t>(h);
  return kOpened;
}

int32_t PortDevice::Write(const uint8_t* data, int32_t count) {
  DWORD written = 0;
  if (!::WriteFile(AsHandle(handle_), data, static_cast<DWORD>(count), &written, nullptr)) {
    return kWriteFailed;
  }
  // A write that succeeds but takes nothing is busy, so count must be above zero for the answer to
  // mean anything.
  return written > 0 ? static_cast<int32_t>(written) : kWriteBusy;
}

bool PortDevice::Close() {
  if (handle_ == kNone) return true;
  const bool ok = ::CloseHandle(AsHandle(handle_)) != 0;
  handle_ = kNone;
  return ok;
}

void PortDevice::Pause(int milliseconds) {
  ::Sleep(static_cast<DWORD>(milliseconds));
}
